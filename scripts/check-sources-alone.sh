#!/usr/bin/env bash
# Checks that every source of the libraries, the editor, the fuzz targets and the tests (their
# shared helpers in tests/support included) compiles on its own, as a build without batched
# compilation, an editor's code model or a syntax checker compiles it: each header and each source
# must include or declare what it uses. The unity build of ./build and ./test.sh hides a missing
# include when a batch's earlier file brings it in.
#   scripts/check-sources-alone.sh        with as many jobs as cores
#   scripts/check-sources-alone.sh 2      with two
# Configures build-alone/ (compile commands only, nothing is built) and runs clang's syntax check
# on each source; exits non-zero, naming the sources, when one fails.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${1:-$(nproc)}
KX_WITH_CLANG=1
KX_NO_BUILD=1
source scripts/setup.sh
cmake -S . -B build-alone -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKX_UNITY_BUILD=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKX_BUILD_TESTS=ON -DKX_BUILD_BENCH=OFF \
    -DKX_BUILD_GALLERY=OFF >/dev/null
python3 - "$PWD" "$JOBS" <<'PY'
import concurrent.futures, json, shlex, subprocess, sys

root, jobs = sys.argv[1], int(sys.argv[2])
# A shared test helper is built into many test programs: each file is checked once.
entries, seen = [], set()
for e in json.load(open(f"{root}/build-alone/compile_commands.json")):
    if e["file"].startswith(root + "/") and not e["file"].startswith(f"{root}/build-alone/") and e["file"] not in seen:
        seen.add(e["file"])
        entries.append(e)

def check(entry):
    words, skip = [], False
    for word in shlex.split(entry["command"]):
        if skip:
            skip = False
        elif word == "-o":
            skip = True
        elif word != "-c":
            words.append(word)
    done = subprocess.run(words[:1] + ["-fsyntax-only"] + words[1:], cwd=entry["directory"],
                          capture_output=True, text=True)
    return entry["file"], done.returncode, done.stderr

failed = 0
with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
    for name, code, errors in pool.map(check, entries):
        if code != 0:
            failed += 1
            print(f"{name[len(root) + 1:]}:\n{errors}", flush=True)
print(f"{len(entries) - failed} passed, {failed} failed")
sys.exit(1 if failed else 0)
PY
