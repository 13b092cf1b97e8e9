#!/usr/bin/env bash
# run-dbgrid-lookup-e2e.sh DEMO CLOSER ARTIFACTS: the lookup column's drop-down on the desktop
# (DBGridClipboardDemo.cpp): Alt+Down in the City cell opens the pop-up data grid below the cell,
# Down, Down and Enter pick Brest, and leaving the row posts it; in the next row a mouse click on the
# list's first row picks Минск and closes the list; the demo's window keeps the focus throughout
# (the pop-up never takes it).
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
# cell ROW COL: the "x y" the demo logged for that data cell.
cell() { sed -n "s/^cell $1 $2 //p" "$LOG" | head -n1; }
focus_stays() {
    local Focus
    Focus=$(timeout "$STEP_LIMIT" xdotool getwindowfocus) || fail "xdotool getwindowfocus"
    [ "$Focus" = "$WID" ] || fail "the focus went to window $Focus ($1)"
    echo "ok: the demo's window has the focus ($1)"
}
# geometry WINDOW: sets X, Y, WIDTH and HEIGHT.
geometry() { eval "$(timeout "$STEP_LIMIT" xdotool getwindowgeometry --shell "$1")" || fail "no geometry of $1"; }
# wait_popup: sets POPUP to the drop-down's window once it shows.
wait_popup() {
    POPUP=""
    for _ in $(seq $((STEP_LIMIT * 20))); do
        for W in $(xdotool search --onlyvisible --name '^kx_dbgrid_clipboard_demo$' 2>/dev/null); do
            [ "$W" != "$WID" ] && POPUP=$W
        done
        [ -n "$POPUP" ] && return 0
        sleep 0.05
    done
    fail "no drop-down window appeared"
}
# popup_closed WHEN: waits up to STEP_LIMIT seconds for the drop-down to hide; fails if it does not.
popup_closed() {
    for _ in $(seq $((STEP_LIMIT * 20))); do
        if ! xdotool search --onlyvisible --name '^kx_dbgrid_clipboard_demo$' 2>/dev/null | grep -qx "$POPUP"; then
            echo "ok: the list closed $1"
            return 0
        fi
        sleep 0.05
    done
    fail "the list stays open $1"
}

start_xvfb 640x480x24
export G_DEBUG=fatal-criticals G_SLICE=always-malloc

"$DEMO" --log "$LOG" >"$ART/demo.out" 2>&1 &
DEMO_PID=$!
expect_line "ready"
WID=$(wait_window "Kestrix data grid clipboard demo") || fail "the demo's window did not appear"
xdo windowfocus --sync "$WID"

# The City cell of the first good (Минск), its editor and its drop-down.
read -r CellX CellY <<<"$(cell 0 3)"
xdo mousemove --window "$WID" "$CellX" "$CellY"
xdo click 1
xdo key F2
xdo key alt+Down
wait_popup
focus_stays "the list is open"
geometry "$WID"
CellScreenY=$((Y + CellY))
CellScreenX=$((X + CellX))
geometry "$POPUP"
[ "$Y" -gt "$CellScreenY" ] || fail "the list opens at y $Y, not below the cell at y $CellScreenY"
[ "$X" -le "$CellScreenX" ] && [ $((X + WIDTH)) -gt "$CellScreenX" ] || fail "the list at x $X..$((X + WIDTH)) is not under the cell at x $CellScreenX"
echo "ok: the list opened below the cell ($SECONDS s)"

# Its third row (Brest), by the keys the editor passes to the list.
xdo key Down Down Return
popup_closed "after Enter"
focus_stays "after picking"
xdo key Down
expect_line "posted"
expect_line "row: 1|Ёлка|зелёная|3|120"
focus_stays "after leaving the row"

# The next good's city (Гродно), by a click on the list's first row (Минск). The list has three rows
# and no titles; the point is worked out from its own height, as its rows are lower than the grid's
# (a point taken from the grid's rows would miss the list).
xdo key F2
xdo key alt+Down
wait_popup
geometry "$POPUP"
RowX=$((X + WIDTH / 3))
RowY=$((Y + HEIGHT / 6))
xdo mousemove "$RowX" "$RowY"
xdo click 1
popup_closed "after the click on its row"
focus_stays "after the click"
xdo key Down
expect_line "posted" 2
expect_line "row: 2|щётка|жёсткая αβγ 😀|1|15"
focus_stays "after leaving the second row"

timeout "$STEP_LIMIT" "$CLOSER" "$WID" || fail "kx_xclose"
expect_exit DEMO_PID "the demo" "$STEP_LIMIT" "after closing"
echo "ok: the pop-up data grid picked a lookup value without taking the focus"
exit 0
