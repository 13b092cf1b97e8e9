#!/usr/bin/env bash
# run-e2e.sh DEMO CLOSER ARTIFACTS CURSOR: the end-to-end test of the desktop backend (CURSOR
# prints the pointer's image size and hot spot).
# Starts a private Xvfb (no window manager), runs the demo program on it, drives it with xdotool
# and xclip, and checks the demo's log. Every wait has a limit, so a broken step fails in seconds
# instead of hanging; a failure leaves a screenshot, the log and the program's output in ARTIFACTS.
# Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb, xdotool or xclip on this machine).
set -u
# shellcheck source=tests/e2e/e2e-common.sh
. "$(dirname "$0")/e2e-common.sh"

DEMO=$1
CLOSER=$2
ART=$3
CURSOR=$4
STEP_LIMIT=${KX_E2E_STEP_LIMIT:-30} # seconds one expected log line may take

for Tool in Xvfb xdotool xclip; do
    if ! command -v "$Tool" >/dev/null 2>&1; then
        echo "SKIP: $Tool is not installed"
        exit 77
    fi
done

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
    if command -v import >/dev/null 2>&1; then
        timeout "$STEP_LIMIT" import -window root "$ART/failure.png" 2>/dev/null && echo "screenshot: $ART/failure.png"
    fi
    echo "--- demo log"
    cat "$LOG" 2>/dev/null
    echo "--- demo output"
    cat "$ART/demo.out" 2>/dev/null
    exit 1
}

xdo() { timeout "$STEP_LIMIT" xdotool "$@" || fail "xdotool $*"; }

# Keeps a picture of the screen for whoever looks into the artifacts (not compared).
snapshot() {
    if command -v import >/dev/null 2>&1; then
        timeout "$STEP_LIMIT" import -window root "$ART/$1.png" 2>/dev/null
    fi
}

# --- a private X server
start_xvfb 1024x768x24
export GTK_IM_MODULE=gtk-im-context-simple
# A GTK or GLib critical (a widget used after it was freed, say) ends the program instead of
# scrolling past; GLib's own allocator is bypassed so the address sanitizer sees every free.
export G_DEBUG=fatal-criticals G_SLICE=always-malloc

# --- the program
mkdir -p "$ART/files"
printf '[SMS]\n' >"$ART/files/sample.ini"
"$DEMO" --log "$LOG" --dir "$ART/files" >"$ART/demo.out" 2>&1 &
DEMO_PID=$!
expect_line "ready"
expect_line "form: activated"
WID=$(wait_window "Kestrix GTK demo") || fail "the demo's window did not appear"
xdo windowfocus --sync "$WID"

# Moves to a point of the form's client area (the desktop window shows exactly that area).
at() { xdo mousemove --window "$WID" "$1" "$2"; }

# --- typing: Latin, then Cyrillic, arrives in the edit box
at 240 22
xdo click 1
xdo type --delay 30 "Hello"
expect_line "edit: Hello"
xdo type --delay 60 " Привет"
expect_line "edit: Hello Привет"

# --- the button runs its handler
at 55 64
xdo click 1
expect_line "button: clicked"

# --- the program's clipboard reaches the desktop: text and the registered "Csv" format
at 155 64
xdo click 1
expect_line "copied: Hello Привет"
Got=$(timeout "$STEP_LIMIT" xclip -o -selection clipboard) || fail "xclip could not read the clipboard"
[ "$Got" = "Hello Привет" ] || fail "xclip read '$Got'"
echo "ok: xclip reads the text"
Targets=$(timeout "$STEP_LIMIT" xclip -o -selection clipboard -t TARGETS) || fail "xclip could not read the targets"
for Target in Csv text/csv UTF8_STRING; do
    grep -qxF "$Target" <<<"$Targets" || fail "the clipboard does not offer $Target: $Targets"
done
Csv=$(timeout "$STEP_LIMIT" xclip -o -selection clipboard -t text/csv | tr -d '\r') || fail "xclip could not read text/csv"
[ "$Csv" = '"Hello Привет";1' ] || fail "text/csv is '$Csv'"
echo "ok: xclip reads text/csv"

# --- a control showing a picture cursor: the desktop window takes a cursor made from the image
at 155 124
sleep 0.3 # the pointer's cursor is set when the program next waits
xdo click 1
expect_line "cursor: picture"
Pointer=$(timeout "$STEP_LIMIT" "$CURSOR") || fail "kx_xcursor could not read the pointer's image"
[ "$Pointer" = "32x32 hot 15,19" ] || fail "the pointer shows $Pointer, not the 32x32 picture with hot spot 15,19"
echo "ok: the pointer shows the picture ($Pointer)"

# --- a picture of a registered format reaches the desktop under the format's name, byte for byte
at 250 124
xdo click 1
expect_line "picture: copied"
timeout "$STEP_LIMIT" xclip -o -selection clipboard -t "Kestrix Picture" >"$ART/picture.got" ||
    fail "xclip could not read Kestrix Picture"
cmp -s "$ART/files/picture.bin" "$ART/picture.got" ||
    fail "xclip read other bytes than the program put: $(od -An -tx1 "$ART/picture.got" | head -n2)"
echo "ok: xclip reads the picture's $(stat -c %s "$ART/picture.got") bytes"

# --- text another program puts on the clipboard is pasted into the edit box
printf "%s" "Вставка" | xclip -i -selection clipboard -quiet >"$ART/xclip.out" 2>&1 &
XCLIP_PID=$!
wait_clipboard "Вставка" >/dev/null || fail "xclip did not take the clipboard"
at 240 22
xdo click 1
xdo key --clearmodifiers ctrl+v
expect_line "edit: Hello ПриветВставка"

# --- the pop-up menu opens, runs an item and closes; Escape closes it too
at 300 150
xdo click 3
expect_line "menu: popup"
snapshot menu-open
at 320 160
xdo click 1
expect_line "menu: clicked Hello item"
expect_line "menu: returned"
at 300 150
xdo click 3
expect_line "menu: popup" 2
xdo key Escape
expect_line "menu: returned" 2

# --- the open dialog is the desktop's file chooser; the program keeps running under it.
# The chooser leaves the screen before the program goes on: it covers the window, and a click meant
# for the window would go to it.
chooser_gone() {
    [ -z "$(xdotool search --onlyvisible --name "Open a settings file" 2>/dev/null)" ] ||
        fail "the file chooser stayed on the screen after it answered"
}
at 255 64
xdo click 1
Chooser=$(wait_window "Open a settings file") || fail "the file chooser did not appear"
# The chooser fits the 1024x768 screen: it once asked for 1096x822 and stood above the top edge.
sleep 0.3 # the chooser sets its remembered size as it maps
snapshot chooser
eval "$(xdotool getwindowgeometry --shell "$Chooser")"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1024 ] && [ $((Y + HEIGHT)) -le 768 ] ||
    fail "the file chooser runs off the screen: ${WIDTH}x${HEIGHT} at $X,$Y"
xdo windowfocus --sync "$Chooser"
xdo key --clearmodifiers ctrl+l
xdo type --delay 10 "$ART/files/sample.ini"
sleep 0.5 # the entry completes names in the background; Return must come after it settled
xdo key Return
expect_line "open: $ART/files/sample.ini"
chooser_gone
xdo windowfocus --sync "$WID"

# --- Esc and the chooser's close request both cancel it; GTK destroys a window on its delete event,
# and the chooser must still be freed once only (run under the address sanitizer to see it)
at 255 64
xdo click 1
Chooser=$(wait_window "Open a settings file") || fail "the file chooser did not appear again"
xdo windowfocus --sync "$Chooser"
sleep 0.3
xdo key Escape
expect_line "open: cancelled"
chooser_gone
xdo windowfocus --sync "$WID"
at 255 64
xdo click 1
Chooser=$(wait_window "Open a settings file") || fail "the file chooser did not appear a third time"
sleep 0.3
timeout "$STEP_LIMIT" "$CLOSER" "$Chooser" || fail "kx_xclose on the chooser"
expect_line "open: cancelled" 2
chooser_gone
xdo windowfocus --sync "$WID"

# --- a message box's desktop window is exactly its client area: a fixed-size window once came out
# at GTK's 200-pixel fallback height, with an empty band under the buttons
at 350 64
xdo click 1
Box=$(wait_window "Kestrix box") || fail "the message box did not appear"
Want=$(grep -m1 '^box: [0-9]' "$LOG" | cut -d' ' -f2)
sleep 0.3 # the first configure may still be on its way
snapshot message-box
Got=$(timeout "$STEP_LIMIT" xdotool getwindowgeometry "$Box" | sed -n 's/^ *Geometry: //p')
[ -n "$Want" ] && [ "$Got" = "$Want" ] || fail "the message box is $Got on the desktop, its client area $Want"
echo "ok: the message box is $Got"
xdo windowfocus --sync "$Box"
xdo key Return
expect_line "box: closed"
xdo windowfocus --sync "$WID"

# --- a colour-keyed pop-up: its key pixels let the click through to the button below
at 55 164
xdo click 1
expect_line "keyed: shown"
sleep 0.3 # the shape follows the first presentation
snapshot keyed-popup
# The key half shows the form below it, not the key colour.
if [ -s "$ART/keyed-popup.png" ] && command -v convert >/dev/null 2>&1; then
    eval "$(timeout "$STEP_LIMIT" xdotool getwindowgeometry --shell "$WID")"
    Pixel=$(convert "$ART/keyed-popup.png" -format "%[pixel:p{$((X + 30)),$((Y + 45))}]" info: 2>/dev/null)
    case "$Pixel" in
    *magenta* | *fuchsia* | *"255,0,255"*) fail "the key colour shows on the screen ($Pixel)" ;;
    esac
    echo "ok: the key half shows what lies below ($Pixel)"
fi
at 55 64
xdo click 1
expect_line "button: clicked" 2
at 155 64
xdo click 1
expect_line "keyed: clicked 155"

# --- a close request goes through CloseQuery: refused once, then accepted
timeout "$STEP_LIMIT" "$CLOSER" "$WID" || fail "kx_xclose"
expect_line "closequery: refused"
timeout "$STEP_LIMIT" "$CLOSER" "$WID" || fail "kx_xclose"
expect_line "closequery: accepted"
expect_line "exit"
expect_exit DEMO_PID "the demo" "$STEP_LIMIT" "after closing"
echo "PASS"
