#!/usr/bin/env bash
# Builds the picture book and opens it in a window. With no display it runs the headless tour
# instead and says where its screenshots and trace are.
# Usage: ./run.sh [picturebook options...]   (see ./build/desktop/picturebook --help)
# PB_BUILD=DIR builds elsewhere (default build/, the folder ./test.sh uses).
set -uo pipefail
cd "$(dirname "$0")"
root=$(pwd)
source scripts/deps.sh
build=${PB_BUILD:-build}
player="$root/$build/desktop/picturebook"

# Help only prints help: nothing is installed, built or run.
for arg in "$@"; do
    if [ "$arg" = "--help" ] || [ "$arg" = "-h" ]; then
        echo "usage: ./run.sh [picturebook options]"
        echo "Builds the player into $build/ (PB_BUILD=DIR for elsewhere) and opens the picture book in a"
        echo "window; with no display it runs the headless tour desktop/tour.txt into $build/tour/."
        echo
        if [ -x "$player" ]; then
            "$player" --help
        else
            echo "The player's options and script commands: README.md (or $build/desktop/picturebook --help"
            echo "once ./run.sh has built it)."
        fi
        exit 0
    fi
done

pb_install_deps player

jobs=$(nproc 2>/dev/null || echo 2)
echo "Building into $build/ (the placeholder asset pack is generated on the way) ..."
mkdir -p "$build"
# Without the test libraries (./test.sh installs them) the build leaves the tests out.
tests=()
[ -n "$(pb_missing_packages libgtest-dev libgmock-dev)" ] && tests=(-DPB_TESTS=OFF)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${tests[@]}" >"$build/run.configure.log" 2>&1 || {
    cat "$build/run.configure.log"; echo "configure failed" >&2; exit 1; }
cmake --build "$build" -j "$jobs" --target picturebook 2>&1 | pb_build_progress "$build/run.build.log"
if [ "${PIPESTATUS[0]}" -ne 0 ]; then
    tail -n 60 "$build/run.build.log"; echo "build failed (whole log: $build/run.build.log)" >&2; exit 1
fi

# Listing the screens needs no window and no tour.
for arg in "$@"; do
    [ "$arg" = "--list-screens" ] && exec "$player" "$@"
done

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    "$player" "$@"
    rc=$?
    [ "$rc" -ne 3 ] && exit "$rc"
    echo "The display cannot be reached: running the headless tour instead."
else
    echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): running the headless tour instead."
fi

out="$root/$build/tour"
rm -rf "$out" && mkdir -p "$out"
(cd "$out" && "$player" --headless --script "$root/desktop/tour.txt" --trace "$out/trace.jsonl" --seed 1 "$@")
rc=$?
if [ "$rc" -ne 0 ]; then
    echo "the tour stopped with status $rc" >&2
    exit "$rc"
fi
echo "Screenshots: $out/*.png ($(ls "$out"/*.png 2>/dev/null | wc -l) of them)"
echo "Trace:       $out/trace.jsonl ($(wc -l <"$out/trace.jsonl") lines)"
