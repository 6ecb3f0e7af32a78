#!/usr/bin/env bash
# Monkey soak: runs the headless driver's `monkey SEED EVENTS` for each seed, in parallel, and
# fails on a crash, a sanitizer report (the driver built with -DPB_SANITIZE=address,undefined
# halts on the first one), a leak, a hang or a bad exit status. Each session starts at the
# intro movie, turns the surface and loses the graphics context once, runs the monkey (which
# does both among its events too), then presses back and closes the app.
#
#   tools/soak.sh [--build DIR] [--seeds "1 2 3"] [--events N] [--jobs J] [--timeout SECONDS] [--out DIR]
#                 [--renderer sdl|gles]
#
# Defaults: --build build, seeds 1 to 4, 5000 events each, 2 at a time, 600 s a session, traces
# in DIR/soak (kept only for failed sessions), SDL's renderer (gles: the GL ES backend in an
# offscreen EGL context, so a context loss really loses one). A failed session prints the command that repeats
# it; its trace's "monkey" lines are a script that replays it without the monkey.
set -uo pipefail
cd "$(dirname "$0")/.."

build=build
seeds="1 2 3 4"
events=5000
jobs=2
limit=600
out=""
renderer=sdl
while [ $# -gt 0 ]; do
    case "$1" in
        --build) build=$2; shift 2 ;;
        --seeds) seeds=$2; shift 2 ;;
        --events) events=$2; shift 2 ;;
        --jobs) jobs=$2; shift 2 ;;
        --timeout) limit=$2; shift 2 ;;
        --out) out=$2; shift 2 ;;
        --renderer) renderer=$2; shift 2 ;;
        *) echo "soak: unknown argument \"$1\"" >&2; exit 2 ;;
    esac
done
out=${out:-$build/soak}
driver=$build/desktop/picturebook
if [ ! -x "$driver" ]; then
    echo "soak: no driver at $driver (build the picturebook target first)" >&2
    exit 2
fi
mkdir -p "$out"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# One session; prints "PASS seed" or "FAIL seed: why" as its last line.
session() {
    local seed=$1 dir="$out/seed-$1"
    mkdir -p "$dir"
    printf 'movie-end\nframes 1\nsurface 768x1280\ncontext-loss\nframes 1\nmonkey %s %s\nback\nframes 30\nclose-app\nframes 1\n' \
        "$seed" "$events" >"$dir/script.txt"
    local started=$SECONDS status
    timeout --kill-after=10 "$limit" "$driver" --headless --script "$dir/script.txt" --trace "$dir/trace.jsonl" \
        --assets "$build/assets" --renderer "$renderer" >"$dir/output.txt" 2>&1
    status=$?
    local took=$((SECONDS - started))
    if [ $status -eq 0 ] && ! grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$dir/output.txt"; then
        echo "PASS seed $seed: $events events in ${took}s"
        rm -f "$dir/trace.jsonl"
        return 0
    fi
    local why="exit status $status"
    [ $status -eq 124 ] || [ $status -eq 137 ] && why="no end within ${limit}s (a hang)"
    grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$dir/output.txt" && why="sanitizer report"
    tail -n 40 "$dir/output.txt"
    echo "repeat: $driver --headless --script $dir/script.txt --trace $dir/trace.jsonl --assets $build/assets --renderer $renderer"
    echo "FAIL seed $seed: $why after ${took}s (trace and output in $dir)"
    return 1
}
export -f session
export out events limit driver build renderer

echo "soak: seeds $seeds, $events events each, $jobs at a time, with $driver ($renderer)"
# shellcheck disable=SC2086
results=$(printf '%s\n' $seeds | xargs -P "$jobs" -I{} bash -c 'session {}')
echo "$results"
passed=$(grep -c '^PASS' <<<"$results")
failed=$(grep -c '^FAIL' <<<"$results")
if [ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]; then
    echo "soak: all $passed sessions clean, $((passed * events)) monkey events"
    exit 0
fi
echo "soak: $failed of $((passed + failed)) sessions failed"
exit 1
