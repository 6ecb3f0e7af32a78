#!/usr/bin/env python3
"""Turns the benchmark results of bench/run.sh into the README's performance table.

Reads the JSON output of every bench_* program, times the headless driver from outside (the
launch), checks the goals, and replaces the text between the README's perf-table markers.
"""
import argparse
import json
import os
import platform
import re
import statistics
import subprocess
import tempfile
import time
from datetime import datetime, timezone

BEGIN = "<!-- perf-table:begin (written by bench/run.sh) -->"
END = "<!-- perf-table:end -->"


def load(results, name):
    path = os.path.join(results, f"bench_{name}.json")
    if not os.path.exists(path):
        return {}
    with open(path) as f:
        data = json.load(f)
    return {b["name"]: b for b in data.get("benchmarks", []) if not b.get("error_occurred")}


def ms(us):
    return f"{us / 1000:.1f}"


def machine():
    cpu = platform.processor() or platform.machine()
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    load = os.getloadavg()[0] if hasattr(os, "getloadavg") else 0
    return f"{cpu}, {os.cpu_count()} cores, {platform.system()} {platform.release()}, load average {load:.0f} at the end"


def time_driver(build, runs=9):
    """Whole headless processes for `movie-end`, `frames 1`: wall times, the dynamic loader's
    share, and the frame costs the driver itself reports."""
    exe = os.path.join(build, "desktop", "picturebook")
    with tempfile.TemporaryDirectory() as tmp:
        script = os.path.join(tmp, "s.txt")
        with open(script, "w") as f:
            f.write("movie-end\nframes 1\n")
        trace = os.path.join(tmp, "t.jsonl")
        walls = []
        for _ in range(runs):
            start = time.perf_counter()
            subprocess.run([exe, "--headless", "--script", script, "--trace", trace],
                           check=True, capture_output=True)
            walls.append((time.perf_counter() - start) * 1000)
        times = os.path.join(tmp, "f.jsonl")
        subprocess.run([exe, "--headless", "--script", script, "--trace", trace, "--frame-times", times],
                       check=True, capture_output=True)
        with open(times) as f:
            frames = [json.loads(line) for line in f]
        floor = []
        for _ in range(runs):
            start = time.perf_counter()
            subprocess.run([exe, "--list-screens"], check=True, capture_output=True)
            floor.append((time.perf_counter() - start) * 1000)
        env = dict(os.environ, LD_DEBUG="statistics")
        r = subprocess.run([exe, "--headless", "--script", script, "--trace", trace],
                           capture_output=True, text=True, env=env)
        loader = re.search(r"total startup time in dynamic loader:\s*([\d.]+) (\w+)", r.stderr)
        loader_ms = None
        if loader:
            value, unit = float(loader.group(1)), loader.group(2)
            # Counted in cycles: the clock of the first core (close enough for a few ms).
            mhz = 0.0
            with open("/proc/cpuinfo") as f:
                for line in f:
                    if line.startswith("cpu MHz"):
                        mhz = float(line.split(":")[1])
                        break
            loader_ms = value / (mhz * 1e3) if unit.startswith("cycle") and mhz else None
        libs = subprocess.run(["ldd", exe], capture_output=True, text=True).stdout.count("=>")
    return walls, frames, loader_ms, libs, statistics.median(floor)


def verdict(ok):
    return "met" if ok else "**not met**"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--results", required=True)
    ap.add_argument("--readme", required=True)
    a = ap.parse_args()

    screens = load(a.results, "screens")
    render = load(a.results, "render")
    actions = load(a.results, "actions")
    particles = load(a.results, "particles")
    http = load(a.results, "http")
    decode = load(a.results, "decode")
    walls, frames, loader_ms, libs, floor_ms = time_driver(a.build)

    def by(prefix):
        out = {}
        for name, b in screens.items():
            if name.startswith(prefix + "/"):
                out[name.split("/")[1]] = b
        return out

    steady, timeline, build, change = by("steady"), by("timeline"), by("build"), by("change")
    names = sorted(set(steady) | set(timeline) | set(build))
    rows = []
    w = rows.append
    w(f"Measured {datetime.now(timezone.utc):%Y-%m-%d %H:%M} UTC on {machine()}; Release build, "
      "offscreen software output 1280 x 768, the placeholder pack. Other builds ran beside it, "
      "so figures vary by some 20 %.")
    w("")

    # --- goals ------------------------------------------------------------------------
    wall_med = statistics.median(walls)
    launch_us = frames[0]["update_us"] if frames else 0
    first_menu = frames[1]["update_us"] + frames[1].get("draw_us", 0) if len(frames) > 1 else 0
    open_worst = max((b.get("worst_update_us", 0) for b in change.values()), default=0)
    open_at = max(change, key=lambda k: change[k].get("worst_update_us", 0), default="")
    frame_worst = max((b.get("worst_frame_us", 0) for b in change.values()), default=0)
    frame_at = max(change, key=lambda k: change[k].get("worst_frame_us", 0), default="")
    rest = {n: b.get("update_rest_max_us", 0) for n, b in timeline.items()}
    rest_worst = max(rest.values(), default=0)
    rest_at = max(rest, key=rest.get, default="")
    turn_med = max((b.get("median_turn_frame_us", 0) for b in change.values()), default=0)
    turn_worst = max((b.get("worst_turn_frame_us", 0) for b in change.values()), default=0)
    w("| goal | measured | |")
    w("|---|---|---|")
    loader = f"the dynamic loader {loader_ms:.0f} ms of it, " if loader_ms is not None else ""
    w(f"| launch to the first main-menu frame, headless, ≤ 50 ms | whole process {wall_med:.0f} ms "
      f"(median of {len(walls)}, {min(walls):.0f}-{max(walls):.0f}): a process that starts and stops at once "
      f"(`--list-screens`, {libs} shared libraries) {floor_ms:.0f} ms ({loader}the rest their initialisers "
      f"and exit), the launch (engine, app, menu) {ms(launch_us)} ms, the first menu frame {ms(first_menu)} ms | "
      f"{verdict(wall_med <= 50)} |")
    w(f"| whole headless process for `movie-end`, `frames 1` ≤ 60 ms | {wall_med:.0f} ms | "
      f"{verdict(wall_med <= 60)} |")
    w(f"| opening a story page ≤ 15 ms of update (through the app: tap, pulse, build) | worst "
      f"{ms(open_worst)} ms ({open_at}) | {verdict(open_worst <= 15000)} |")
    w(f"| no frame of a page change over 16.7 ms with drawing | worst {ms(frame_worst)} ms "
      f"({frame_at}) | {verdict(frame_worst <= 16700)} |")
    w(f"| no update step over 1 ms in a frame that builds no scene (first 40 s of every screen) | "
      f"worst {ms(rest_worst)} ms ({rest_at}, frame {timeline.get(rest_at, {}).get('update_rest_max_frame', 0):.0f}) | "
      f"{verdict(rest_worst <= 1000)} |")
    w(f"| page-turn and slide-in frames ≤ 8 ms | median of the worst change {ms(turn_med)} ms, "
      f"worst frame {ms(turn_worst)} ms | {verdict(turn_worst <= 8000)} |")

    slow = load(a.results, "screens_slow")
    slow_change = {k.split("/")[1]: b for k, b in slow.items() if k.startswith("change/")}
    slow_build = {k.split("/")[1]: b for k, b in slow.items() if k.startswith("build/")}
    if slow_change:
        so = max(b.get("worst_update_us", 0) for b in slow_change.values())
        sf = max(b.get("worst_frame_us", 0) for b in slow_change.values())
        sb = max((b.get("open_us", 0) for n, b in slow_build.items() if n.startswith("YStoy_")), default=0)
        w(f"| the same with every picture decoding three times slower (`PB_DECODE_REPEAT=3`) | "
          f"opening a page through the app: worst update {ms(so)} ms; worst frame of a page change "
          f"{ms(sf)} ms; a page built cold without the pulse's prefetch: up to {ms(sb)} ms | "
          f"{verdict(so <= 15000 and sf <= 16700)} |")
    w("")

    # --- every screen -----------------------------------------------------------------
    w("Every registered screen (`bench_screens`): the steady update step; its first 40 s frame by frame "
      "(update alone, and update plus drawing: median / 99th percentile / maximum at frame; frame 1 "
      "puts the screen on the stage; the worst update of the frames that build no scene is the fifth column; each frame's cost is the smaller of two runs, so a frame another process preempted does not decide it); cold in a fresh app, "
      "building it plus its first update, and its first drawing (the texture uploads).")
    w("")
    w("| screen | steady update | update med / p99 / max (frame) | update + draw med / p99 / max (frame) | "
      "worst update building no scene (frame) | cold open | first draw |")
    w("|---|---|---|---|---|---|---|")
    for n in names:
        s, t, b = steady.get(n, {}), timeline.get(n, {}), build.get(n, {})
        upd = (f"{t.get('update_med_us', 0):.0f} us / {t.get('update_p99_us', 0):.0f} us / "
               f"{ms(t.get('update_max_us', 0))} ms ({t.get('update_max_frame', 0):.0f})") if t else "-"
        frm = (f"{ms(t.get('frame_med_us', 0))} / {ms(t.get('frame_p99_us', 0))} / "
               f"{ms(t.get('frame_max_us', 0))} ms ({t.get('frame_max_frame', 0):.0f})") if t else "-"
        rest_cell = (f"{ms(t.get('update_rest_max_us', 0))} ms ({t.get('update_rest_max_frame', 0):.0f})"
                     if t else "-")
        steady_cell = f"{s.get('real_time', 0):.1f} us" if s else "-"
        w(f"| {n} | {steady_cell} | {upd} | {frm} | {rest_cell} | "
          f"{ms(b.get('open_us', 0)) + ' ms' if b else '-'} | {ms(b.get('first_draw_us', 0)) + ' ms' if b else '-'} |")
    w("")

    # --- page changes -----------------------------------------------------------------
    w("Page changes through the app (`bench_screens`, change/): the tap, then every frame until the new "
      "screen runs alone, paced at 60 frames a second as on a device (median of three runs); the next screen's pictures are decoded by the loader threads during the "
      "control's pulse. Worst frame and worst update of the whole change; frames of the transition "
      "after the one that built the new screen: the first (it uploads the new pictures), median, worst.")
    w("")
    w("| change | frames | worst frame | worst update | transition: first / median / worst frame |")
    w("|---|---|---|---|---|")
    order = sorted(change, key=lambda k: list(change).index(k))
    for c in order:
        b = change[c]
        w(f"| {c.replace('-', ' → ')} | {b.get('frames', 0):.0f} | {ms(b.get('worst_frame_us', 0))} ms | "
          f"{ms(b.get('worst_update_us', 0))} ms | {ms(b.get('first_turn_frame_us', 0))} / "
          f"{ms(b.get('median_turn_frame_us', 0))} / {ms(b.get('worst_turn_frame_us', 0))} ms |")
    w("")

    # --- the rest ---------------------------------------------------------------------
    w("| what | figure |")
    w("|---|---|")

    def rt(b):
        return b.get("real_time", 0), b.get("time_unit", "ms")

    sprite = []
    for n in (100, 2000, 10000):
        for turned in (0, 1):
            e = render.get(f"BM_EngineSprites/n:{n}/turned:{turned}/gles:0")
            p = render.get(f"BM_PlainSdlSprites/n:{n}/turned:{turned}")
            if e and p:
                sprite.append(f"{n:,} {'turned' if turned else 'upright'}: {rt(e)[0]:.2f} / {rt(p)[0]:.2f} ms "
                              f"= {rt(e)[0] / rt(p)[0]:.2f}")
    if sprite:
        w("| N sprites of 64 x 64 drawn by the engine against plain SDL doing the same work (same calls, "
          "same blending), engine / SDL, one run (`bench_render`) | " + "; ".join(sprite) + " |")
    busiest = render.get("BM_BusiestScreen/gles:0")
    if busiest:
        w(f"| drawing the busiest registered screen (`bench_render`) | {rt(busiest)[0]:.2f} ms "
          f"({busiest.get('label', '')}) |")
    gl = render.get("BM_BusiestScreen/gles:1")
    gl_sprites = [f"{n:,} {'turned' if t else 'upright'} {rt(b)[0]:.1f} ms"
                  for n in (100, 2000, 10000) for t in (0, 1)
                  if (b := render.get(f"BM_EngineSprites/n:{n}/turned:{t}/gles:1"))]
    if gl or gl_sprites:
        w("| the GL ES backend, offscreen EGL on Mesa's llvmpipe (a GPU emulated on the CPU's threads, so "
          "wall time depends on free cores), each frame finished (`bench_render`, `gles:1`) | "
          + (f"busiest screen {rt(gl)[0]:.2f} ms; " if gl else "") + "engine sprites: " + "; ".join(gl_sprites) + " |")
    acts = []
    for n in (1000, 10000, 100000):
        b = actions.get(f"BM_StepNodes/{n}")
        if b:
            acts.append(f"{n:,}: {rt(b)[0]:.0f} {rt(b)[1]} ({b.get('per_node', 0) * 1e9:.0f} ns a node)")
    if acts:
        w("| one frame of N nodes running endless eased sequences (`bench_actions`) | " + "; ".join(acts) + " |")
    parts = [f"{k.split('/')[0].replace('BM_Particle', '')} {k.split('/')[1]}: {b.get('ns_per_particle', 0) * 1e9:.1f} ns"
             for k, b in particles.items() if "/" in k]
    if parts:
        w("| particles, per live particle (`bench_particles`) | " + "; ".join(parts) + " |")
    hs = [f"{k.split('/')[1]} in flight: {b.get('requests/s', 0) / 1000:.1f}k requests/s"
          for k, b in http.items() if "/" in k]
    if hs:
        w("| HTTP client on loopback (`bench_http`) | " + "; ".join(hs) + " |")

    dec = []
    for what, name in (("the launch's menu pictures", "BM_DecodeLaunchMenu"), ("story page 4's pictures", "BM_DecodeStoryPage")):
        one, two = decode.get(f"{name}/threads:1/real_time"), decode.get(f"{name}/threads:2/real_time")
        if one and two:
            dec.append(f"{what} ({one.get('pictures', 0):.0f}, {one.get('Mpixels', 0):.1f} Mpixels): "
                       f"{rt(one)[0]:.1f} {rt(one)[1]} on one thread, {rt(two)[0]:.1f} {rt(two)[1]} on the two loader threads")
    if dec:
        # The decoder they replaced (SDL_image, one decode at a time) no longer builds here: its
        # figures were measured once, at the switch, on the same files (best of 40).
        w("| decoding pictures with libpng / libjpeg (`bench_decode`); SDL_image before the switch: menu 28.1 ms, "
          "page 6.4 ms (2027-01-02, one thread, measured once) | " + "; ".join(dec) + " |")

    text = open(a.readme).read()
    if BEGIN not in text or END not in text:
        raise SystemExit(f"{a.readme} lacks the markers {BEGIN} ... {END}")
    head, rest_text = text.split(BEGIN, 1)
    _, tail = rest_text.split(END, 1)
    with open(a.readme, "w") as f:
        f.write(head + BEGIN + "\n" + "\n".join(rows) + "\n" + END + tail)
    print(f"rewrote the performance table of {a.readme}")


if __name__ == "__main__":
    main()
