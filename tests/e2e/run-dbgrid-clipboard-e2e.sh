#!/usr/bin/env bash
# run-dbgrid-clipboard-e2e.sh DEMO MANAGER CLOSER ARTIFACTS: the data grid's clipboard on the desktop
# (DBGridClipboardDemo.cpp). A rectangle of Cyrillic, Greek and emoji cells (under its columns'
# titles) copied with Ctrl+C is offered under the text targets, its own format names and their MIME
# aliases; the text comes as UTF-8 without terminator (under plain text/plain too), the CSV as UTF-8
# (Greek and emoji included, which the 8-bit "Csv" block lacks), and the interchange, XML and RTF
# blocks as the demo wrote them. Text another program put there (UTF-8, LF, no terminator) pastes
# with Ctrl+V cell for cell. A copy of 100,000 rows, left with a clipboard manager
# (XClipboardManager.cpp) when the demo ends, is found whole at the manager afterwards; so is a copy
# of 1,000 rows from a demo that ends its grid units before its desktop backend.
# Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb, xdotool or xclip on this machine).
set -u
DEMO=$1
MANAGER=$2
CLOSER=$3
ART=$4
STEP_LIMIT=${KX_E2E_STEP_LIMIT:-30}
# shellcheck source=tests/e2e/e2e-common.sh
. "$(dirname "$0")/e2e-common.sh"
skip_without Xvfb xdotool xclip cmp
demo_harness
mkdir -p "$ART/blocks"
MANAGER_PID=""
trap 'kill $MANAGER_PID 2>/dev/null; demo_cleanup' EXIT
# xclip's complaints go to the artifacts, named in the failure message. CLIP_LIMIT: seconds a read
# may take before it counts as hung.
clip() { timeout "${CLIP_LIMIT:-$STEP_LIMIT}" xclip -selection clipboard -o "$@" 2>"$ART/xclip.err"; }
# wait_targets: the clipboard's targets into $ART/targets, asked again until an owner answers with
# the interchange format among them (the last block a copy puts), at most STEP_LIMIT seconds: the
# demo says "copied" before it is back in its main loop, where it answers requests, and on a busy
# machine one xclip may be cut off by its own time limit first.
wait_targets() {
    local Tries=$((STEP_LIMIT * 10))
    while [ "$Tries" -gt 0 ]; do
        clip -t TARGETS >"$ART/targets" && grep -qxF KXDBIF "$ART/targets" && return 0
        sleep 0.1
        Tries=$((Tries - 1))
    done
    fail "xclip could not read the targets within ${STEP_LIMIT}s: $(tr '\n' ' ' <"$ART/xclip.err") (read: $(tr '\n' ' ' <"$ART/targets"))"
}
# start_demo ARG...: the demo with its log at $LOG and the ARGs, up to its window (WID) focused.
start_demo() {
    "$DEMO" --log "$LOG" "$@" >"$ART/demo.out" 2>&1 &
    DEMO_PID=$!
    expect_line "ready"
    WID=$(wait_window "Kestrix data grid clipboard demo") || fail "the demo's window did not appear"
    xdo windowfocus --sync "$WID"
}
# cell ROW COL: the "x y" the demo logged for that data cell.
cell() { sed -n "s/^cell $1 $2 //p" "$LOG" | head -n1; }
# copy_all: the first cell clicked and every row copied. close_demo: the demo's window closed and the
# demo ended, its log saying "exit"; WHEN names the case in a failure.
copy_all() {
    # shellcheck disable=SC2046
    xdo mousemove --window "$WID" $(cell 0 1)
    xdo click 1
    xdo key ctrl+a ctrl+c
    expect_line "copied"
    wait_targets
}
close_demo() {
    timeout "$STEP_LIMIT" "$CLOSER" "$WID" || fail "kx_xclose"
    expect_line "exit"
    expect_exit DEMO_PID "the demo" "$STEP_LIMIT" "$WHEN"
}
# expect_kept DIR: the manager was offered the text in UTF-8 alone besides the interchange block (each
# other text form would cost the end a conversion of the whole text), and serves the text of ROWS
# rows and the interchange block the demo found on its clipboard at the end (--kept DIR).
expect_kept() {
    local Dir=$1
    grep -qx "offered UTF8_STRING KXDBIF" "$ART/manager.log" ||
        fail "$WHEN: the manager was not offered the UTF-8 text and the interchange block alone: $(cat "$ART/manager.log")"
    # The manager takes the clipboard over only once the demo has let it go, after the demo's end.
    local Tries=$((STEP_LIMIT * 20))
    until grep -qx "serving" "$ART/manager.log" || [ "$Tries" -eq 0 ] || ! kill -0 "$MANAGER_PID" 2>/dev/null; do
        sleep 0.05
        Tries=$((Tries - 1))
    done
    grep -qx "serving" "$ART/manager.log" || fail "$WHEN: the manager did not finish: $(cat "$ART/manager.log")"
    [ "$(tail -n1 "$Dir/text.txt")" = "$ROWS	Ёлка $ROWS	зелёная щётка αβγ 😀 $ROWS	Гродно	0" ] ||
        fail "$WHEN: the demo's text does not end with row $ROWS"
    [ "$(tr -cd '\n' <"$Dir/text.txt" | wc -c)" -eq "$ROWS" ] || fail "$WHEN: the demo's text has not $ROWS rows"
    [ "$(head -c 6 "$Dir/KXDBIF.bin")" = KXDBIF ] || fail "$WHEN: the demo's interchange block does not start as one"
    CLIP_LIMIT=$STEP_LIMIT clip -t UTF8_STRING >"$Dir-text.txt" || fail "$WHEN: xclip could not read the manager's text"
    cmp "$Dir-text.txt" "$Dir/text.txt" || fail "$WHEN: the manager's text is not the copy's"
    CLIP_LIMIT=$STEP_LIMIT clip -t KXDBIF >"$Dir-KXDBIF.bin" || fail "$WHEN: xclip could not read the manager's KXDBIF"
    cmp "$Dir-KXDBIF.bin" "$Dir/KXDBIF.bin" || fail "$WHEN: the manager's interchange block is not the copy's"
}

start_xvfb 640x480x24
export G_DEBUG=fatal-criticals G_SLICE=always-malloc

start_demo --blocks "$ART/blocks"

# Name and Note of the first two goods: a rectangle made with Shift and the arrows.
# shellcheck disable=SC2046
xdo mousemove --window "$WID" $(cell 0 1)
xdo click 1
xdo key shift+Right shift+Down
xdo key ctrl+c
expect_line "copied"

wait_targets
for Target in UTF8_STRING Csv text/csv "Rich Text Format" text/rtf KXDBIF "XML Spreadsheet" application/xml; do
    grep -qxF "$Target" "$ART/targets" || fail "the target $Target is not offered: $(tr '\n' ' ' <"$ART/targets")"
done
echo "ok: every format offered ($SECONDS s)"

printf 'Name\tNote\r\nЁлка\tзелёная\r\nщётка\tжёсткая αβγ 😀' >"$ART/expected.txt"
for Target in UTF8_STRING text/plain; do
    clip -t "$Target" >"$ART/utf8.txt" || fail "xclip could not read $Target"
    cmp "$ART/utf8.txt" "$ART/expected.txt" || fail "$Target is not the text in UTF-8 without terminator"
done
printf '"Name";"Note"\r\n"Ёлка";"зелёная"\r\n"щётка";"жёсткая αβγ 😀"' >"$ART/expected.csv"
clip -t text/csv >"$ART/csv.txt" || fail "xclip could not read text/csv"
cmp "$ART/csv.txt" "$ART/expected.csv" || fail "text/csv is not the CSV in UTF-8"
for Format in KXDBIF "XML Spreadsheet" "Rich Text Format"; do
    [ -s "$ART/blocks/$Format.bin" ] || fail "the demo wrote no $Format block"
    clip -t "$Format" >"$ART/read-$Format.bin" || fail "xclip could not read $Format"
    cmp "$ART/read-$Format.bin" "$ART/blocks/$Format.bin" || fail "$Format differs from the block the demo wrote"
done
echo "ok: text, CSV and the three blocks read back as written ($SECONDS s)"

# With the spreadsheet converter on the machine, the RTF and XML read from the desktop open as the
# same cells (the interop test's imports and CSV form).
if command -v soffice >/dev/null 2>&1; then
    mkdir -p "$ART/lo"
    cp "$ART/read-Rich Text Format.bin" "$ART/lo/clip-rtf.rtf"
    cp "$ART/read-XML Spreadsheet.bin" "$ART/lo/clip-xml.xml"
    printf '"Name","Note"\n"Ёлка","зелёная"\n"щётка","жёсткая αβγ 😀"\n' >"$ART/lo/expected.csv"
    for Pair in "clip-rtf.rtf:Rich Text Format (StarCalc)" "clip-xml.xml:MS Excel 2003 XML Orcus"; do
        File=${Pair%%:*}
        soffice --headless "-env:UserInstallation=file://$ART/lo/profile" --infilter="${Pair#*:}" \
            --convert-to "csv:Text - txt - csv (StarCalc):44,34,76,1" --outdir "$ART/lo/out" "$ART/lo/$File" \
            >>"$ART/lo/soffice.out" 2>&1 || fail "the spreadsheet converter could not read $File"
        cmp "$ART/lo/out/${File%.*}.csv" "$ART/lo/expected.csv" || fail "the converter read other cells from $File"
    done
    echo "ok: the RTF and XML from the desktop read back cell for cell by the spreadsheet converter ($SECONDS s)"
fi

# One cell copied next: text/plain is its text, not the rectangle's read before.
# shellcheck disable=SC2046
xdo mousemove --window "$WID" $(cell 0 1)
xdo click 1
xdo key ctrl+c
expect_line "copied" 2
wait_targets
clip -t text/plain >"$ART/one.txt" || fail "xclip could not read text/plain of one cell"
[ "$(cat "$ART/one.txt")" = "Ёлка" ] || fail "text/plain of one cell is '$(cat "$ART/one.txt")'"
echo "ok: text/plain of a second copy is its own text ($SECONDS s)"

# Text of another program: UTF-8, a bare LF, no terminator; pasted on the third good's Name.
printf 'Ёлка\tщётка\nx\ty' | timeout "$STEP_LIMIT" xclip -i -selection clipboard || fail "xclip could not set the clipboard"
wait_clipboard $'Ёлка\tщётка\nx\ty' >/dev/null || fail "xclip did not take the clipboard"
# shellcheck disable=SC2046
xdo mousemove --window "$WID" $(cell 2 1)
xdo click 1
xdo key ctrl+v
# The rows go on past the third good into the fourth: the grid asks first, and OK pastes them.
ASK=$(wait_window "Confirm") || fail "the paste did not ask about the records below"
xdo windowfocus --sync "$ASK"
xdo key Return
expect_line "pasted"
expect_line "row: 3|Ёлка|щётка|3|40"
expect_line "row: 4|x|y|1|5"
expect_line "row: 1|Ёлка|зелёная|1|120"

timeout "$STEP_LIMIT" "$CLOSER" "$WID" || fail "kx_xclose"
expect_exit DEMO_PID "the demo" "$STEP_LIMIT" "after closing"
echo "ok: a rectangle copied in six formats read by another program; its text pasted cell for cell"

# A large copy at the end with a clipboard manager running. Its steps and reads may take a while
# under the sanitizers: their limits only tell a hang. No other program reads the copy from the
# demo: GTK keeps for good a reference to the window of a program it sent a block to in
# increments, which the sanitizer pass reports as a leak once that program has ended (the manager
# outlives the demo).
ROWS=100000
STEP_LIMIT=$((STEP_LIMIT * 5))
WHEN="after closing with the manager running"
start_clipboard_manager "$MANAGER"
mkdir -p "$ART/kept"
LOG="$ART/large.log"
start_demo --rows "$ROWS" --kept "$ART/kept"
copy_all
close_demo
expect_kept "$ART/kept"
echo "ok: a copy of $ROWS rows kept whole by the clipboard manager; the end took $(sed -n 's/^exit cpu //p' "$LOG") s of the demo's CPU ($SECONDS s)"

# The grid units ended before the desktop backend: the clipboard unit's end makes the text and the
# interchange block of the copy still waiting, and the manager keeps them at the backend's end.
ROWS=1000
WHEN="with the grid units ended first"
mkdir -p "$ART/kept-units-first"
LOG="$ART/units-first.log"
start_demo --rows "$ROWS" --kept "$ART/kept-units-first" --units-first
copy_all
# The manager of the large copy ends on losing the clipboard to this copy; another keeps this one.
kill "$MANAGER_PID" 2>/dev/null
wait "$MANAGER_PID" 2>/dev/null
mv "$ART/manager.log" "$ART/manager-large.log"
start_clipboard_manager "$MANAGER"
close_demo
expect_kept "$ART/kept-units-first"
echo "ok: a copy of $ROWS rows kept whole by the clipboard manager with the grid units ended first ($SECONDS s)"
exit 0
