#!/usr/bin/env bash
# Builds the picture book and opens it in a window. With no display, and no script of the
# user's own, it runs the headless tour instead and says where its screenshots and trace are.
# Usage: ./run.sh [picturebook options...]   (see ./run.sh --help)
# Paths in the options (and PB_BUILD) are taken from the folder run.sh was called from, which
# is also where the player runs (F12 saves its screenshots there).
# PB_BUILD=DIR builds elsewhere (default: build/ in the checkout, the folder ./test.sh uses).
# PB_PLAYER=FILE runs that picturebook as it is: nothing is installed or built (the tests use it).
set -uo pipefail
root=$(cd "$(dirname "$0")" && pwd)
source "$root/scripts/deps.sh"
build=$(pb_absolute "${PB_BUILD:-$root/build}")
player=$(pb_absolute "${PB_PLAYER:-$build/desktop/picturebook}")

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

# Every option that names a file or folder, made absolute against the caller's folder, so it
# means the same in the tour's folder.
args=()
expect_path=
for arg in "$@"; do
    if [ -n "$expect_path" ]; then
        args+=("$(pb_absolute "$arg")")
        expect_path=
        continue
    fi
    case $arg in
        --assets | --writable | --script | --trace | --frame-times) expect_path=1 ;;
    esac
    args+=("$arg")
done
own_script=
for arg in "${args[@]}"; do
    case $arg in --headless | --script) own_script=1 ;; esac
done

# Installs what the player needs and builds it (with the placeholder pack).
build_player() {
    pb_install_deps player
    echo "Building into $build/ (the placeholder asset pack is generated on the way) ..."
    mkdir -p "$build"
    # A build folder configured before (by ./test.sh or an earlier run) keeps its settings;
    # the build configures itself again when the build files changed. Without the test
    # libraries (./test.sh installs them) a new build leaves the tests out.
    if [ ! -f "$build/CMakeCache.txt" ]; then
        local tests=()
        [ -n "$(pb_missing_packages libgtest-dev libgmock-dev)" ] && tests=(-DPB_TESTS=OFF)
        cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${tests[@]}" >"$build/run.configure.log" 2>&1 || {
            cat "$build/run.configure.log"; echo "configure failed" >&2; exit 1; }
    fi
    # shellcheck disable=SC2046  # pb_build_jobs prints nothing or "-j N"
    cmake --build "$build" $(pb_build_jobs) --target picturebook 2>&1 | pb_build_progress "$build/run.build.log"
    if [ "${PIPESTATUS[0]}" -ne 0 ]; then
        tail -n 60 "$build/run.build.log"; echo "build failed (whole log: $build/run.build.log)" >&2; exit 1
    fi
}
[ -n "${PB_PLAYER:-}" ] || build_player

# Listing the screens and a script of the user's own need no window and no tour.
for arg in "${args[@]}"; do
    [ "$arg" = "--list-screens" ] && exec "$player" "${args[@]}"
done
[ -n "$own_script" ] && exec "$player" "${args[@]}"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    "$player" "${args[@]}"
    rc=$?
    [ "$rc" -ne 3 ] && exit "$rc"
    echo "The display cannot be reached: running the headless tour instead."
else
    echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): running the headless tour instead."
fi

out="$build/tour"
rm -rf "$out" && mkdir -p "$out"
(cd "$out" && "$player" --headless --script "$root/desktop/tour.txt" --trace "$out/trace.jsonl" --seed 1 "${args[@]}")
rc=$?
if [ "$rc" -ne 0 ]; then
    echo "the tour stopped with status $rc" >&2
    exit "$rc"
fi
shopt -s nullglob
shots=("$out"/*.png)
echo "Screenshots: $out/*.png (${#shots[@]} of them)"
echo "Trace:       $out/trace.jsonl ($(wc -l <"$out/trace.jsonl") lines)"
