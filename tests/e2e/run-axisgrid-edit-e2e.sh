#!/usr/bin/env bash
# run-axisgrid-edit-e2e.sh DEMO CLOSER ARTIFACTS: Cyrillic typed through the desktop backend into
# an axis grid's cell is stored, and text that xclip put on the desktop's clipboard pastes into
# the cell (AxisGridEditDemo.cpp logs what the table holds after F5).
# Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb, xdotool or xclip on this machine).
set -u
DEMO=$1
CLOSER=$2
ART=$3
STEP_LIMIT=${KX_E2E_STEP_LIMIT:-30}
# shellcheck source=tests/e2e/e2e-common.sh
. "$(dirname "$0")/e2e-common.sh"
skip_without Xvfb xdotool xclip
mkdir -p "$ART"
rm -f "$ART"/*
LOG="$ART/demo.log"
XVFB_PID=""
DEMO_PID=""
XCLIP_PID=""
cleanup() {
    for Pid in $XCLIP_PID $DEMO_PID $XVFB_PID; do
        kill "$Pid" 2>/dev/null
    done
    wait 2>/dev/null
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    echo "--- demo log"
    cat "$LOG" 2>/dev/null
    echo "--- demo output"
    cat "$ART/demo.out" 2>/dev/null
    exit 1
}
xdo() { timeout "$STEP_LIMIT" xdotool "$@" || fail "xdotool $*"; }

start_xvfb 640x480x24
export GTK_IM_MODULE=gtk-im-context-simple G_DEBUG=fatal-criticals G_SLICE=always-malloc

"$DEMO" --log "$LOG" >"$ART/demo.out" 2>&1 &
DEMO_PID=$!
expect_line "ready"
WID=$(wait_window "Kestrix axis grid demo") || fail "the demo's window did not appear"
xdo windowfocus --sync "$WID"
expect_line "editor: focused"

# Typing replaces the selected text of the cell.
xdo key ctrl+a
xdo type --delay 60 "Привет"
xdo key F5
expect_line "stored Привет"

# The desktop's clipboard pastes over the selected text.
printf 'Мир' | xclip -selection clipboard -i -quiet &
XCLIP_PID=$!
wait_clipboard "Мир" >/dev/null || fail "xclip did not take the clipboard"
xdo key ctrl+a
xdo key ctrl+v
xdo key F5
expect_line "stored Мир"

timeout "$STEP_LIMIT" "$CLOSER" "$WID" || fail "kx_xclose"
expect_exit DEMO_PID "the demo" "$STEP_LIMIT" "after closing"
echo "ok: typed and pasted text reach the table"
exit 0
