# shellcheck shell=bash
# e2e-common.sh: shell functions the end-to-end scripts share; sourced, not run.

# expect_exit PIDVAR NAME LIMIT WHEN: waits up to LIMIT seconds for the program whose id is in the
# variable PIDVAR (started by this shell) to end, then checks that it ended with status 0. A program
# that ended is forgotten (PIDVAR emptied) before the check, so the clean-up leaves it alone. NAME and
# WHEN go into the failure message; fail is the calling script's.
expect_exit() {
    local PidVar=$1 Name=$2 Limit=$3 When=$4 Pid Status
    Pid=${!PidVar}
    for _ in $(seq $((Limit * 20))); do
        kill -0 "$Pid" 2>/dev/null || break
        sleep 0.05
    done
    kill -0 "$Pid" 2>/dev/null && fail "$Name did not end $When"
    wait "$Pid"
    Status=$?
    printf -v "$PidVar" '%s' ""
    [ "$Status" -eq 0 ] || fail "$Name ended with status $Status $When"
}

# skip_without TOOL...: ends the script as skipped (status 77) when a tool is not installed.
skip_without() {
    local Tool
    for Tool in "$@"; do
        if ! command -v "$Tool" >/dev/null 2>&1; then
            echo "SKIP: $Tool is not installed"
            exit 77
        fi
    done
}

# start_xvfb SCREEN: starts Xvfb on a free display (its id in XVFB_PID, its log in $ART/xvfb.out)
# and points DISPLAY and GTK at it; fail is the calling script's.
start_xvfb() {
    # -noreset: a server that resets when its last client leaves refuses, now and then, a program
    # connecting at that moment (a program started right after another ended); a desktop's never does.
    exec 5>"$ART/display"
    Xvfb -displayfd 5 -noreset -screen 0 "$1" -nolisten tcp >"$ART/xvfb.out" 2>&1 &
    XVFB_PID=$!
    exec 5>&-
    for _ in $(seq $((${STEP_LIMIT:-30} * 20))); do
        [ -s "$ART/display" ] && break
        sleep 0.05
    done
    [ -s "$ART/display" ] || fail "Xvfb did not start"
    export DISPLAY=":$(head -n1 "$ART/display")"
    export GDK_BACKEND=x11 NO_AT_BRIDGE=1 GTK_A11Y=none GSETTINGS_BACKEND=memory
}

# start_clipboard_manager MANAGER: starts the tests' clipboard manager (XClipboardManager.cpp), its
# log in $ART/manager.log and its id in MANAGER_PID, and waits until it runs; fail is the caller's.
start_clipboard_manager() {
    "$1" "$ART/manager.log" >"$ART/manager.out" 2>&1 &
    MANAGER_PID=$!
    for _ in $(seq $((STEP_LIMIT * 20))); do
        grep -qx ready "$ART/manager.log" 2>/dev/null && return 0
        sleep 0.05
    done
    fail "the clipboard manager did not start: $(cat "$ART/manager.out")"
}

# expect_line LINE [COUNT]: waits until $LOG holds COUNT lines (default 1) that are exactly LINE,
# at most STEP_LIMIT seconds, while the program whose id is DEMO_PID runs; fail is the caller's.
expect_line() {
    local Line=$1 Count=${2:-1} Tries=$((STEP_LIMIT * 20))
    while [ "$Tries" -gt 0 ]; do
        local Found
        Found=$(grep -cxF -- "$Line" "$LOG" 2>/dev/null)
        if [ "${Found:-0}" -ge "$Count" ]; then
            echo "ok: $Line ($SECONDS s)"
            return 0
        fi
        if ! kill -0 "$DEMO_PID" 2>/dev/null; then
            fail "the demo ended while waiting for '$Line'"
        fi
        sleep 0.05
        Tries=$((Tries - 1))
    done
    fail "no '$Line' (x$Count) in the log within ${STEP_LIMIT}s"
}

# wait_window NAME: prints the id of the visible window named NAME once it shows; false when it
# does not within STEP_LIMIT seconds.
wait_window() {
    local Id=""
    for _ in $(seq $((STEP_LIMIT * 20))); do
        Id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1)
        [ -n "$Id" ] && break
        sleep 0.05
    done
    [ -n "$Id" ] && echo "$Id"
}

# wait_clipboard TEXT [XCLIP-OPTION...]: waits until the desktop's clipboard reads as TEXT (a copy
# is made once the program has handled its keys, and another program's owns the clipboard once it
# has started); false, printing what it reads, when it does not within STEP_LIMIT seconds.
wait_clipboard() {
    local Text=$1 Got=""
    shift
    for _ in $(seq $((STEP_LIMIT * 10))); do
        Got=$(timeout "$STEP_LIMIT" xclip -o -selection clipboard "$@" 2>/dev/null)
        [ "$Got" = "$Text" ] && return 0
        sleep 0.1
    done
    echo "$Got"
    return 1
}

# demo_harness: for a script driving one demo on its own Xvfb: the artifacts folder $ART emptied,
# the demo's log at $LOG, the demo ($DEMO_PID) and Xvfb ($XVFB_PID) stopped on exit, a `fail`
# printing the demo's log and output, and `xdo` running an xdotool step that fails the test.
demo_harness() {
    mkdir -p "$ART"
    rm -rf "${ART:?}"/*
    LOG="$ART/demo.log"
    XVFB_PID=""
    DEMO_PID=""
    trap demo_cleanup EXIT
}
demo_cleanup() {
    for Pid in $DEMO_PID $XVFB_PID; do
        kill "$Pid" 2>/dev/null
    done
    wait 2>/dev/null
}
fail() {
    echo "FAIL: $*"
    echo "--- demo log"
    cat "$LOG" 2>/dev/null
    echo "--- demo output"
    cat "$ART/demo.out" 2>/dev/null
    exit 1
}
xdo() { timeout "$STEP_LIMIT" xdotool "$@" || fail "xdotool $*"; }
