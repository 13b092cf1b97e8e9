#!/usr/bin/env bash
# run-dbgrid-hints-e2e.sh DEMO CLOSER ARTIFACTS: the desktop's pointer over a data grid
# (DBGridHintsDemo.cpp): a cut name shows whole in a data hint, the next cut cell shows its own
# name, the hint goes when the pointer leaves the grid, and the grid's context menu opens on a
# right click and closes on Escape.
# Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb or xdotool on this machine).
set -u
DEMO=$1
CLOSER=$2
ART=$3
STEP_LIMIT=${KX_E2E_STEP_LIMIT:-30}
# shellcheck source=tests/e2e/e2e-common.sh
. "$(dirname "$0")/e2e-common.sh"
skip_without Xvfb xdotool
demo_harness
# cell NAME: the "x y" the demo logged for that cell.
cell() { sed -n "s/^cell $1 //p" "$LOG" | head -n1; }

start_xvfb 640x480x24
export G_DEBUG=fatal-criticals G_SLICE=always-malloc

"$DEMO" --log "$LOG" >"$ART/demo.out" 2>&1 &
DEMO_PID=$!
expect_line "ready"
WID=$(wait_window "Kestrix data grid demo") || fail "the demo's window did not appear"
xdo windowfocus --sync "$WID"

# shellcheck disable=SC2046
xdo mousemove --window "$WID" $(cell fits)
sleep 1
grep -q "^hint: [^n]" "$LOG" && fail "a name that fits showed a hint"
# shellcheck disable=SC2046
xdo mousemove --window "$WID" $(cell cut1)
expect_line "hint: Bartholomew Fitzroy"
# The hint lies over the cell it explains: the pointer moving on it keeps it.
xdo mousemove_relative 2 1
sleep 1
grep -qx "hint: none" "$LOG" && fail "the hint went while the pointer moved over it"
# shellcheck disable=SC2046
xdo mousemove --window "$WID" $(cell cut2)
expect_line "hint: Maximilian Ostrowski"
xdo mousemove --window "$WID" 180 220
expect_line "hint: none" 2

# shellcheck disable=SC2046
xdo mousemove --window "$WID" $(cell fits)
xdo click 3
expect_line "menu: open"
xdo key Escape
expect_line "menu: closed"

timeout "$STEP_LIMIT" "$CLOSER" "$WID" || fail "kx_xclose"
expect_exit DEMO_PID "the demo" "$STEP_LIMIT" "after closing"
echo "ok: data hints per cut cell, gone outside the grid; the context menu opens and closes"
exit 0
