#!/usr/bin/env bash
# Shared by run.sh and test.sh: installs the Debian packages the build needs (only the missing
# ones), then configures and builds into ./build. Sourced, so it sees the caller's options.
set -euo pipefail

KX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
KX_BUILD="$KX_ROOT/build"

KX_PACKAGES=(
    cmake ninja-build g++ pkg-config ccache clang-format
    libgtest-dev libgmock-dev libbenchmark-dev
    libicu-dev zlib1g-dev libjpeg-dev libpng-dev
    libcairo2-dev libpango1.0-dev fonts-dejavu-core fonts-wine
    libsqlite3-dev
    libgtk-3-dev xvfb xdotool xclip x11-utils imagemagick
)

kx_install_packages() {
    local missing=()
    local p
    for p in "${KX_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

kx_build() {
    cmake -S "$KX_ROOT" -B "$KX_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$KX_BUILD" -j "$(nproc)"
}

kx_install_packages
kx_build
