#!/usr/bin/env bash
# Installs the Debian packages the build and tests need, when some are missing.
# Sourced by run.sh and test.sh. As root it runs apt-get; otherwise it prints the exact
# command and stops.
PB_PACKAGES=(build-essential cmake pkg-config git python3
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libcurl4-openssl-dev libssl-dev libjsoncpp-dev libplist-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  openjdk-17-jdk-headless fonts-dejavu-core xvfb xauth
  clang libclang-rt-14-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri)

pb_missing_packages() {
    local missing=()
    for p in "${PB_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    echo "${missing[@]}"
}

pb_install_deps() {
    local missing
    missing=$(pb_missing_packages)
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
