#!/usr/bin/env python3
"""The grid exports read back by other programs.

export-interop.py TOOL

TOOL (ExportInteropTool) writes one small grid as 8-bit text, Unicode text, CSV, RTF and XML
spreadsheet, plus the texts each should give back (expected.json). The spreadsheet converter
turns every form into UTF-8 CSV, the RTF reader turns the RTF into HTML, and the XML checker checks
both XML files; Python compares the cells. The 8-bit forms show "?" for the character Windows-1251
lacks; the other forms keep it. The text forms of a grid of awkward cells (TAB, CR, LF, quotes,
Cyrillic, Greek, emoji, a long text) go through the spreadsheet the same way, and what the
spreadsheet saves of them as tab-separated text (UTF-16 with a byte-order mark, and Windows-1251)
is read back by TOOL's import. The numbers of grid-numbers.xml are compared as written and as the
spreadsheet reads them. Exit 77 (skipped) when a tool is missing.
"""

import csv
import html.parser
import io
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
from xml.etree import ElementTree

TOOLS = ("soffice", "unrtf", "xmllint")
CSV_OUT = "csv:Text - txt - csv (StarCalc):44,34,76,1"
# Every column imported as text (format 2), so the cells come back as written.
AS_TEXT = "1/2/2/2/3/2/4/2"
IMPORTS = {
    "grid.txt": "Text - txt - csv (StarCalc):9,34,34,1," + AS_TEXT,
    "grid-unicode.txt": "Text - txt - csv (StarCalc):9,34,65535,1," + AS_TEXT,
    "grid.csv": "Text - txt - csv (StarCalc):59,34,34,1," + AS_TEXT,
    "grid.rtf": "Rich Text Format (StarCalc)",
    "grid.xml": "MS Excel 2003 XML Orcus",
    "grid-titles.xml": "MS Excel 2003 XML Orcus",
    "awkward.txt": "Text - txt - csv (StarCalc):9,34,34,1," + AS_TEXT,
    "awkward-unicode.txt": "Text - txt - csv (StarCalc):9,34,65535,1," + AS_TEXT,
    "grid-numbers.xml": "MS Excel 2003 XML Orcus",
}
# The spreadsheet's own tab-separated saves: UTF-16 (with a byte-order mark) and Windows-1251.
TSV_SAVES = (("awkward-unicode.txt", "txt:Text - txt - csv (StarCalc):9,34,65535,1", "unicode", "rows"),
             ("awkward.txt", "txt:Text - txt - csv (StarCalc):9,34,34,1", "text", "rows_ansi"))


class Failures:
    def __init__(self):
        self.items = []

    def check(self, ok, what):
        if not ok:
            self.items.append(what)
            print("FAIL:", what)


def convert(work, name, target):
    """The file converted by the spreadsheet converter; a profile of its own per run."""
    out = os.path.join(work, "out-" + name.replace(".", "-") + "-" + target.split(":")[0])
    os.makedirs(out, exist_ok=True)
    profile = "file://" + os.path.join(work, "profile-" + name.replace(".", "-"))
    cmd = ["soffice", "--headless", "--norestore", "-env:UserInstallation=" + profile,
           "--infilter=" + IMPORTS[name], "--convert-to", target, "--outdir", out,
           os.path.join(work, name)]
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=240)
    produced = [f for f in os.listdir(out)]
    if len(produced) != 1:
        raise RuntimeError("%s: the converter produced %r" % (name, produced))
    with open(os.path.join(out, produced[0]), "rb") as f:
        return f.read()


def read_csv(data):
    text = data.decode("utf-8")
    return [row for row in csv.reader(io.StringIO(text, newline=""))]


def norm(text):
    return text.replace("\r\n", "\n")


def as_number(text):
    try:
        return float(text)
    except ValueError:
        return None


def same_cell(got, want, numbers):
    if numbers and as_number(got) is not None and as_number(want) is not None:
        return abs(as_number(got) - as_number(want)) < 1e-9
    return norm(got) == norm(want)


def compare(fail, form, got, want, numbers=False):
    fail.check(len(got) == len(want), "%s: %d rows, expected %d: %r" % (form, len(got), len(want), got))
    for r, (got_row, want_row) in enumerate(zip(got, want)):
        # The converter drops empty trailing cells.
        got_row = got_row + [""] * (len(want_row) - len(got_row))
        ok = len(got_row) == len(want_row) and all(
            same_cell(g, w, numbers) for g, w in zip(got_row, want_row))
        fail.check(ok, "%s row %d: %r, expected %r" % (form, r, got_row, want_row))


def same_text(got, want):
    """The spreadsheet keeps a line break in a cell as LF, whatever it read."""
    return re.sub(r"\r\n?", "\n", got) == re.sub(r"\r\n?", "\n", want)


def compare_cells(fail, form, got, want):
    """Cell by cell, each wrong cell reported; the count of wrong cells must be 0."""
    wrong = 0
    total = sum(len(row) for row in want)
    fail.check(len(got) == len(want), "%s: %d rows, expected %d" % (form, len(got), len(want)))
    for r, (got_row, want_row) in enumerate(zip(got, want)):
        got_row = got_row + [""] * (len(want_row) - len(got_row))
        if len(got_row) != len(want_row):
            wrong += len(want_row)
            print("FAIL: %s row %d: %d cells, expected %d" % (form, r, len(got_row), len(want_row)))
            continue
        for c, (g, w) in enumerate(zip(got_row, want_row)):
            if not same_text(g, w):
                wrong += 1
                print("FAIL: %s row %d cell %d: %r, expected %r" % (form, r, c, g[:80], w[:80]))
    fail.check(wrong == 0, "%s: %d of %d cells wrong" % (form, wrong, total))
    print("%s: %d of %d cells right" % (form, total - wrong, total))


def check_awkward(fail, tool, work):
    """The awkward cells through the spreadsheet, and its tab-separated saves through our import."""
    with open(os.path.join(work, "awkward.json"), encoding="utf-8") as f:
        awkward = json.load(f)
    compare_cells(fail, "awkward text", read_csv(convert(work, "awkward.txt", CSV_OUT)), awkward["rows_ansi"])
    compare_cells(fail, "awkward unicode text", read_csv(convert(work, "awkward-unicode.txt", CSV_OUT)),
                  awkward["rows"])
    for name, target, form, rows in TSV_SAVES:
        saved = convert(work, name, target)
        if form == "unicode":
            fail.check(saved.startswith(b"\xff\xfe"), "the spreadsheet's UTF-16 save has no byte-order mark")
        fail.check(b'"' in saved, "the spreadsheet's %s save quotes no cell" % form)
        path = os.path.join(work, "saved-" + name)
        with open(path, "wb") as f:
            f.write(saved)
        subprocess.run([tool, "--import", form, path, path + ".json"], check=True)
        with open(path + ".json", encoding="utf-8") as f:
            compare_cells(fail, "import of the spreadsheet's %s save" % form, json.load(f), awkward[rows])


class TableCells(html.parser.HTMLParser):
    """The text of every <td>, row by row; <br> is a line break."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows = []
        self.cell = None

    def handle_starttag(self, tag, attrs):
        if tag == "tr":
            self.rows.append([])
        elif tag == "td":
            self.cell = ""
        elif tag == "br" and self.cell is not None:
            self.cell += "\n"

    def handle_endtag(self, tag):
        if tag == "td" and self.cell is not None:
            self.rows[-1].append(self.cell.strip(" "))
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data.replace("\n", "")


def utf16_entities(text):
    """&#N; per UTF-16 code unit of every character above 127."""
    units = text.encode("utf-16-le")
    out = []
    for i in range(0, len(units), 2):
        unit = units[i] | units[i + 1] << 8
        out.append("&#%d;" % unit if unit > 127 else chr(unit))
    return "".join(out)


def ole_stream(data, name):
    """The named stream of an OLE2 compound file (the container of the spreadsheet's binary form)."""
    sector = 1 << struct.unpack_from("<H", data, 30)[0]
    mini_sector = 1 << struct.unpack_from("<H", data, 32)[0]
    fat_count, directory_start = struct.unpack_from("<II", data, 44)
    mini_cutoff, mini_fat_start = struct.unpack_from("<II", data, 56)

    def sector_at(i):
        return data[512 + i * sector:512 + (i + 1) * sector]

    fat = []
    for i in struct.unpack_from("<109I", data, 76)[:fat_count]:
        fat += struct.unpack("<%dI" % (sector // 4), sector_at(i))

    def chain(i, table, read):
        out = b""
        while i < 0xFFFFFFFA:
            out += read(i)
            i = table[i]
        return out

    directory = chain(directory_start, fat, sector_at)
    entries = [directory[i:i + 128] for i in range(0, len(directory), 128)]
    mini_stream = chain(struct.unpack_from("<I", entries[0], 116)[0], fat, sector_at)
    mini_fat_bytes = chain(mini_fat_start, fat, sector_at)
    mini_fat = struct.unpack("<%dI" % (len(mini_fat_bytes) // 4), mini_fat_bytes)
    for entry in entries:
        length = struct.unpack_from("<H", entry, 64)[0]
        if entry[:max(length - 2, 0)].decode("utf-16-le") != name:
            continue
        start, size = struct.unpack_from("<II", entry, 116)
        if size >= mini_cutoff:
            return chain(start, fat, sector_at)[:size]
        return chain(start, mini_fat, lambda i: mini_stream[i * mini_sector:(i + 1) * mini_sector])[:size]
    raise KeyError(name)


def rk_number(rk):
    """A number of the binary form's compressed RK kind."""
    if rk & 2:
        value = float((rk >> 2) - (1 << 30) if rk & 0x80000000 else rk >> 2)
    else:
        value = struct.unpack("<d", struct.pack("<Q", (rk & 0xFFFFFFFC) << 32))[0]
    return value / 100 if rk & 1 else value


def binary_numbers(data):
    """{(row, column): the IEEE double} of every number cell of a binary spreadsheet (BIFF8)."""
    workbook = ole_stream(data, "Workbook")
    at, cells = 0, {}
    while at + 4 <= len(workbook):
        kind, size = struct.unpack_from("<HH", workbook, at)
        body = workbook[at + 4:at + 4 + size]
        at += 4 + size
        if kind == 0x0203:  # NUMBER
            row, column, _, value = struct.unpack_from("<HHHd", body)
            cells[(row, column)] = value
        elif kind == 0x027E:  # RK
            row, column, _, rk = struct.unpack_from("<HHHI", body)
            cells[(row, column)] = rk_number(rk)
        elif kind == 0x00BD:  # MULRK
            row, column = struct.unpack_from("<HH", body)
            for k in range((size - 6) // 6):
                cells[(row, column + k)] = rk_number(struct.unpack_from("<I", body, 6 + 6 * k)[0])
    return cells


def check_xml_numbers(fail, work):
    """grid-numbers.xml holds each stored value in full, and the spreadsheet reads the same double.

    The converter's text forms round numbers to 15 digits, so what it read is taken from its binary
    form, which keeps each double's bits; texts (integers beyond 2^53) from its CSV.
    """
    with open(os.path.join(work, "numbers.json"), encoding="utf-8") as f:
        expected = json.load(f)
    ss = "{urn:schemas-microsoft-com:office:spreadsheet}"
    rows = ElementTree.parse(os.path.join(work, "grid-numbers.xml")).getroot().iter(ss + "Row")
    written = [[(d.get(ss + "Type"), d.text or "") for d in row.iter(ss + "Data")] for row in rows][1:]
    numbers = binary_numbers(convert(work, "grid-numbers.xml", "xls"))
    texts = read_csv(convert(work, "grid-numbers.xml", CSV_OUT))[1:]
    fail.check(len(written) == len(expected), "xml numbers: %d rows, expected %d" % (len(written), len(expected)))
    for r, want in enumerate(expected):
        column = want["column"]
        got = written[r][column] if r < len(written) else None
        fail.check(got == (want["type"], want["text"]), "xml numbers row %d: written %r, expected %r" % (r, got, want))
        if want["type"] == "Number":
            read = numbers.get((r + 1, column))
            fail.check(read == float(want["text"]), "xml numbers row %d: read %r, expected %s" % (r, read, want["text"]))
        else:
            read = texts[r][column] if r < len(texts) and column < len(texts[r]) else None
            fail.check(read == want["text"] and (r + 1, column) not in numbers,
                       "xml numbers row %d: read %r, expected the text %s" % (r, read, want["text"]))


def main():
    tool = sys.argv[1]
    if any(shutil.which(t) is None for t in TOOLS):
        return 77
    fail = Failures()
    with tempfile.TemporaryDirectory(prefix="kx-export-interop-") as work:
        subprocess.run([tool, work], check=True)
        with open(os.path.join(work, "expected.json"), encoding="utf-8") as f:
            expected = json.load(f)
        missing = expected["missing"]
        table = [expected["titles"]] + expected["rows"]
        text_table = table[:1 + expected["text_rows"]]

        def eight_bit(rows):
            return [[cell.replace(missing, "?") for cell in row] for row in rows]

        compare(fail, "text", read_csv(convert(work, "grid.txt", CSV_OUT)), eight_bit(text_table))
        compare(fail, "unicode text", read_csv(convert(work, "grid-unicode.txt", CSV_OUT)), text_table)
        compare(fail, "csv", read_csv(convert(work, "grid.csv", CSV_OUT)), eight_bit(table))
        compare(fail, "rtf", read_csv(convert(work, "grid.rtf", CSV_OUT)), table, numbers=True)
        compare(fail, "xml", read_csv(convert(work, "grid.xml", CSV_OUT)), table, numbers=True)

        # Numbers stay numbers; the two-level title is one merged cell over two columns.
        fods = convert(work, "grid.xml", "fods").decode("utf-8")
        floats = len(re.findall(r'office:value-type="float"', fods))
        fail.check(floats == 2 * len(expected["rows"]), "xml: %d float cells, expected %d" %
                   (floats, 2 * len(expected["rows"])))
        titles = convert(work, "grid-titles.xml", "fods").decode("utf-8")
        fail.check(re.search(r'<table:table-cell[^>]*table:number-columns-spanned="2"[^>]*>\s*<text:p>Цена</text:p>',
                             titles) is not None, "xml titles: no cell of two columns holding the group's text")

        # The RTF reader: one <td> per cell, every UTF-16 unit above 127 as &#N;.
        unrtf = subprocess.run(["unrtf", "--html", os.path.join(work, "grid.rtf")], check=True,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.decode("utf-8", "replace")
        for row in table:
            for cell in row:
                for line in norm(cell).split("\n"):
                    encoded = utf16_entities(line.replace("&", "&amp;").replace("<", "&lt;")
                                             .replace(">", "&gt;").replace('"', "&quot;"))
                    fail.check(encoded in unrtf or utf16_entities(line) in unrtf,
                               "unrtf: %r not found as %r" % (line, encoded))
        parser = TableCells()
        parser.feed(unrtf)
        compare(fail, "unrtf", [row for row in parser.rows if row], table)

        check_awkward(fail, tool, work)
        check_xml_numbers(fail, work)

        # Every XML export is well-formed, the one with a control character in a cell too.
        for name in ("grid.xml", "grid-titles.xml"):
            checked = subprocess.run(["xmllint", "--noout", os.path.join(work, name)],
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            fail.check(checked.returncode == 0, "xmllint %s: %s" % (name, checked.stdout.decode()))
    if fail.items:
        print("%d failures" % len(fail.items))
        return 1
    print("all forms read back alike")
    return 0


if __name__ == "__main__":
    sys.exit(main())
