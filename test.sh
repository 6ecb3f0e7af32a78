#!/usr/bin/env bash
# The whole test suite: installs what is missing, configures, builds, runs every CTest
# test and ends with a summary line. Exits non-zero on any failure.
# Usage: ./test.sh [build-dir] [extra cmake options...]
set -uo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
pb_install_deps

build=${1:-build}
shift || true
jobs=$(nproc 2>/dev/null || echo 2)

# The logs stay inside the build folder.
mkdir -p "$build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPB_TESTS=ON "$@" >"$build/configure.log" 2>&1 || {
    cat "$build/configure.log"; echo "0 passed, 1 failed (configure)"; exit 1; }
echo "Building into $build/ (whole log: $build/build.log) ..."
cmake --build "$build" -j "$jobs" 2>&1 | pb_build_progress "$build/build.log"; build_rc=${PIPESTATUS[0]}
if [ "$build_rc" -ne 0 ]; then
    cmake --build "$build" -j 1 2>&1 | tail -n 60
    echo "0 passed, 1 failed (build)"
    exit 1
fi

# SDL needs no display and no sound device in the tests.
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
out=$(mktemp)
(cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 300) 2>&1 | tee "$out"
rc=${PIPESTATUS[0]}
total=$(grep -Eo 'tests passed, [0-9]+ tests failed out of [0-9]+' "$out" | grep -Eo '[0-9]+$' | tail -n1)
failed=$(grep -Eo '[0-9]+ tests failed out of' "$out" | grep -Eo '^[0-9]+' | tail -n1)
rm -f "$out"
total=${total:-0}; failed=${failed:-0}
if [ "$total" -eq 0 ]; then echo "no test ran"; exit 1; fi
echo "$((total - failed)) passed, $failed failed"
exit "$rc"
