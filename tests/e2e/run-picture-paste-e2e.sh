#!/usr/bin/env bash
# run-picture-paste-e2e.sh PROGRAM ARTIFACTS: xclip puts a PNG on the desktop's clipboard as
# image/png; PROGRAM (PicturePaste.cpp) pastes it as a bitmap with the PNG's size and pixels.
# Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb, xclip or ImageMagick on this machine).
set -u
PROGRAM=$1
ART=$2
for Tool in Xvfb xclip convert; do
    if ! command -v "$Tool" >/dev/null 2>&1; then
        echo "SKIP: $Tool is not installed"
        exit 77
    fi
done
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

exec 5>"$ART/display"
Xvfb -displayfd 5 -screen 0 640x480x24 -nolisten tcp >"$ART/xvfb.out" 2>&1 &
XVFB_PID=$!
exec 5>&-
for _ in $(seq 100); do
    [ -s "$ART/display" ] && break
    sleep 0.05
done
[ -s "$ART/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$ART/display")"
export GDK_BACKEND=x11 NO_AT_BRIDGE=1 GTK_A11Y=none GSETTINGS_BACKEND=memory

# 5 x 4 red with a blue pixel at (1, 1).
convert -size 5x4 xc:red -fill blue -draw 'point 1,1' "png24:$ART/picture.png" || fail "convert failed"
timeout 30 xclip -selection clipboard -t image/png -i "$ART/picture.png" -loops 5 &
XCLIP_PID=$!
sleep 0.3
timeout 30 "$PROGRAM" >"$ART/program.out" 2>&1 || fail "the program failed"
Got=$(grep '^pasted' "$ART/program.out")
[ "$Got" = "pasted 5x4 ff0000 0000ff" ] || fail "the pasted picture is '$Got', not 5x4 red with a blue (1, 1)"
echo "ok: image/png from the desktop pastes as a bitmap"
exit 0
