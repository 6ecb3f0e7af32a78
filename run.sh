#!/usr/bin/env bash
# Builds the picture book and opens it in a window. With no display it runs the headless tour
# instead and says where its screenshots and trace are.
# Usage: ./run.sh [picturebook options...]   (see ./build/desktop/picturebook --help)
# PB_BUILD=DIR builds elsewhere (default build/, the folder ./test.sh uses).
set -uo pipefail
cd "$(dirname "$0")"
root=$(pwd)
source scripts/deps.sh
pb_install_deps

build=${PB_BUILD:-build}
jobs=$(nproc 2>/dev/null || echo 2)
echo "Building into $build/ (the placeholder asset pack is generated on the way) ..."
mkdir -p "$build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$build/run.configure.log" 2>&1 || {
    cat "$build/run.configure.log"; echo "configure failed" >&2; exit 1; }
cmake --build "$build" -j "$jobs" --target picturebook >"$build/run.build.log" 2>&1 || {
    tail -n 60 "$build/run.build.log"; echo "build failed (whole log: $build/run.build.log)" >&2; exit 1; }
player="$root/$build/desktop/picturebook"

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
