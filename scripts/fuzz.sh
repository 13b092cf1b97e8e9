#!/usr/bin/env bash
# Builds one fuzz target (fuzz/targets/<NAME>Target.cpp) with clang, libFuzzer and the address and
# undefined-behaviour sanitizers into build-fuzz/, and runs it for a while:
#   scripts/fuzz.sh Png        ten minutes
#   scripts/fuzz.sh Png 60     an hour
# It reads the committed seeds in fuzz/corpus/NAME and keeps the inputs it finds in
# build-fuzz/corpus/NAME (never committed). A crash, leak, hang or broken invariant stops it and is
# written to build-fuzz/crashes/NAME/; once mended, keep that file (minimised with
# -minimize_crash=1) in fuzz/corpus/NAME, where the normal test run replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
NAME=${1:?usage: scripts/fuzz.sh TARGET [MINUTES]}
MINUTES=${2:-10}
if [ ! -f "fuzz/targets/${NAME}Target.cpp" ]; then
    echo "No such target: fuzz/targets/${NAME}Target.cpp" >&2
    exit 2
fi
KX_WITH_CLANG=1
KX_BUILD="$PWD/build-fuzz"
KX_CMAKE_OPTIONS=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKX_FUZZ=ON -DKX_BUILD_TESTS=OFF
                  -DKX_BUILD_BENCH=OFF)
KX_BUILD_TARGETS=("kx_fuzz_$NAME")
source scripts/setup.sh
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
mkdir -p "build-fuzz/corpus/$NAME" "build-fuzz/crashes/$NAME"
exec "build-fuzz/fuzz/kx_fuzz_$NAME" -max_total_time=$((MINUTES * 60)) -rss_limit_mb=2048 -timeout=25 \
    -artifact_prefix="build-fuzz/crashes/$NAME/" "build-fuzz/corpus/$NAME" "fuzz/corpus/$NAME"
