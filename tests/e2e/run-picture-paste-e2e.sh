#!/usr/bin/env bash
# run-picture-paste-e2e.sh PROGRAM ARTIFACTS: xclip puts a PNG on the desktop's clipboard as
# image/png; PROGRAM (PicturePaste.cpp) pastes it as a bitmap with the PNG's size and pixels.
# Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb, xclip or ImageMagick on this machine).
set -u
PROGRAM=$1
ART=$2
STEP_LIMIT=${KX_E2E_STEP_LIMIT:-30}
# shellcheck source=tests/e2e/e2e-common.sh
. "$(dirname "$0")/e2e-common.sh"
skip_without Xvfb xclip convert
mkdir -p "$ART"
rm -f "$ART"/*
XVFB_PID=""
XCLIP_PID=""
cleanup() {
    for Pid in $XCLIP_PID $XVFB_PID; do
        kill "$Pid" 2>/dev/null
    done
    wait 2>/dev/null
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    cat "$ART/program.out" 2>/dev/null
    exit 1
}

start_xvfb 640x480x24

# 5 x 4 red with a blue pixel at (1, 1).
convert -size 5x4 xc:red -fill blue -draw 'point 1,1' "png24:$ART/picture.png" || fail "convert failed"
xclip -selection clipboard -t image/png -i "$ART/picture.png" -quiet &
XCLIP_PID=$!
for _ in $(seq $((STEP_LIMIT * 10))); do
    timeout "$STEP_LIMIT" xclip -o -selection clipboard -t TARGETS 2>/dev/null | grep -qxF image/png && break
    sleep 0.1
done
"$PROGRAM" >"$ART/program.out" 2>&1 || fail "the program failed"
Got=$(grep '^pasted' "$ART/program.out")
[ "$Got" = "pasted 5x4 ff0000 0000ff" ] || fail "the pasted picture is '$Got', not 5x4 red with a blue (1, 1)"
echo "ok: image/png from the desktop pastes as a bitmap"
exit 0
