#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
if [ ! -x build/app/kestrix ]; then
    echo "Everything is built; the editor itself is not there yet."
    exit 0
fi
exec build/app/kestrix "$@"
