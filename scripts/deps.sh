#!/usr/bin/env bash
# Installs the Debian packages the build and tests need, when some are missing.
# Sourced by run.sh and test.sh. As root it runs apt-get; otherwise it prints the exact
# command and stops. ./test.sh installs PB_PACKAGES (everything); ./run.sh only
# PB_PLAYER_PACKAGES, what the player needs to build and run.
PB_PACKAGES=(build-essential cmake pkg-config git python3
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libpng-dev libjpeg62-turbo-dev libfreetype-dev locales
  libcurl4-openssl-dev libssl-dev libjsoncpp-dev libplist-dev libzip-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  openjdk-17-jdk-headless fonts-dejavu-core xvfb xauth
  clang clang-format-14 libclang-rt-14-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri android-liblog-dev)
PB_PLAYER_PACKAGES=(build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libpng-dev libjpeg62-turbo-dev libfreetype-dev
  libcurl4-openssl-dev libjsoncpp-dev libplist-dev libzip-dev fonts-dejavu-core
  libegl-dev libgles-dev)

# The packages of the list given (default: PB_PACKAGES) that are not installed.
pb_missing_packages() {
    local missing=() wanted=("$@")
    [ "$#" -eq 0 ] && wanted=("${PB_PACKAGES[@]}")
    for p in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    echo "${missing[@]}"
}

# `pb_install_deps player` installs the player's packages only; with no argument, all of them.
pb_install_deps() {
    local missing
    if [ "${1:-}" = player ]; then
        missing=$(pb_missing_packages "${PB_PLAYER_PACKAGES[@]}")
    else
        missing=$(pb_missing_packages)
    fi
    [ -z "$missing" ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages. Install them with:" >&2
        echo "  sudo apt-get update && sudo apt-get install -y $missing" >&2
        exit 1
    fi
    echo "Installing: $missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq --no-install-recommends $missing >/dev/null || {
        echo "apt-get failed" >&2
        exit 1
    }
}

# A path made absolute against the current folder (the caller's, before any cd).
pb_absolute() {
    case $1 in
        /*) printf '%s\n' "$1" ;;
        *) printf '%s\n' "$PWD/$1" ;;
    esac
}

# The parallelism options for `cmake --build` and `ctest`: nothing when the usual variable
# (CMAKE_BUILD_PARALLEL_LEVEL, CTEST_PARALLEL_LEVEL) is set, since both read it themselves;
# otherwise one job a core.
pb_build_jobs() {
    [ -n "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ] || echo "-j $(nproc 2>/dev/null || echo 2)"
}
pb_test_jobs() {
    [ -n "${CTEST_PARALLEL_LEVEL:-}" ] || echo "-j $(nproc 2>/dev/null || echo 2)"
}

# Reads ctest's output: keeps all of it in the file $1 and shows only its progress (on a
# terminal one line kept up to date, otherwise a line every tenth of the way), each test that
# did not pass with the output ctest gives for it, and ctest's closing lines.
pb_test_progress() {
    local log=$1 line shown=-1 failing=
    : >"$log"
    while IFS= read -r line; do
        printf '%s\n' "$line" >>"$log"
        if [[ $line =~ ^\ *([0-9]+)/([0-9]+)\ Test\ +\# ]]; then
            local done=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]}
            failing=
            if [[ $line != *" Passed "* ]]; then
                failing=1
                [ -t 1 ] && printf '\r\033[K'
                printf '%s\n' "$line"
            elif [ -t 1 ]; then
                printf '\r\033[K  %s' "${line:0:100}"
            elif [ $((done * 10 / total)) -gt "$shown" ]; then
                shown=$((done * 10 / total))
                echo "  testing: $done of $total"
            fi
            continue
        fi
        # A failed test's output follows its line, up to the next test's start or result.
        [[ $line =~ ^\ *Start\ +[0-9]+: ]] && failing=
        case $line in
            *"tests passed"* | "The following tests"* | *"(Failed)"* | *"(Timeout)"* | *"(Not Run)"* | *"(SEGFAULT)"* | *"(Subprocess aborted)"*)
                failing=1 ;;
        esac
        [ -n "$failing" ] && printf '%s\n' "$line"
    done
    [ -t 1 ] && printf '\r\033[K'
    return 0
}

# Reads a build's output: keeps all of it in the file $1 and shows its progress meanwhile
# (on a terminal one line kept up to date, otherwise a line every tenth of the way), and
# every compiler error and warning as it comes.
pb_build_progress() {
    local log=$1 line shown=-1 percent
    : >"$log"
    while IFS= read -r line; do
        printf '%s\n' "$line" >>"$log"
        case $line in
            *error:*|*warning:*|*"CMake Error"*|*"***"*) [ -t 1 ] && printf '\r\033[K'; printf '%s\n' "$line" ;;
        esac
        if [[ $line =~ ^\[\ *([0-9]+)%\] ]]; then
            percent=${BASH_REMATCH[1]}
            if [ -t 1 ]; then
                printf '\r\033[K  %s' "${line:0:100}"
            elif [ $((percent / 10)) -gt "$shown" ]; then
                shown=$((percent / 10))
                echo "  building: $percent%"
            fi
        fi
    done
    [ -t 1 ] && printf '\r\033[K'
    return 0
}
