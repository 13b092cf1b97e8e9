#!/usr/bin/env python3
"""Zip archives against other programs: the provider's archives are tested, listed and extracted by
unzip and Python's zipfile; archives made now by zip and zipfile are listed and extracted by the
platform's zip class; hostile archives made here are refused with a clear error, write nothing
outside the target folder and keep the memory small.

Usage: zip-interop.py TOOL (the kx_zip_interop_tool program). Exits 77 (a skip) when zip or unzip is
missing, 1 on the first failure."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

SKIP = 77
LIMIT = 10 << 20
ENV = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def run(args, **kwargs):
    return subprocess.run(args, env=ENV, capture_output=True, **kwargs)


def run_measured(args):
    """Runs the tool's extract; returns its exit code, what it printed, its peak memory in KB (which
    it reports itself: rusage would count the parent's memory from before exec) and the bound that
    memory must stay under."""
    result = subprocess.run(args, env=ENV, capture_output=True)
    peak, bound = 0, 32 * 1024
    for line in result.stderr.decode().splitlines():
        if line.startswith("PEAK_KB "):
            peak = int(line.split()[1])
        if line == "SANITIZED":
            bound = 256 * 1024
    return result.returncode, result.stdout.decode("utf-8", "replace"), peak, bound


def tree(folder):
    """Every file and folder below folder, with the bytes of each file."""
    found = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs:
            found[os.path.relpath(os.path.join(root, name), folder) + "/"] = None
        for name in files:
            path = os.path.join(root, name)
            if os.path.islink(path):
                found[os.path.relpath(path, folder)] = "link"
                continue
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = f.read()
    return found


def files_only(found):
    return {k: v for k, v in found.items() if not k.endswith("/")}


# --- the provider's archives, read by others ---


def provider_archives(tool, work):
    for mode in ("stream", "file"):
        archive = os.path.join(work, "provider-%s.zip" % mode)
        expected = os.path.join(work, "expected-%s" % mode)
        result = run([tool, "provider", archive, expected, mode])
        check(result.returncode == 0, "provider %s: %s" % (mode, result.stdout + result.stderr))
        check(run(["unzip", "-t", archive]).returncode == 0, "unzip -t accepts the %s archive" % mode)
        tested = run([sys.executable, "-m", "zipfile", "-t", archive])
        check(tested.returncode == 0 and b"Done testing" in tested.stdout, "zipfile -t accepts the %s archive" % mode)
        listing = run(["unzip", "-l", archive]).stdout.decode("utf-8")
        want = files_only(tree(expected))
        for name, data in want.items():
            check(any(line.split()[:1] == [str(len(data))] and line.endswith(name)
                      for line in listing.splitlines()),
                  "unzip -l lists %s with %d bytes (%s)" % (name, len(data), mode))
        out = os.path.join(work, "unzipped-%s" % mode)
        check(run(["unzip", "-q", archive, "-d", out]).returncode == 0, "unzip extracts the %s archive" % mode)
        check(files_only(tree(out)) == want, "unzip extracts the %s archive byte-equal" % mode)
        with zipfile.ZipFile(archive) as z:
            check(sorted(z.namelist()) == sorted(want), "zipfile reads the names (%s)" % mode)
            for info in z.infolist():
                check(info.flag_bits & 0x800, "the UTF-8 flag is set on %s" % info.filename)


# --- archives of others, read by the platform's zip class ---


def make_tree(folder):
    os.makedirs(os.path.join(folder, "dir", "sub"))
    samples = {
        "plain.txt": b"plain text\n" * 100,
        "empty.txt": b"",
        "Ёлка и щётка.txt": "кириллица в имени".encode("utf-8"),
        "dir/random.bin": os.urandom(50000),
        "dir/sub/deep.txt": b"deep " * 5000,
    }
    for name, data in samples.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    return samples


def tool_reads(tool, archive, work, samples, what):
    listing = run([tool, "list", archive])
    check(listing.returncode == 0, "%s: listed (%s)" % (what, listing.stdout.decode("utf-8", "replace")))
    names = {}
    for line in listing.stdout.decode("utf-8").splitlines():
        name, size, _, _ = line.split("\t")
        names[name] = int(size)
    for name, data in samples.items():
        check(names.get(name) == len(data), "%s: lists %s with its size" % (what, name))
    out = os.path.join(work, "out-" + what)
    result = run([tool, "extract", archive, out])
    check(result.returncode == 0, "%s: extracted (%s)" % (what, result.stdout.decode("utf-8", "replace")))
    check(files_only(tree(out)) == samples, "%s: extracted byte-equal" % what)


def others_archives(tool, work):
    source = os.path.join(work, "source")
    samples = make_tree(source)
    names = sorted(samples)
    made = {
        "zip-deflated": ["zip", "-q", "-r", "{out}", "."],
        "zip-stored": ["zip", "-q", "-0", "-r", "{out}", "."],
        "zip-descriptors": ["zip", "-q", "-fd", "-r", "{out}", "."],
        "zip-files": ["zip", "-q", "{out}"] + names,
    }
    for what, command in made.items():
        archive = os.path.join(work, what + ".zip")
        result = run([part.replace("{out}", archive) for part in command], cwd=source)
        check(result.returncode == 0, "%s made (%s)" % (what, result.stderr))
        tool_reads(tool, archive, work, samples, what)
    # zip writing to a pipe cannot seek back, so every entry carries a data descriptor.
    archive = os.path.join(work, "zip-pipe.zip")
    with open(archive, "wb") as out:
        zipper = subprocess.Popen(["zip", "-q", "-", *names], cwd=source, env=ENV, stdout=subprocess.PIPE)
        shutil.copyfileobj(zipper.stdout, out)
        check(zipper.wait() == 0, "zip to a pipe")
    with zipfile.ZipFile(archive) as z:
        check(all(info.flag_bits & 8 for info in z.infolist()), "zip to a pipe writes data descriptors")
    tool_reads(tool, archive, work, samples, "zip-pipe")
    for what, method in (("python-deflated", zipfile.ZIP_DEFLATED), ("python-stored", zipfile.ZIP_STORED)):
        archive = os.path.join(work, what + ".zip")
        with zipfile.ZipFile(archive, "w", method) as z:
            for name in names:
                z.write(os.path.join(source, name), name)
        tool_reads(tool, archive, work, samples, what)


# --- hostile archives ---


def raw_archive(entries, overlap=False):
    """An archive written field by field: entries are dicts with name (bytes), data (the stored or
    compressed bytes), size, crc, method, flag, attr, system; overlap points every central entry at
    the first local header."""
    body = b""
    central = b""
    for e in entries:
        offset = 0 if overlap else len(body)
        method, flag = e.get("method", 0), e.get("flag", 0x800)
        data = e["data"]
        local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, flag, method, 0, 0x21, e["crc"], len(data), e["size"],
                            len(e["name"]), 0) + e["name"]
        if not (overlap and body):
            body += local + data
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, (e.get("system", 3) << 8) | 20, 20, flag, method,
                               0, 0x21, e["crc"], len(data), e["size"], len(e["name"]), 0, 0, 0, 0,
                               e.get("attr", 0o100644 << 16), offset) + e["name"]
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(central), len(body), 0)
    return body + central + end


def stored(name, data, **more):
    return dict(name=name, data=data, size=len(data), crc=zlib.crc32(data), **more)


def deflated(name, data, **more):
    c = zlib.compressobj(6, zlib.DEFLATED, -15)
    packed = c.compress(data) + c.flush()
    return dict(name=name, data=packed, size=len(data), crc=zlib.crc32(data), method=8, **more)


def zeros_bomb(gigabytes_mb):
    """Raw deflate of that many MB of zeros, made from one fully flushed MB block repeated."""
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    block = c.compress(bytes(1 << 20)) + c.flush(zlib.Z_FULL_FLUSH)
    return block * gigabytes_mb + b"\x03\x00"


def nest(levels):
    data = bytes(LIMIT // 2)
    name = b"zeros.bin"
    for level in range(levels):
        archive = raw_archive([deflated(name, data)])
        name, data = ("level%d.zip" % level).encode(), archive
    return raw_archive([stored(name, data)]), name.decode()


def hostile_cases(outside):
    good = raw_archive([deflated(b"a.txt", b"some text " * 1000), stored(b"b.txt", b"second")])
    cases = []
    for name in (b"../x", b"/tmp/abs-x", b"a/../../x", b"C:\\x", b"ok\x00.txt"):
        cases.append(("name %r" % name, raw_archive([stored(name, b"escape")]), "refused"))
    link_target = outside.encode()
    cases.append(("symbolic link then a file through it",
                  raw_archive([stored(b"link", link_target, attr=0o120777 << 16),
                               stored(b"link/evil.txt", b"through the link")]), "symbolic link"))
    cases.append(("overlapping entries",
                  raw_archive([stored(b"same", b"x" * 100), stored(b"same", b"x" * 100)], overlap=True), "overlaps"))
    for cut in (10, len(good) // 2, len(good) - 30, len(good) - 1):
        cases.append(("cut at %d" % cut, good[:cut], "end record"))
    flipped = bytearray(good)
    flipped[14] ^= 1
    central = good.rindex(b"PK\x01\x02", 0, good.rindex(b"PK\x01\x02"))
    flipped[central + 16] ^= 1
    cases.append(("crc flip", bytes(flipped), "CRC mismatch"))
    bomb = zeros_bomb(1024)
    cases.append(("1 GB of zeros", raw_archive([dict(name=b"zeros", data=bomb, size=1 << 30, crc=0, method=8)]),
                  "expand"))
    cases.append(("1 GB of zeros declared as 9 MB",
                  raw_archive([dict(name=b"zeros", data=bomb, size=9 << 20, crc=0, method=8)]), "more data"))
    chunk = os.urandom(4 << 20)
    cases.append(("three 4 MB entries past the 10 MB total",
                  raw_archive([stored(b"part%d" % i, chunk) for i in range(3)]), "limit"))
    text = b"lying sizes " * 20000
    low, high = deflated(b"low", text), deflated(b"high", text)
    low["size"] = 1000
    high["size"] = len(text) + 5000
    cases.append(("declared size lies low", raw_archive([low]), "more data"))
    cases.append(("declared size lies high", raw_archive([high]), "less data"))
    cases.append(("encrypted", raw_archive([stored(b"secret", b"x", flag=0x801)]), "encrypted"))
    cases.append(("unknown method", raw_archive([dict(stored(b"m", b"x"), method=14)]), "not supported"))
    return cases


def hostile_archives(tool, work):
    sandbox = os.path.join(work, "sandbox")
    outside = os.path.join(sandbox, "outside")
    os.makedirs(outside)
    before = tree(sandbox)
    for what, data, message in hostile_cases(outside):
        archive = os.path.join(work, "hostile.zip")
        with open(archive, "wb") as f:
            f.write(data)
        target = os.path.join(sandbox, "target")
        code, output, peak, bound = run_measured([tool, "extract", archive, target, str(LIMIT)])
        check(code == 1 and output.startswith("ERROR: ") and message in output,
              "%s: a clear error with %r (exit %d: %s)" % (what, message, code, output.strip()))
        after = {k: v for k, v in tree(sandbox).items() if not k.startswith("target")}
        check(after == before, "%s: nothing written outside the target folder" % what)
        written = sum(len(v) for v in files_only(tree(target)).values() if v != "link") if os.path.isdir(target) else 0
        check(written <= LIMIT, "%s: at most the limit written (%d)" % (what, written))
        check(0 < peak < bound, "%s: memory stays small (%d KB)" % (what, peak))
        shutil.rmtree(target, ignore_errors=True)
    # A nest of archives extracts as it is: the inner archives are files, never opened.
    archive = os.path.join(work, "nest.zip")
    data, inner = nest(4)
    with open(archive, "wb") as f:
        f.write(data)
    target = os.path.join(sandbox, "target")
    code, output, _, _ = run_measured([tool, "extract", archive, target, str(LIMIT)])
    check(code == 0, "nest: extracted (%s)" % output)
    check(list(files_only(tree(target))) == [inner], "nest: only the outer level is extracted")


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    if not shutil.which("zip") or not shutil.which("unzip"):
        print("zip or unzip is missing: skipped")
        return SKIP
    tool = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="kx_zip_interop_") as work:
        provider_archives(tool, work)
        others_archives(tool, work)
        hostile_archives(tool, work)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
