#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Exits non-zero on any failure.
#   ./test.sh              into ./build, after checking that every C++ source is formatted
#   ./test.sh --sanitize   into ./build-sanitize, compiled by clang with the address and
#                          undefined-behaviour sanitizers (leaks included); every test, the
#                          end-to-end tests too, but the export check that hands files to
#                          outside programs; the random walks and long tables in part
set -euo pipefail
cd "$(dirname "$0")"
KX_CTEST_SKIP=() # tests left to the normal pass
if [ "${1:-}" = --sanitize ]; then
    KX_BUILD="$PWD/build-sanitize"
    KX_WITH_CLANG=1
    KX_CMAKE_OPTIONS=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKX_SANITIZE=ON
                      -DKX_BUILD_BENCH=OFF -DKX_BUILD_GALLERY=OFF)
    # intercept_tls_get_addr=0: this clang's runtime takes a thread-local block of a loaded library
    # that lies 16 bytes past a page boundary for an old C library's block and reads its bounds from
    # the allocator's own header before it, so the leak check at exit now and then scans a wild range
    # and dies ("Tracer caught signal 11"). Such blocks are heap blocks the C library reaches from
    # each thread's descriptor, so the leak check still sees what they point to.
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0:intercept_tls_get_addr=0
    export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    # The sanitized programs run a few times slower; give each end-to-end step more time.
    export KX_E2E_STEP_LIMIT=60
    # The sanitizers look for memory faults, which a sample of the long number-text tables shows as
    # well as all of them; the normal pass reads them whole (tests/support/NumberTextCases.cpp).
    export KX_TABLE_SAMPLE=12
    # Likewise the random walks run a fixed third of their default seeds and steps; a seed named in
    # KX_PROPERTY_SEED runs whole (tests/support/PropertySeeds.h).
    export KX_SANITIZER_PASS=1
    # The export check hands files to outside programs (a spreadsheet converter, an RTF reader, an XML
    # checker) and spends its time there; the export and import code runs sanitized in the grid
    # services tests, and the check itself in the normal pass.
    KX_CTEST_SKIP=(-E '^kx_gridservices_interop$')
elif [ $# -gt 0 ]; then
    echo "usage: ./test.sh [--sanitize]" >&2
    exit 2
fi
KX_WITH_TESTS=1
source scripts/setup.sh
if [ "${1:-}" != --sanitize ]; then
    # A source clang-format would change fails the run, as a failing test does.
    cmake --build "$KX_BUILD" --target format-check
fi
ctest --test-dir "$KX_BUILD" --output-on-failure -j "$(nproc)" "${KX_CTEST_SKIP[@]}"
