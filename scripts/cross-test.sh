#!/usr/bin/env bash
# Cross-builds the device configuration (libgame.so and what it links) and the test programs
# that need no SDL for another CPU with Debian's cross toolchain and that CPU's libraries
# (multiarch), then runs those tests under qemu-user. The nearest this machine comes to a device.
#
# Usage: scripts/cross-test.sh aarch64 [--build DIR] [--jobs N] [--tests "test_a test_b"]
#   --build DIR   build folder (default build-aarch64)
#   --jobs N      parallel compile and test jobs (default: CMAKE_BUILD_PARALLEL_LEVEL, or one a core)
#   --tests LIST  run only these test programs under qemu (default: every one built)
# Installs what is missing with apt-get (as root; otherwise prints the command and stops).
# Ends with a line "N passed, M failed" counting test cases; exits non-zero on any failure.
set -uo pipefail
cd "$(dirname "$0")/.."

arch=${1:-}
shift || true
case $arch in
    aarch64) debarch=arm64 triplet=aarch64-linux-gnu qemu=qemu-aarch64 machine=AArch64 ;;
    *) echo "usage: scripts/cross-test.sh aarch64 [--build DIR] [--jobs N] [--tests LIST]" >&2; exit 2 ;;
esac
build=build-$arch
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}
only=""
while [ $# -gt 0 ]; do
    case $1 in
        --build) build=$2; shift 2 ;;
        --jobs) jobs=$2; shift 2 ;;
        --tests) only=$2; shift 2 ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done

source scripts/deps.sh

# The build machine's tools, and the target's libraries: what libgame.so links, and GoogleTest.
host_packages=(g++-$triplet qemu-user pkg-config cmake)
target_packages=(libc6 libjsoncpp-dev libplist-dev libzip-dev libcurl4-openssl-dev libssl-dev zlib1g-dev
    libpng-dev libjpeg62-turbo-dev libfreetype-dev libegl-dev libgles-dev libgtest-dev libgmock-dev)
wanted=("${host_packages[@]}")
for p in "${target_packages[@]}"; do wanted+=("$p:$debarch"); done
missing=$(pb_missing_packages "${wanted[@]}")
if [ -n "$missing" ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages. Install them with:" >&2
        dpkg --print-foreign-architectures | grep -qx "$debarch" ||
            echo "  sudo dpkg --add-architecture $debarch" >&2
        echo "  sudo apt-get update && sudo apt-get install -y --no-remove $missing" >&2
        exit 1
    fi
    echo "Installing: $missing"
    export DEBIAN_FRONTEND=noninteractive
    dpkg --print-foreign-architectures | grep -qx "$debarch" || dpkg --add-architecture "$debarch"
    # --no-remove: a target library that could only come at the cost of one of the build
    # machine's packages stops the install instead.
    apt-get -o DPkg::Lock::Timeout=600 update -qq &&
        apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends --no-remove $missing >/dev/null || {
        echo "apt-get failed" >&2
        exit 1
    }
fi

# The tests read the placeholder pack, written by the desktop build's asset generator (a program
# of the build machine): the existing build/ when there is one, otherwise a small build of the
# generator alone.
host_build=build
if [ ! -f "$host_build/CMakeCache.txt" ]; then
    host_build=build-host-tools
    pb_install_deps player
    mkdir -p "$host_build"
    cmake -S . -B "$host_build" -DPB_TESTS=OFF >"$host_build/configure.log" 2>&1 || {
        cat "$host_build/configure.log"; echo "0 passed, 1 failed (host configure)"; exit 1; }
fi
mkdir -p "$build"
echo "Writing the placeholder pack with $host_build's assetgen ..."
cmake --build "$host_build" -j "$jobs" --target assetgen >"$build/host-build.log" 2>&1 || {
    tail -n 40 "$build/host-build.log"; echo "0 passed, 1 failed (host assetgen)"; exit 1; }
SDL_VIDEODRIVER=dummy "$host_build/tools/assetgen" --manifest tools/assets/manifest.txt \
    --font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$build/assets" >"$build/assetgen.log" 2>&1 || {
    cat "$build/assetgen.log"; echo "0 passed, 1 failed (placeholder pack)"; exit 1; }

echo "Configuring the device build for $arch in $build/ ..."
cmake -S . -B "$build" --toolchain "$PWD/cmake/toolchains/$triplet.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPB_DEVICE=ON -DPB_TESTS=ON -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST \
    >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; echo "0 passed, 1 failed (configure)"; exit 1; }
echo "Building (whole log: $build/build.log) ..."
cmake --build "$build" -j "$jobs" 2>&1 | pb_build_progress "$build/build.log"
if [ "${PIPESTATUS[0]}" -ne 0 ]; then
    tail -n 60 "$build/build.log"
    echo "0 passed, 1 failed (build)"
    exit 1
fi

status=0
so=$build/jni/libgame.so
readelf -h "$so" 2>/dev/null | grep -q "Machine:.*$machine" || { echo "$so is not an $arch library"; status=1; }
echo "libgame.so needs:"
readelf -d "$so" | awk '/NEEDED/ { gsub(/[][]/, "", $5); print "  " $5 }' | tee "$build/needed.txt"
if grep -qi "sdl" "$build/needed.txt"; then
    echo "libgame.so links SDL"
    status=1
fi

# Each test program runs whole under qemu, several side by side; its GoogleTest summary is
# counted. The programs load the target's multiarch loader and C library (libc6:arm64), like
# every other library they need: the cross toolchain's own copy (/usr/$triplet, which
# QEMU_LD_PREFIX would point at) can be of another Debian revision than the multiarch C library
# the other libraries bring, and that mix hangs at the first thread.
unset QEMU_LD_PREFIX
programs=$(find "$build/tests" -maxdepth 2 -type f -name 'test_*' -perm -u+x | sort)
if [ -n "$only" ]; then
    programs=$(for p in $programs; do case " $only " in *" $(basename "$p") "*) echo "$p" ;; esac; done)
fi
[ -n "$programs" ] || { echo "no test program to run"; echo "0 passed, 1 failed"; exit 1; }
logs=$build/qemu-logs
rm -rf "$logs" && mkdir -p "$logs"
echo "Running under $qemu: $(for p in $programs; do basename "$p"; done | tr '\n' ' ')"
run_one() {
    local program=$1 log=$2/$(basename "$1").log start
    start=$(date +%s)
    (cd "$(dirname "$program")" && timeout --foreground 1800 "$qemu" "./$(basename "$program")" --gtest_brief=1) >"$log" 2>&1
    echo "exit $? after $(($(date +%s) - start)) s" >>"$log"
}
export -f run_one
export qemu
printf '%s\n' $programs | xargs -P "$jobs" -I{} bash -c 'run_one "$1" "$2"' _ {} "$logs"

passed=0 failed=0
for program in $programs; do
    log=$logs/$(basename "$program").log
    p=$(grep -Eo '\[  PASSED  \] [0-9]+' "$log" | grep -Eo '[0-9]+$' | tail -n1)
    f=$(grep -Eo '\[  FAILED  \] [0-9]+ test' "$log" | grep -Eo '[0-9]+' | tail -n1)
    p=${p:-0} f=${f:-0}
    result=$(tail -n1 "$log")
    echo "  $(basename "$program"): $p passed, $f failed ($result)"
    if [ "$result" != "${result#exit 0 }" ] && [ "$p" -gt 0 ]; then
        passed=$((passed + p))
    else
        grep -E '^\[  FAILED  \]|Failure|error' "$log" | head -n 20
        failed=$((failed + (f > 0 ? f : 1)))
        status=1
    fi
done
echo "$passed passed, $failed failed"
exit $status
