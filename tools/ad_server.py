#!/usr/bin/env python3
"""A local ad server for trying the recommended-app popup on the desktop.

    tools/ad_server.py [PORT] [PICTURE]
    build/desktop/picturebook --ad-server http://127.0.0.1:PORT

Answers the list request (POST) with one recommendation whose picture it serves itself
(GET /recommend.png; by default a placeholder picture from the generated pack).
"""
import http.server
import json
import os
import sys

PORT = int(sys.argv[1]) if len(sys.argv) > 1 else 8765
HERE = os.path.dirname(os.path.abspath(__file__))
PICTURE = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, "..", "build", "assets", "Parentsead.png")


class Handler(http.server.BaseHTTPRequestHandler):
    def _send(self, body, kind):
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", 0))
        print("list request:", self.rfile.read(length).decode("utf-8", "replace"), flush=True)
        entry = {
            "displayOrder": 1,
            "original": "http://127.0.0.1:%d/recommend.png" % PORT,
            "action": "http://127.0.0.1:%d/download" % PORT,
            "title": "A recommended app",
            "subtitle": "com.example.recommended",
        }
        self._send(json.dumps({"data": {"resourceList": [entry]}}).encode(), "application/json")

    def do_GET(self):
        with open(PICTURE, "rb") as f:
            self._send(f.read(), "image/png")


if __name__ == "__main__":
    print("ad server on http://127.0.0.1:%d" % PORT, flush=True)
    http.server.HTTPServer(("127.0.0.1", PORT), Handler).serve_forever()
