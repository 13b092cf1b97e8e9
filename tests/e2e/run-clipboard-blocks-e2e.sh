#!/usr/bin/env bash
# run-clipboard-blocks-e2e.sh DEMO MANAGER CLOSER ARTIFACTS: which of a copy's blocks the program that
# copied is made to render (ClipboardBlocksDemo.cpp, XClipboardManager.cpp). A paste in a second
# program of ours makes only the interchange block; a program that ends owning the copy while a
# clipboard manager runs makes only the text and the interchange block, which the manager keeps.
# Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb or xdotool on this machine).
set -u
DEMO=$1
MANAGER=$2
CLOSER=$3
ART=$4
STEP_LIMIT=${KX_E2E_STEP_LIMIT:-30}
# shellcheck source=tests/e2e/e2e-common.sh
. "$(dirname "$0")/e2e-common.sh"
skip_without Xvfb xdotool
demo_harness
MANAGER_PID=""
trap 'kill $MANAGER_PID 2>/dev/null; demo_cleanup' EXIT
# made: the blocks the owner's log says it made, one line, sorted.
made() { sed -n 's/^made //p' "$LOG" | sort | tr '\n' ';'; }

start_xvfb 640x480x24
export G_DEBUG=fatal-criticals G_SLICE=always-malloc

# A paste: the owner makes the interchange block it reads, and nothing else.
"$DEMO" --own "$LOG" >"$ART/demo.out" 2>&1 &
DEMO_PID=$!
expect_line "ready"
WID=$(wait_window "Kestrix clipboard blocks") || fail "the owner's window did not appear"
"$DEMO" --paste "$ART/paste.log" >"$ART/paste.out" 2>&1 || fail "the paste failed: $(cat "$ART/paste.out")"
[ "$(cat "$ART/paste.log")" = "row: 42" ] || fail "the paste did not take the interchange block: $(cat "$ART/paste.log")"
[ "$(made)" = "KXDBIF;" ] || fail "a paste made the blocks '$(made)', not the interchange block alone"
echo "ok: a paste made the interchange block alone ($SECONDS s)"
timeout "$STEP_LIMIT" "$CLOSER" "$WID" || fail "kx_xclose"
expect_exit DEMO_PID "the owner" "$STEP_LIMIT" "after closing"

# The end with a clipboard manager: it is offered the text and the interchange block only.
start_clipboard_manager "$MANAGER"
LOG="$ART/demo-end.log"
"$DEMO" --own "$LOG" >"$ART/demo.out" 2>&1 &
DEMO_PID=$!
expect_line "ready"
WID=$(wait_window "Kestrix clipboard blocks") || fail "the owner's window did not appear"
timeout "$STEP_LIMIT" "$CLOSER" "$WID" || fail "kx_xclose"
expect_line "ended"
expect_exit DEMO_PID "the owner" "$STEP_LIMIT" "after closing"
[ "$(made)" = "KXDBIF;unicode;" ] || fail "the end made the blocks '$(made)', not the text and the interchange block"
# The text in UTF-8 alone: each other text form would cost the end a conversion of the whole text.
grep -qx "offered UTF8_STRING KXDBIF" "$ART/manager.log" ||
    fail "the manager was not offered the UTF-8 text and the interchange block alone: $(cat "$ART/manager.log")"
grep -q "^stored KXDBIF 20$" "$ART/manager.log" || fail "the manager did not keep the interchange block: $(cat "$ART/manager.log")"
grep -q "^stored UTF8_STRING 1$" "$ART/manager.log" || fail "the manager did not keep the text: $(cat "$ART/manager.log")"
if grep -E "^(stored|refused) (Csv|text/csv|Rich Text Format|text/rtf|application/rtf|XML Spreadsheet|application/xml) " \
    "$ART/manager.log"; then
    fail "the manager was offered blocks no paste reads: $(cat "$ART/manager.log")"
fi
echo "ok: the end left the text and the interchange block with the manager, and made no other block ($SECONDS s)"
exit 0
