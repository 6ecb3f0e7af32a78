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


def machine(load_at_start):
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
    cores = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count()
    given = f" ({cores} of them given to the run)" if cores != os.cpu_count() else ""
    return (f"{cpu}, {os.cpu_count()} cores{given}, {platform.system()} {platform.release()}, "
            f"load average {load_at_start} at the start and {load:.0f} at the end")


PAGES = "one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen".split()


def run_driver(exe, assets, script, env=None, frame_times=None, extra=()):
    """One headless process; answers its wall time (ms), its peak resident memory (MB) and the
    frame-times lines when asked for."""
    with tempfile.TemporaryDirectory() as tmp:
        args = [exe, "--headless", "--script", script, "--trace", os.devnull, "--assets", assets, *extra]
        times = os.path.join(tmp, "f.jsonl")
        if frame_times:
            args += ["--frame-times", times]
        start = time.perf_counter()
        p = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             env=dict(os.environ, **(env or {})))
        _, status, usage = os.wait4(p.pid, 0)
        wall = (time.perf_counter() - start) * 1000
        if status != 0:
            raise SystemExit(f"{exe} --headless --script {script} failed ({status})")
        lines = [json.loads(line) for line in open(times)] if frame_times else []
    return wall, usage.ru_maxrss / 1024, lines


def paired_launch(exes, assets, repeat, runs=11):
    """Whole headless processes (`movie-end`, `frames 1`) of each build, interleaved, and from
    their frame times the launch and the first menu frame; the floor is a process that starts
    and stops at once (`--list-screens`)."""
    env = {"PB_DECODE_REPEAT": str(repeat)}
    out = {e: {"whole": [], "launch": [], "first": [], "floor": []} for e in exes}
    with tempfile.TemporaryDirectory() as tmp:
        script = os.path.join(tmp, "s.txt")
        with open(script, "w") as f:
            f.write("movie-end\nframes 1\n")
        for _ in range(runs):
            for e in exes:
                wall, _, _ = run_driver(e, assets, script, env)
                out[e]["whole"].append(wall)
                _, _, frames = run_driver(e, assets, script, env, frame_times=True)
                out[e]["launch"].append(frames[0]["update_us"] / 1000)
                out[e]["first"].append((frames[1]["update_us"] + frames[1].get("draw_us", 0)) / 1000)
                start = time.perf_counter()
                subprocess.run([e, "--list-screens"], check=True, capture_output=True, env=dict(os.environ, **env))
                out[e]["floor"].append((time.perf_counter() - start) * 1000)
    med = {e: {k: statistics.median(v) for k, v in d.items()} for e, d in out.items()}
    for e in exes:
        # Process start to the first menu frame drawn: the start-up floor, the launch, the frame.
        med[e]["to_first"] = med[e]["floor"] + med[e]["launch"] + med[e]["first"]
    return med


def word_cake_peak(exe, assets):
    """Peak resident memory of a reader opening the word-cake game from the main menu, every
    frame drawn by the software renderer (median of three processes)."""
    with tempfile.TemporaryDirectory() as tmp:
        script = os.path.join(tmp, "s.txt")
        with open(script, "w") as f:
            f.write("movie-end\nwait 1.5\ntap 1036 490\nwait 1.5\ntap 960 272\nwait 3\n")
        return statistics.median(run_driver(exe, assets, script, frame_times=True)[1] for _ in range(3))


def settled_passes(exe, assets, passes=20):
    """Resident memory after each of `passes` passes of the book's sixteen pages and the three
    games, back on the main menu, every frame drawn by the software renderer. Each pass ends
    with a screenshot; its figure is the least of the readings over the 3 ms after the file
    arrives (the screenshot's own pixels may not be freed yet at the arrival)."""
    with tempfile.TemporaryDirectory() as tmp:
        one = [line for p in PAGES for line in (f"open YStoy_{p}", "wait 0.3")]
        one += [line for g in ("TzMooncake", "TzCardScene", "MooncakeLayer") for line in (f"open {g}", "wait 1")]
        one += ["open TzMainMenuScene", "wait 1"]
        lines = ["movie-end", "wait 1"]
        for n in range(passes):
            lines += one + [f"screenshot {tmp}/p{n}.png", "wait 1"]
        script = os.path.join(tmp, "s.txt")
        with open(script, "w") as f:
            f.write("\n".join(lines) + "\n")
        p = subprocess.Popen([exe, "--headless", "--script", script, "--trace", os.devnull, "--assets", assets,
                              "--frame-times", os.devnull], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        rss = []
        while len(rss) < passes and p.poll() is None:
            if os.path.exists(f"{tmp}/p{len(rss)}.png"):
                readings, until = [], time.perf_counter() + 0.003
                while time.perf_counter() < until:
                    try:
                        with open(f"/proc/{p.pid}/status") as f:
                            readings.append(next(int(l.split()[1]) for l in f if l.startswith("VmRSS")) / 1024)
                    except (OSError, StopIteration):
                        break
                    time.sleep(0.0005)
                rss.append(min(readings) if readings else 0)
            else:
                time.sleep(0.0005)
        p.wait()
    return rss


def verdict(ok):
    return "met" if ok else "**not met**"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--base", required=True, help="build folder of the earlier build, measured beside")
    ap.add_argument("--results", required=True)
    ap.add_argument("--readme", required=True)
    ap.add_argument("--load-start", default="-", help="the load average when the run began")
    a = ap.parse_args()

    screens = load(a.results, "screens")
    render = load(a.results, "render")
    actions = load(a.results, "actions")
    particles = load(a.results, "particles")
    http = load(a.results, "http")
    decode = load(a.results, "decode")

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
    w(f"Measured {datetime.now(timezone.utc):%Y-%m-%d %H:%M} UTC on {machine(a.load_start)}; Release build, "
      "offscreen software output 1280 x 768, the placeholder pack. Figures vary by some 20 % from run to "
      "run, and more when other work shares the machine: the frames that wait for the loader threads most.")
    w("")

    # --- goals, each beside the earlier build's figure from this run ------------------
    exe = os.path.join(a.build, "desktop", "picturebook")
    old_exe = os.path.join(a.base, "desktop", "picturebook")
    assets = os.path.join(a.build, "assets")
    fast = paired_launch([old_exe, exe], assets, 1)
    slow3 = paired_launch([old_exe, exe], assets, 3)
    now, old = fast[exe], fast[old_exe]
    peak_now, peak_old = word_cake_peak(exe, assets), word_cake_peak(old_exe, assets)
    passes_now, passes_old = settled_passes(exe, assets), settled_passes(old_exe, assets)

    slow = load(a.results, "screens_slow")
    def group(results, prefix):
        return {k.split("/")[1]: b for k, b in results.items() if k.startswith(prefix + "/")}
    def worst(results, prefix, counter):
        g = group(results, prefix)
        if not g:
            return 0, ""
        at = max(g, key=lambda k: g[k].get(counter, 0))
        return g[at].get(counter, 0), at
    rest = {n: b.get("update_rest_max_us", 0) for n, b in timeline.items()}
    rest_worst = max(rest.values(), default=0)
    rest_at = max(rest, key=rest.get, default="")
    turn_worst, turn_at = worst(screens, "change", "worst_turn_frame_us")

    w("| goal | earlier build (8426de2) | now | |")
    w("|---|---|---|---|")
    w(f"| whole headless process (`movie-end`, `frames 1`) ≤ 0.8 x the earlier build's and ≤ 45 ms "
      f"(median of {11} each, interleaved) | {old['whole']:.1f} ms | {now['whole']:.1f} ms "
      f"({now['whole'] / old['whole']:.2f} x) | {verdict(now['whole'] <= 0.8 * old['whole'] and now['whole'] <= 45)} |")
    w(f"| process start to the first menu frame ≤ 35 ms: a process that starts and stops at once "
      f"(`--list-screens`), the launch (engine, app, menu), the first frame | {old['to_first']:.1f} ms "
      f"({old['floor']:.1f} + {old['launch']:.1f} + {old['first']:.1f}) | {now['to_first']:.1f} ms "
      f"({now['floor']:.1f} + {now['launch']:.1f} + {now['first']:.1f}) | {verdict(now['to_first'] <= 35)} |")
    s_now, s_old = slow3[exe], slow3[old_exe]
    w(f"| the same with every picture decoded three times over (`PB_DECODE_REPEAT=3`) ≤ 60 ms | "
      f"{s_old['to_first']:.1f} ms ({s_old['floor']:.1f} + {s_old['launch']:.1f} + {s_old['first']:.1f}) | "
      f"{s_now['to_first']:.1f} ms ({s_now['floor']:.1f} + {s_now['launch']:.1f} + {s_now['first']:.1f}) | "
      f"{verdict(s_now['to_first'] <= 60)} |")
    for label, results in (("1x", screens), ("3x", slow)):
        for prefix, backend in (("change", "software"), ("gles_change", "GL ES")):
            f_, at = worst(results, prefix, "worst_frame_us")
            u_, uat = worst(results, prefix, "worst_update_us")
            if not at:
                continue
            w(f"| every screen opened as a reader opens it (a tap, its pulse, the build) in frames of ≤ 16.7 ms "
              f"update plus draw, {label}, {backend} (`bench_screens` {prefix}/, paced) | issue 28: word-cake "
              f"game 37.3 ms (1x), 291 ms (3x); GL ES 212-218 ms | worst frame {ms(f_)} ms ({at}), worst "
              f"update {ms(u_)} ms ({uat}) | {verdict(f_ <= 16700)} |")
    for label, results in (("1x", screens), ("3x", slow)):
        ad = results.get("ads/TzMainMenuScene/iterations:3") or next(
            (b for k, b in results.items() if k.startswith("ads/")), None)
        if ad:
            w(f"| with a loopback ad server ({label}; a list of 1,001 entries, the picture of `tools/ad_server.py`): "
              f"no update over 1 ms, no frame over 16.7 ms in the frames that build no scene (`bench_screens` ads/, "
              f"paced) | issue 28: the picture's frame 13.4-22.7 ms, the popup's 10.2-12.3 ms, a 1,000-entry "
              f"list 4-11 ms | worst update {ms(ad.get('worst_update_us', 0))} ms, worst frame "
              f"{ms(ad.get('worst_frame_us', 0))} ms; the list's frame "
              f"{(ms(ad['list_frame_us']) + ' ms') if ad.get('list_frame_us', -1) >= 0 else '(not told apart)'}, "
              f"the picture's {ms(ad.get('picture_frame_us', 0))} ms, the popup's {ms(ad.get('popup_frame_us', 0))} ms | "
              f"{verdict(ad.get('worst_update_us', 1e9) <= 1000 and ad.get('worst_frame_us', 1e9) <= 16700)} |")
    w(f"| no update step over 1 ms in a frame that builds no scene (first 40 s of every screen, unpaced) | "
      f"- | worst {ms(rest_worst)} ms ({rest_at}, frame "
      f"{timeline.get(rest_at, {}).get('update_rest_max_frame', 0):.0f}) | {verdict(rest_worst <= 1000)} |")
    over = sum(b.get("turn_frames_over_8ms", 0) for b in group(screens, "change").values())
    turns = sum(b.get("turn_frames", 0) for b in group(screens, "change").values())
    calls = [b.get("turn_draw_calls_max", 0) for b in group(screens, "gles_change").values()]
    w(f"| page-turn and slide-in frames ≤ 8 ms at the maximum, paced, software renderer (`bench_screens` "
      f"change/), and their GL ES draw calls counted (gles_change/) | 4.14 median, 10.27 ms max (issue 28) | "
      f"worst {ms(turn_worst)} ms ({turn_at}; the median of three runs' worst), {over:.0f} of {turns:.0f} frames "
      f"over 8 ms in all runs; at most {max(calls, default=0):.0f} draw calls in a turn frame | "
      f"{verdict(turn_worst <= 8000 and over == 0)} |")
    w(f"| word-cake game's peak resident memory ≤ 150 MB, software renderer (main menu, game menu, the "
      f"game, every frame drawn) | {peak_old:.0f} MB | {peak_now:.0f} MB | {verdict(peak_now <= 150)} |")
    def settle(r):
        return f"{r[0]:.0f} → {r[-1]:.0f} MB (most {max(r):.0f}, {100 * (max(r[1:]) / r[0] - 1):+.1f} %)" if r else "-"
    w(f"| resident memory after each of 20 passes of the book and the three games, back on the main menu, "
      f"≤ the first pass's + 5 % | {settle(passes_old)} | {settle(passes_now)} | "
      f"{verdict(bool(passes_now) and max(passes_now[1:]) <= 1.05 * passes_now[0])} |")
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
    gl_change = by("gles_change")
    slow_change = {k.split("/")[1]: b for k, b in load(a.results, "screens_slow").items() if k.startswith("change/")}
    slow_gl = {k.split("/")[1]: b for k, b in load(a.results, "screens_slow").items() if k.startswith("gles_change/")}
    w("Screens opened through the app (`bench_screens`, change/ and gles_change/): the tap on the control "
      "that leads there (a main-menu picture, a game card, a next or back arrow), then every frame until the new "
      "screen runs alone, paced at 60 frames a second as on a device (median of three runs); the next "
      "screen's pictures are decoded by the loader threads during the control's pulse and uploaded a few "
      "a frame. Worst frame and worst update of the whole change on the software renderer; frames of the "
      "transition after the one that built the new screen: the first, median, worst, and of all three runs' "
      "transition frames together, how many took over 8 ms and the 99th percentile; the worst frame on "
      "the GL ES back end (each frame finished), and both with every picture decoded three times over.")
    w("")
    w("| change | frames | worst frame | worst update | transition: first / median / worst frame | "
      "transition frames over 8 ms / p99 | GL ES worst frame | 3x worst frame, software / GL ES |")
    w("|---|---|---|---|---|---|---|---|")
    def over_8ms(b):
        n = b.get("turn_frames", 0)
        if not n:
            return "-"
        return f"{b.get('turn_frames_over_8ms', 0):.0f} of {n:.0f} / {ms(b.get('turn_frames_p99_us', 0))} ms"

    for c in change:
        b = change[c]
        g, s3, g3 = gl_change.get(c, {}), slow_change.get(c, {}), slow_gl.get(c, {})
        w(f"| {c.replace('-', ' → ')} | {b.get('frames', 0):.0f} | {ms(b.get('worst_frame_us', 0))} ms | "
          f"{ms(b.get('worst_update_us', 0))} ms | {ms(b.get('first_turn_frame_us', 0))} / "
          f"{ms(b.get('median_turn_frame_us', 0))} / {ms(b.get('worst_turn_frame_us', 0))} ms | "
          f"{over_8ms(b)} | {ms(g.get('worst_frame_us', 0)) + ' ms' if g else '-'} | "
          f"{ms(s3.get('worst_frame_us', 0)) + ' ms' if s3 else '-'} / {ms(g3.get('worst_frame_us', 0)) + ' ms' if g3 else '-'} |")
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
