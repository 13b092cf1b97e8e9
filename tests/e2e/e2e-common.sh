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
