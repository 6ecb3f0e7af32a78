#!/usr/bin/env bash
# The whole test suite: installs what is missing, configures, builds, runs every CTest
# test and ends with a summary line. Exits non-zero on any failure.
# Usage: ./test.sh [-v] [build-dir] [extra cmake options...]
# Quiet by default: the progress, every failure with its output and the closing line; the
# whole output goes to build-dir/ (configure.log, build.log, test.log). -v shows all of it.
# Parallelism: CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL when set, one job a core
# otherwise.
set -uo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
verbose=
if [ "${1:-}" = "-v" ] || [ "${1:-}" = "--verbose" ]; then
    verbose=1
    shift
fi
pb_install_deps

build=${1:-build}
shift || true

# Shows everything with -v, otherwise what the reader ($1 LOG) picks, keeping all in LOG.
show() {
    if [ -n "$verbose" ]; then tee "$2"; else "$1" "$2"; fi
}

# The logs stay inside the build folder.
mkdir -p "$build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPB_TESTS=ON "$@" >"$build/configure.log" 2>&1 || {
    cat "$build/configure.log"; echo "0 passed, 1 failed (configure)"; exit 1; }
echo "Building into $build/ (whole log: $build/build.log) ..."
# shellcheck disable=SC2046  # pb_build_jobs prints nothing or "-j N"
cmake --build "$build" $(pb_build_jobs) 2>&1 | show pb_build_progress "$build/build.log"; build_rc=${PIPESTATUS[0]}
if [ "$build_rc" -ne 0 ]; then
    cmake --build "$build" -j 1 2>&1 | tail -n 60
    echo "0 passed, 1 failed (build)"
    exit 1
fi

# SDL needs no display and no sound device in the tests.
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
echo "Testing (whole log: $build/test.log) ..."
# shellcheck disable=SC2046  # pb_test_jobs prints nothing or "-j N"
(cd "$build" && ctest --output-on-failure $(pb_test_jobs) --timeout 300) 2>&1 | show pb_test_progress "$build/test.log"
rc=${PIPESTATUS[0]}
total=$(grep -Eo 'tests passed, [0-9]+ tests failed out of [0-9]+' "$build/test.log" | grep -Eo '[0-9]+$' | tail -n1)
failed=$(grep -Eo '[0-9]+ tests failed out of' "$build/test.log" | grep -Eo '^[0-9]+' | tail -n1)
total=${total:-0}; failed=${failed:-0}
if [ "$total" -eq 0 ]; then echo "no test ran"; exit 1; fi
echo "$((total - failed)) passed, $failed failed"
exit "$rc"
