#!/usr/bin/env bash
# run-sh-scratch-test.sh ROOT: ./run.sh's scratch copy of the sample, run.sh taken from ROOT into a
# tree of its own whose set-up does nothing and whose editor is a stand-in that saves or not.
# Without a save the scratch folder is gone once the editor ends (its exit status passed on); after
# a save it stays and run.sh names the file.
set -u
ROOT=$1
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kx_run_sh.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

mkdir -p "$WORK/tree/scripts" "$WORK/tree/examples" "$WORK/tree/build/app" "$WORK/tmp"
cp "$ROOT/run.sh" "$WORK/tree/run.sh"
echo ':' >"$WORK/tree/scripts/setup.sh"
printf '[TEL 1]\r\nNUMBER=+7\r\n' >"$WORK/tree/examples/SMS.INI"
cat >"$WORK/tree/build/app/kestrix" <<'STANDIN'
#!/usr/bin/env bash
[ -f SMS.INI ] || exit 9
if [ -n "${KX_STANDIN_SAVE:-}" ]; then
    printf '[TEL 1]\r\nNUMBER=+8\r\n' >SMS.INI
fi
exit "${KX_STANDIN_STATUS:-0}"
STANDIN
chmod +x "$WORK/tree/run.sh" "$WORK/tree/build/app/kestrix"

# closed without a save: nothing is left behind
OUT=$(TMPDIR="$WORK/tmp" "$WORK/tree/run.sh" 2>&1) || fail "run.sh failed: $OUT"
[ -z "$(ls -A "$WORK/tmp")" ] || fail "the scratch folder was left: $(ls "$WORK/tmp")"
echo "ok: no save, no scratch folder left"

# the editor's failure is run.sh's, and the copy still goes
TMPDIR="$WORK/tmp" KX_STANDIN_STATUS=3 "$WORK/tree/run.sh" >/dev/null 2>&1
STATUS=$?
[ "$STATUS" = 3 ] || fail "run.sh ended with $STATUS, not the editor's 3"
[ -z "$(ls -A "$WORK/tmp")" ] || fail "the scratch folder was left after a failure"
echo "ok: the editor's exit status is passed on"

# saved into: the folder stays and its file is named
OUT=$(TMPDIR="$WORK/tmp" KX_STANDIN_SAVE=1 "$WORK/tree/run.sh" 2>&1) || fail "run.sh failed: $OUT"
SAVED=$(ls -d "$WORK/tmp"/kestrix.* 2>/dev/null)
[ -n "$SAVED" ] && [ -f "$SAVED/SMS.INI" ] || fail "the saved copy was removed"
grep -qF "$SAVED/SMS.INI" <<<"$OUT" || fail "run.sh did not say where the saved file is: $OUT"
echo "ok: a saved copy stays and is named"
echo "PASS"
