#!/usr/bin/env python3
"""A local ad server for trying the recommended-app popup on the desktop.

    tools/ad_server.py [PORT] [PICTURE]
    build/desktop/picturebook --ad-server http://127.0.0.1:PORT

Answers the list request (POST) with one recommendation whose picture it serves itself
(GET /recommend.png): a picture of its own that reads "recommended app", or the PNG file
PICTURE when one is given.
"""
import http.server
import json
import struct
import sys
import zlib

PORT = 8765
PICTURE = None

# The letters the picture needs, 5 x 7 pixels each ("#" is ink).
GLYPHS = {
    "a": [" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    "c": [" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"],
    "d": ["#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "],
    "e": ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"],
    "m": ["#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"],
    "n": ["#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"],
    "o": [" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    "p": ["#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "],
    "r": ["#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"],
    " ": ["     "] * 7,
}


def png(width, height, rows):
    """A PNG file of 8-bit RGB rows (each a bytes of width * 3)."""

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def recommended_app_picture(width=600, height=360, scale=6):
    """A warm panel with a border and the words "recommended app" across its middle."""
    lines = ["recommended", "app"]
    ink, paper, border = (255, 255, 255), (214, 96, 48), (120, 40, 20)
    pixels = [[paper] * width for _ in range(height)]
    for y in range(height):
        for x in range(width):
            if min(x, y, width - 1 - x, height - 1 - y) < 8:
                pixels[y][x] = border
    line_height = 9 * scale
    top = (height - line_height * len(lines)) // 2
    for n, text in enumerate(lines):
        text_width = len(text) * 6 * scale - scale
        left = (width - text_width) // 2
        for i, letter in enumerate(text):
            for gy, row in enumerate(GLYPHS[letter]):
                for gx, cell in enumerate(row):
                    if cell != "#":
                        continue
                    for dy in range(scale):
                        for dx in range(scale):
                            pixels[top + n * line_height + gy * scale + dy][left + (i * 6 + gx) * scale + dx] = ink
    rows = [bytes(channel for pixel in row for channel in pixel) for row in pixels]
    return png(width, height, rows)


def picture_bytes():
    if PICTURE:
        with open(PICTURE, "rb") as f:
            return f.read()
    return recommended_app_picture()


class Handler(http.server.BaseHTTPRequestHandler):
    picture = b""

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
        self._send(Handler.picture, "image/png")


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--write-picture":
        # tools/ad_server.py --write-picture FILE: only writes the picture (for a look at it).
        with open(sys.argv[2], "wb") as f:
            f.write(recommended_app_picture())
        sys.exit(0)
    PORT = int(sys.argv[1]) if len(sys.argv) > 1 else PORT
    PICTURE = sys.argv[2] if len(sys.argv) > 2 else None
    Handler.picture = picture_bytes()
    print("ad server on http://127.0.0.1:%d" % PORT, flush=True)
    http.server.HTTPServer(("127.0.0.1", PORT), Handler).serve_forever()
