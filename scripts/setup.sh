#!/usr/bin/env bash
# Shared by run.sh and test.sh: installs the Debian packages the build needs (only the missing
# ones), then configures and builds into ./build. Sourced, so it sees the caller's options.
set -euo pipefail

KX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# A caller may choose another build folder, configure options and targets (the sanitizer pass and
# the fuzz script do).
KX_BUILD=${KX_BUILD:-"$KX_ROOT/build"}
KX_CMAKE_OPTIONS=(${KX_CMAKE_OPTIONS[@]+"${KX_CMAKE_OPTIONS[@]}"})
KX_BUILD_TARGETS=(${KX_BUILD_TARGETS[@]+"${KX_BUILD_TARGETS[@]}"})

KX_PACKAGES=(
    cmake ninja-build g++ pkg-config ccache clang-format
    libgtest-dev libgmock-dev libbenchmark-dev
    libicu-dev zlib1g-dev libjpeg-dev libpng-dev
    libcairo2-dev libpango1.0-dev fonts-dejavu-core fonts-wine
    libsqlite3-dev
    libgif-dev giflib-tools icoutils gifsicle
    libgtk-3-dev xvfb xdotool xclip x11-utils imagemagick
)
# Programs only the tests run (./test.sh sets KX_WITH_TESTS; ./run.sh does not need them): the zip
# interop test holds the archives against zip, unzip and Python's zipfile; the grid exports are read
# back by a spreadsheet's headless converter, an RTF reader and an XML checker.
if [ "${KX_WITH_TESTS:-0}" = 1 ]; then
    KX_PACKAGES+=(python3 zip unzip libreoffice-calc-nogui unrtf libxml2-utils)
fi
# The sanitizer pass and the fuzz build (scripts/fuzz.sh) are compiled by clang, with its sanitizer
# runtimes and libFuzzer; the normal build never needs them.
if [ "${KX_WITH_CLANG:-0}" = 1 ]; then
    KX_PACKAGES+=(clang libclang-rt-dev)
fi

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
    # Batched compilation and line tables for debug information take a fraction of the CPU time of
    # a file-by-file build with full debug information (see KX_UNITY_BUILD and KX_LINE_TABLES_ONLY);
    # a developer's own build folder may do without them.
    cmake -S "$KX_ROOT" -B "$KX_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKX_UNITY_BUILD=ON \
        -DKX_LINE_TABLES_ONLY=ON \
        ${KX_CMAKE_OPTIONS[@]+"${KX_CMAKE_OPTIONS[@]}"} >/dev/null
    cmake --build "$KX_BUILD" -j "$(nproc)" ${KX_BUILD_TARGETS[@]+--target "${KX_BUILD_TARGETS[@]}"}
}

kx_install_packages
# A caller that only needs the packages (scripts/check-sources-alone.sh) sets KX_NO_BUILD.
if [ "${KX_NO_BUILD:-0}" != 1 ]; then
    kx_build
fi
