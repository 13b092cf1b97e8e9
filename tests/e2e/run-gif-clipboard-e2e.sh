#!/usr/bin/env bash
# run-gif-clipboard-e2e.sh PROGRAM ARTIFACTS: a GIF picture copied by PROGRAM (GifClipboard.cpp)
# reaches the desktop: xclip reads its first frame as image/png with the frame's size and pixels.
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
PROGRAM_PID=""
cleanup() {
    for Pid in $PROGRAM_PID $XVFB_PID; do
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

"$PROGRAM" >"$ART/program.out" 2>&1 &
PROGRAM_PID=$!
for _ in $(seq $((STEP_LIMIT * 20))); do
    grep -qx copied "$ART/program.out" 2>/dev/null && break
    sleep 0.05
done
grep -qx copied "$ART/program.out" || fail "the program did not copy the picture"

Targets=$(timeout "$STEP_LIMIT" xclip -o -selection clipboard -t TARGETS) || fail "xclip could not read the targets"
grep -qxF "image/png" <<<"$Targets" || fail "the clipboard does not offer image/png: $Targets"
timeout "$STEP_LIMIT" xclip -o -selection clipboard -t image/png >"$ART/frame.png" || fail "xclip could not read image/png"
Size=$(identify -format '%wx%h' "$ART/frame.png" 2>/dev/null)
[ "$Size" = "5x4" ] || fail "the first frame is $Size, not 5x4"
Pixels=$(convert "$ART/frame.png" -depth 8 rgb:- | od -An -tx1 -v | tr -d ' \n')
[ "${Pixels:0:6}" = "ff0000" ] || fail "pixel (0, 0) is ${Pixels:0:6}, not red"
[ "${Pixels:36:6}" = "0000ff" ] || fail "pixel (1, 1) is ${Pixels:36:6}, not blue"
echo "ok: xclip reads the first frame as image/png ($Size)"
exit 0
