#!/usr/bin/env bash
# run-kestrix-e2e.sh KESTRIX CLOSER ARTIFACTS: the editor end to end on the desktop backend.
# Runs the real program under a private Xvfb in a folder holding an sms.ini, checks that it loaded
# no GL library and carries its icon, types into the power-up notice, saves with the save button and
# checks the saved file; then, on the message page, adds a message and drops it again before ticking
# a recipient, pastes a copied symbol into a template cell, types into the empty command grid, saves
# and compares the file byte for byte; then rests the pointer on the message's template for its data
# hint, adds a week timer whose hour the up-down button raises
# twice and checks its saved time, and copies a telephone number with Ctrl+C onto the desktop's
# clipboard, and finds another with the find dialog Ctrl+F opens; adds a telephone by Добавить and a
# click into its number cell, types the number and a remark and saves them, and rests the pointer on
# that remark at the screen's right edge for a data hint that stays on the screen; then changes the
# text again, asks the window to close and checks that the close prompt appears and that its default
# answer (Yes) saves and ends the program.
# Then a file the editor refuses to read is not replaced by a save without the operator's word, and
# the window narrowed below its smallest width keeps that width and is laid out for it. Last,
# a file with a section the device does not know and one the editor does not know loads with one
# warning and shows the first one's row, and a save asks first and, answered Yes, leaves both out. Then a telephone renumbered in its grid and
# saved takes its place in every list under its new number.
# Every wait has a limit; a failure leaves a screenshot and the program's output in ARTIFACTS.
# Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb, xdotool or xclip on this machine).
set -u
# shellcheck source=tests/e2e/e2e-common.sh
. "$(dirname "$0")/e2e-common.sh"

KESTRIX=$1
CLOSER=$2
ART=$3
DATA=$(cd "$(dirname "$0")" && pwd)/data
STEP_LIMIT=${KX_E2E_STEP_LIMIT:-30} # seconds one step may take

for Tool in Xvfb xdotool xclip; do
    if ! command -v "$Tool" >/dev/null 2>&1; then
        echo "SKIP: $Tool is not installed"
        exit 77
    fi
done

mkdir -p "$ART"
rm -rf "${ART:?}"/*
XVFB_PID=""
APP_PID=""

cleanup() {
    for Pid in $APP_PID $XVFB_PID; do
        kill "$Pid" 2>/dev/null
    done
    wait 2>/dev/null
}
trap cleanup EXIT

snapshot() {
    if command -v import >/dev/null 2>&1; then
        timeout "$STEP_LIMIT" import -window root "$ART/$1.png" 2>/dev/null
    fi
}

fail() {
    echo "FAIL: $*"
    snapshot failure && echo "screenshot: $ART/failure.png"
    echo "--- program output"
    cat "$ART/kestrix.out" 2>/dev/null
    echo "--- device file"
    cat "$ART/files/sms.ini" 2>/dev/null
    exit 1
}

xdo() { timeout "$STEP_LIMIT" xdotool "$@" || fail "xdotool $*"; }

# Waits for a visible window whose name matches; prints its id.
find_window() {
    local Name=$1 Tries=$((STEP_LIMIT * 20)) Id=""
    while [ "$Tries" -gt 0 ]; do
        Id=$(xdotool search --onlyvisible --name "$Name" 2>/dev/null | head -n1)
        if [ -n "$Id" ]; then
            echo "$Id"
            return 0
        fi
        sleep 0.05
        Tries=$((Tries - 1))
    done
    return 1
}

# Waits until the device file is byte for byte the file EXPECTED.
expect_file_equals() {
    local Expected=$1 Tries=$((STEP_LIMIT * 20))
    while [ "$Tries" -gt 0 ]; do
        if cmp -s "$Expected" "$ART/files/sms.ini"; then
            echo "ok: the device file is $(basename "$Expected") ($SECONDS s)"
            return 0
        fi
        sleep 0.05
        Tries=$((Tries - 1))
    done
    cmp "$Expected" "$ART/files/sms.ini"
    fail "the device file is not $(basename "$Expected") within ${STEP_LIMIT}s"
}

# Waits until the device file holds LINE exactly.
expect_file_line() {
    local Line=$1 Tries=$((STEP_LIMIT * 20))
    while [ "$Tries" -gt 0 ]; do
        if tr -d '\r' <"$ART/files/sms.ini" | grep -qxF -- "$Line"; then
            echo "ok: file has '$Line' ($SECONDS s)"
            return 0
        fi
        sleep 0.05
        Tries=$((Tries - 1))
    done
    fail "the device file has no line '$Line' within ${STEP_LIMIT}s"
}

# the file written anew may repeat lines of the old one, so its lines prove nothing until it has changed
expect_file_changed_from() {
    local Old=$1 Tries=$((STEP_LIMIT * 20))
    while [ "$Tries" -gt 0 ]; do
        cmp -s "$Old" "$ART/files/sms.ini" || return 0
        sleep 0.05
        Tries=$((Tries - 1))
    done
    fail "the device file was not written within ${STEP_LIMIT}s"
}

# --- a private X server
start_xvfb 1280x800x24
export GTK_IM_MODULE=gtk-im-context-simple
# A GTK or GLib critical (a widget used after it was freed, say) ends the program instead of
# scrolling past; GLib's own allocator is bypassed so the address sanitizer sees every free.
export G_DEBUG=fatal-criticals G_SLICE=always-malloc
export XDG_CONFIG_HOME="$ART/config"

# --- the device file, UTF-8 with its mark, and the program started in its folder
mkdir -p "$ART/files" "$ART/config"
printf '\xEF\xBB\xBF[TEL 1]\r\nNUMBER=+79001234567\r\n[TEL 2]\r\nNUMBER=+79007654321\r\n[POWERUP]\r\nPATTERN=Start\r\nTELIDS=1\r\n[MESSAGE M01]\r\nPATTERN=Hello\r\nTELIDS=1,2\r\n' >"$ART/files/sms.ini"
(cd "$ART/files" && exec "$KESTRIX") >"$ART/kestrix.out" 2>&1 &
APP_PID=$!
WID=$(find_window "Редактор файла") || fail "the editor's window did not appear"
echo "ok: window $WID ($SECONDS s)"
# The editor paints with Cairo only: GTK must not have loaded the system's GL libraries.
if grep -qE '/lib(GL|GLX|EGL)[_.]' "/proc/$APP_PID/maps"; then
    fail "the editor loaded GL libraries: $(grep -oE 'lib(GL|GLX|EGL)[^ ]*' "/proc/$APP_PID/maps" | sort -u | tr '\n' ' ')"
fi
echo "ok: no GL libraries loaded"
# the window carries the editor's own 32 by 32 icon
timeout "$STEP_LIMIT" xprop -id "$WID" _NET_WM_ICON 2>/dev/null | grep -q "Icon (32 x 32)" ||
    fail "the window has no 32 by 32 icon"
echo "ok: the window's icon"
xdo windowfocus --sync "$WID"
sleep 0.3
at() { xdo mousemove --window "$WID" "$1" "$2"; }

# --- the miscellaneous page, then the power-up notice text
at 132 89
xdo click 1
sleep 0.3
snapshot common-page
at 300 225
xdo click 1
xdo key --clearmodifiers End
xdo type --delay 30 " E2E"
sleep 0.2

# --- the save button writes the file in the encoding it was read in
at 440 15
xdo click 1
expect_file_line "PATTERN=Start E2E"
expect_file_line "[TEL 1]"
expect_file_line "TELIDS=1"
head -c 3 "$ART/files/sms.ini" | od -An -tx1 | grep -q "ef bb bf" || fail "the saved file lost its UTF-8 mark"
echo "ok: saved in UTF-8 with its mark"

# --- the message page: a message added and dropped again; the recipients then show the ticks of
# the message the cursor lands on, so unticking telephone 1 leaves that message's list "2"
at 192 90
xdo click 1
sleep 0.3
at 53 118
xdo click 1
sleep 0.2
at 153 118
xdo click 1
sleep 0.2
at 749 177
xdo click 1
sleep 0.2

# --- a copied symbol pasted into the template cell at once, with no character typed first
at 922 55
xdo click 1
at 244 177
xdo click 1
xdo key --clearmodifiers F2 End ctrl+v
sleep 0.2

# --- the empty command grid takes no typing: rows come only from the page's buttons
at 255 90
xdo click 1
sleep 0.3
at 384 371
xdo click 1
xdo key --clearmodifiers Right 5 Return
sleep 0.2
snapshot commands-typed

at 442 15
xdo click 1
expect_file_equals "$DATA/kestrix-edited.ini"
snapshot edited-saved

# --- a data hint: the pointer resting on the message's template shows its counter in a window of
# its own, and leaving the grid hides it
at 192 90
xdo click 1
sleep 0.3
at 300 171
HINT=$(find_window "6 characters, 1 SMS") || fail "no data hint over the message's template"
echo "ok: the template's data hint ($SECONDS s)"
snapshot data-hint
at 600 15
Tries=$((STEP_LIMIT * 20))
while xdotool search --onlyvisible --name "6 characters, 1 SMS" >/dev/null 2>&1; do
    Tries=$((Tries - 1))
    [ "$Tries" -gt 0 ] || fail "the data hint stayed after the pointer left the grid"
    sleep 0.05
done
echo "ok: the data hint went with the pointer"

# --- the week timers: a timer added, its hour raised twice by the up-down button, then saved
at 324 89
xdo click 1
sleep 0.3
at 53 118
xdo click 1
sleep 0.3
at 82 156
xdo click 1
sleep 0.6
xdo click 1 # the current cell's editor opens, with its up-down button
sleep 0.6
for _ in 1 2; do
    at 94 151
    xdo click 1
    sleep 0.6
done
snapshot timer-stepped
at 442 15
xdo click 1
expect_file_line "TIME=02:00"

# --- Ctrl+C on a telephone's number puts the cell's text on the desktop's clipboard
at 40 89
xdo click 1
sleep 0.3
at 118 156
xdo click 1
sleep 0.3
xdo key --clearmodifiers ctrl+c
COPIED=$(wait_clipboard "+79001234567") || fail "Ctrl+C on the number cell copied '$COPIED'"
COPIED=$(timeout "$STEP_LIMIT" xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null)
[ "$COPIED" = "+79001234567" ] || fail "UTF8_STRING of the copied cell is '$COPIED'"
timeout "$STEP_LIMIT" xclip -o -selection clipboard -t TARGETS 2>/dev/null | grep -qx KXDBIF ||
    fail "the grid's copy does not offer KXDBIF"
echo "ok: Ctrl+C copied the cell's text, with the grids' interchange format"
snapshot cell-copied

# --- Ctrl+F in the telephone grid opens the find dialog modally; the number's part typed and Enter
# find the second telephone in the current column; Escape closes the dialog
xdo key --clearmodifiers ctrl+f
FIND_WID=$(wait_window "Поиск") || fail "Ctrl+F opened no find dialog"
snapshot find-dialog
xdo type --clearmodifiers "7654"
xdo key --clearmodifiers Return
sleep 0.3
xdo key --clearmodifiers Escape
sleep 0.3
xdotool search --onlyvisible --name "^Поиск$" 2>/dev/null | grep -qx "$FIND_WID" && fail "Escape left the find dialog open"
xdo key --clearmodifiers ctrl+c
COPIED=$(wait_clipboard "+79007654321") || fail "the find dialog left the grid on '$COPIED'"
echo "ok: Ctrl+F found the second telephone"

# --- a telephone added by Добавить: a click into its Номер cell starts the number without posting the
# row (which the number rule would refuse), Tab goes on to the remark, and the save writes both
at 53 118
xdo click 1
sleep 0.3
snapshot tel-added
at 118 186
xdo click 1
sleep 0.2
xdo type --delay 30 "+79005550011"
xdo key --clearmodifiers Tab
xdo type --delay 30 "Duty engineer on site, call at any hour of the day or night"
sleep 0.2
snapshot tel-typed
at 442 15
xdo click 1
expect_file_line "[TEL 3]"
expect_file_line "NUMBER=+79005550011"
expect_file_line "; Duty engineer on site, call at any hour of the day or night"

# --- its remark, cut in the message page's recipients grid at the screen's right edge, shows whole
# in a data hint that stays on the screen
at 192 90
xdo click 1
sleep 0.3
at 960 203
HINT=$(find_window "Duty engineer on site") || fail "no data hint over the recipient's remark"
HINT_GEOMETRY=$(xwininfo -id "$HINT" | awk '/Absolute upper-left X:/ {X=$4} /Width:/ {W=$2} END {print X, X + W}')
read -r HINT_LEFT HINT_RIGHT <<<"$HINT_GEOMETRY"
[ "$HINT_LEFT" -ge 0 ] && [ "$HINT_RIGHT" -le 1280 ] || fail "the remark's hint runs off the screen: $HINT_GEOMETRY"
echo "ok: the remark's data hint stays on the screen ($HINT_GEOMETRY, $SECONDS s)"
snapshot remark-hint
at 600 15
sleep 0.3

# --- back to the miscellaneous page for the close prompt
at 132 89
xdo click 1
sleep 0.3

# --- a change, then closing: the prompt asks; its default answer saves and the program ends
at 300 225
xdo click 1
xdo key --clearmodifiers End
xdo type --delay 30 "!"
sleep 0.2
timeout "$STEP_LIMIT" "$CLOSER" "$WID" || fail "kx_xclose"
BOX=$(find_window "Внимание") || fail "the close prompt did not appear"
echo "ok: close prompt ($SECONDS s)"
snapshot close-prompt
xdo windowfocus --sync "$BOX"
xdo key --clearmodifiers Return
expect_file_line "PATTERN=Start E2E!"
expect_exit APP_PID "the editor" "$STEP_LIMIT" "after the prompt"

# --- a file the editor refuses (8-bit text that is not UTF-8): the error names it, and a save over
# it asks first; the default answer (No) keeps the file as it was
printf '[TEL 1]\r\nNUMBER=+7900\r\n[POWERUP]\r\nPATTERN=\xD1\xF2\xE0\xF0\xF2\r\n' >"$ART/files/sms.ini"
cp "$ART/files/sms.ini" "$ART/refused.ini"
(cd "$ART/files" && exec "$KESTRIX") >>"$ART/kestrix.out" 2>&1 &
APP_PID=$!
BOX=$(find_window "SMS.INI file editor") || fail "the error box of the refused file did not appear"
echo "ok: the refused file's error box ($SECONDS s)"
snapshot refused-box
xdo windowfocus --sync "$BOX"
xdo key --clearmodifiers Return
WID=$(find_window "Редактор файла") || fail "the editor's window did not appear after the refusal"
xdo windowfocus --sync "$WID"
sleep 0.3
at 442 15
xdo click 1
BOX=$(find_window "Внимание") || fail "saving over the refused file did not ask"
echo "ok: the save asks before replacing the refused file ($SECONDS s)"
snapshot replace-prompt
xdo windowfocus --sync "$BOX"
xdo key --clearmodifiers Return
sleep 0.5
cmp "$ART/refused.ini" "$ART/files/sms.ini" || fail "the refused file was replaced"
echo "ok: the refused file is kept byte for byte"

# --- narrowed in steps below its smallest width with no window manager to hold the limit: the window
# keeps its smallest width (wider than the 715 asked, for the hint text and "Скопировать символ:") and
# is laid out for it, the About button's blue glyph near its right edge
for Width in 950 900 850 800 750 715; do
    xdo windowsize "$WID" "$Width" 500
done
# The editor puts its smallest width back and lays the window out anew when it next runs.
Tries=$((STEP_LIMIT * 5))
while :; do
    WIDTH=$(xwininfo -id "$WID" | awk '/Width:/ {print $2}')
    if [ "$WIDTH" -gt 715 ]; then
        command -v import >/dev/null 2>&1 && command -v convert >/dev/null 2>&1 || break
        timeout "$STEP_LIMIT" import -window "$WID" "$ART/narrowed.png" 2>/dev/null || fail "no image of the narrowed window"
        convert "$ART/narrowed.png" -crop "110x1+$((WIDTH - 114))+15" txt:- | grep -qi "#286EC8" && break
    fi
    Tries=$((Tries - 1))
    [ "$Tries" -gt 0 ] || break
    sleep 0.2
done
[ "$WIDTH" -gt 715 ] || fail "the window was narrowed to $WIDTH, below its smallest width"
[ "$Tries" -gt 0 ] || fail "the narrowed window is not laid out for its width $WIDTH: no About glyph at its right edge"
echo "ok: narrowed, the window keeps its smallest width $WIDTH and is laid out for it ($SECONDS s)"
timeout "$STEP_LIMIT" "$CLOSER" "$WID" || fail "kx_xclose"
expect_exit APP_PID "the editor" "$STEP_LIMIT" "after the refused file"

# --- a file with one section the device does not know (message 51) and one the editor does not know
# ([FOO], then a comment): it loads whole with one warning, the message's row is shown, and a save
# asks first; No keeps the file, Yes writes it without those sections
printf '\xEF\xBB\xBF[TEL 1]\r\nNUMBER=+79001234567\r\n[MESSAGE M01]\r\nPATTERN=Hello\r\nTELIDS=1\r\n[MESSAGE M51]\r\nPATTERN=Stray\r\nTELIDS=1\r\n[FOO]\r\nBAR=1\r\n; tail\r\n' >"$ART/files/sms.ini"
cp "$ART/files/sms.ini" "$ART/unknown.ini"
(cd "$ART/files" && exec "$KESTRIX") >>"$ART/kestrix.out" 2>&1 &
APP_PID=$!
BOX=$(find_window "Внимание") || fail "the warning of the unknown section did not appear"
echo "ok: the unknown section's warning ($SECONDS s)"
snapshot unknown-warning
xdo windowfocus --sync "$BOX"
xdo key --clearmodifiers Return
WID=$(find_window "Редактор файла") || fail "the editor's window did not appear after the warning"
xdo windowfocus --sync "$WID"
sleep 0.3
at 192 90
xdo click 1
sleep 0.3
# the second row's template, copied out of its cell editor
at 244 194
xdo click 1
sleep 0.2
xdo key --clearmodifiers F2 ctrl+a ctrl+c
SHOWN=$(wait_clipboard "Stray") || fail "the unknown message's row is not shown (its template cell holds '$SHOWN')"
echo "ok: the unknown message's row is shown"
xdo key --clearmodifiers Escape
at 442 15
xdo click 1
BOX=$(find_window "Внимание") || fail "saving over the file with an unknown section did not ask"
echo "ok: the save asks ($SECONDS s)"
xdo windowfocus --sync "$BOX"
xdo key --clearmodifiers Return
sleep 0.5
cmp "$ART/unknown.ini" "$ART/files/sms.ini" || fail "No replaced the file"
at 442 15
xdo click 1
BOX=$(find_window "Внимание") || fail "the second save did not ask"
xdo windowfocus --sync "$BOX"
xdo key --clearmodifiers y
expect_file_changed_from "$ART/unknown.ini"
expect_file_line "[MESSAGE M01]"
expect_file_line "PATTERN=Hello"
if grep -q "M51\|Stray\|FOO\|BAR\|tail" "$ART/files/sms.ini"; then
    fail "an unknown section was written"
fi
echo "ok: Yes wrote the file without the unknown sections"
timeout "$STEP_LIMIT" "$CLOSER" "$WID" || fail "kx_xclose"
expect_exit APP_PID "the editor" "$STEP_LIMIT" "after the unknown section"

# --- telephone 2 renumbered 7 in its grid (double click, the number typed, Return, another row):
# the notice, the message and the command that named 2 name 7 in the saved file
printf '\xEF\xBB\xBF[TEL 1]\r\nNUMBER=+79001234567\r\n[TEL 2]\r\nNUMBER=+79007654321\r\n[POWERUP]\r\nPATTERN=Start\r\nTELIDS=1,2\r\n[MESSAGE M01]\r\nPATTERN=Hello\r\nTELIDS=2\r\n[COMMAND C01]\r\nPATTERN=Go\r\nTELIDS=1,2\r\n' >"$ART/files/sms.ini"
cp "$ART/files/sms.ini" "$ART/renumber.ini"
(cd "$ART/files" && exec "$KESTRIX") >>"$ART/kestrix.out" 2>&1 &
APP_PID=$!
WID=$(find_window "Редактор файла") || fail "the editor's window did not appear for the renumbering"
xdo windowfocus --sync "$WID"
sleep 0.3
at 25 171
xdo click --repeat 2 --delay 80 1
sleep 0.3
xdo key --clearmodifiers ctrl+a
xdo type --delay 30 "7"
xdo key --clearmodifiers Return
at 118 156
xdo click 1
sleep 0.3
snapshot renumbered
at 442 15
xdo click 1
expect_file_changed_from "$ART/renumber.ini"
expect_file_line "[TEL 7]"
expect_file_line "TELIDS=1,7"
expect_file_line "TELIDS=7"
if tr -d '\r' <"$ART/files/sms.ini" | grep -qE '^\[TEL 2\]$|^TELIDS=(.*,)?2(,.*)?$'; then
    fail "a list or a header still names telephone 2"
fi
echo "ok: every list follows the renumbered telephone"
timeout "$STEP_LIMIT" "$CLOSER" "$WID" || fail "kx_xclose"
expect_exit APP_PID "the editor" "$STEP_LIMIT" "after the renumbering"
echo "PASS"
