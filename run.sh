#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor.
#   ./run.sh          starts it on a fresh copy of examples/SMS.INI in a scratch folder, so the
#                     sample stays clean; the folder is removed when the editor ends, unless the
#                     copy was saved into (then its place is printed);
#   ./run.sh FOLDER   starts it in FOLDER (the editor opens the sms.ini it finds there).
set -euo pipefail
cd "$(dirname "$0")"
# Only the editor and what it links: the tests, benchmarks and gallery are ./test.sh's.
KX_BUILD_TARGETS=(kestrix)
source scripts/setup.sh
KESTRIX="$PWD/build/app/kestrix"
if [ $# -ge 1 ]; then
    cd "$1"
    shift
else
    SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/kestrix.XXXXXX")
    SAMPLE="$PWD/examples/SMS.INI"
    cp "$SAMPLE" "$SCRATCH/SMS.INI"
    echo "Editing a copy of the sample in $SCRATCH"
    # The copy goes when the editor ends, unless a save changed it: then it stays, and is named.
    trap 'if cmp -s "$SAMPLE" "$SCRATCH/SMS.INI"; then rm -rf "$SCRATCH"; else echo "The saved file stays: $SCRATCH/SMS.INI"; fi' EXIT
    cd "$SCRATCH"
fi
"$KESTRIX" "$@"
