#!/usr/bin/env python3
"""Writes src/generated/versification_schemes.cpp: the chapter sizes of the versification
schemes that zelbrim-check compares a text with, each book known by its index in the book-code
table of src/books/book_codes.cpp, which is read for it (and must list the codes below in
their order).

  make_versification.py           write the file and its licence
  make_versification.py --check   write nothing; fail when either is not what this script writes

Sources, both in this repository:
- tools/versification/*.vrs: the six standard versification files of SIL International (MIT
  licence, in tools/versification/LICENSE, copied beside the generated file as
  src/generated/versification_schemes.LICENSE). Of each "BOOK c:v c:v ..." line only the last
  verse of each chapter is kept (0 for a chapter the line passes over: vul's 6EZ has chapters 1
  and 12 only): a chapter's size is the number of VERSE elements zelbrim writes
  for it, and a text that leaves out a verse the file excludes ("-GEN 31:51") still gets a
  filler verse for it. Lines with "=" map verses between schemes and are not needed.
- bench/data/books.txt and bench/data/kjv.txt.gz: the King James text, for the scheme "kjv",
  which differs from "eng" (3 John 1 has 14 verses, Revelation 12 has 17). Its sizes are the
  verses zelbrim writes for each chapter: the highest verse number of the chapter, the text
  numbering its verses from 1 without a gap (which this script checks).
"""

import gzip
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
VRS = os.path.join(ROOT, "tools", "versification")
OUTPUT = os.path.join(ROOT, "src", "generated", "versification_schemes.cpp")
LICENSE = os.path.join(VRS, "LICENSE")
LICENSE_COPY = os.path.join(ROOT, "src", "generated", "versification_schemes.LICENSE")

# The USFM codes of the books (not of front matter, glossaries and the like), in USFM's order.
BOOK_CODES = """
GEN EXO LEV NUM DEU JOS JDG RUT 1SA 2SA 1KI 2KI 1CH 2CH EZR NEH EST JOB PSA PRO ECC SNG ISA JER
LAM EZK DAN HOS JOL AMO OBA JON MIC NAM HAB ZEP HAG ZEC MAL
MAT MRK LUK JHN ACT ROM 1CO 2CO GAL EPH PHP COL 1TH 2TH 1TI 2TI TIT PHM HEB JAS 1PE 2PE 1JN 2JN
3JN JUD REV
TOB JDT ESG WIS SIR BAR LJE S3Y SUS BEL 1MA 2MA 3MA 4MA 1ES 2ES MAN PS2 ODA PSS JSA JDB TBS SST
DNT BLT 3ES EZA 5EZ 6EZ DAG PS3 2BA LBA JUB ENO 1MQ 2MQ 3MQ REP 4BA LAO
""".split()

# The schemes in the order zelbrim-check names them, each with its source and what it is.
SCHEMES = [
    ("org", "org.vrs", "the Hebrew and Greek originals"),
    ("eng", "eng.vrs", "most modern English and Spanish Bibles"),
    ("kjv", None, "the King James Version"),
    ("lxx", "lxx.vrs", "the Septuagint"),
    ("vul", "vul.vrs", "the Vulgate"),
    ("rsc", "rsc.vrs", "the Russian Protestant Bible"),
    ("rso", "rso.vrs", "the Russian Orthodox Bible"),
]

TABLE = os.path.join(ROOT, "src", "books", "book_codes.cpp")


def table_codes():
    """The codes of the books of scripture in the table of src/books/book_codes.cpp, in its
    order, which is the order of the indices written."""
    with open(TABLE, encoding="utf-8") as f:
        text = f.read()
    scripture = text.split("// Peripheral books.")[0]
    codes = re.findall(r'\{"([0-9A-Z]{3})", "', scripture)
    if codes != BOOK_CODES:
        sys.exit("%s: its codes of scripture are not those of this script, in its order" % TABLE)
    return codes


CHAPTER = re.compile(r"^([0-9]+):([0-9]+)$")


def read_vrs(path):
    """{code: [verses of chapter 1, of chapter 2, ...]} from a .vrs file."""
    books = {}
    with open(path, encoding="ascii") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#") or line.startswith("-") or "=" in line:
                continue
            fields = line.split()
            code, sizes = fields[0], []
            for field in fields[1:]:
                m = CHAPTER.match(field)
                if not m or int(m.group(1)) <= len(sizes) or int(m.group(2)) == 0:
                    sys.exit("%s:%d: not \"BOOK c:v c:v ...\" in rising order: %r"
                             % (path, number, field))
                # A chapter that a book line passes over is one the scheme does not have.
                sizes += [0] * (int(m.group(1)) - len(sizes) - 1)
                sizes.append(int(m.group(2)))
            if code not in BOOK_CODES or code in books or not sizes:
                sys.exit("%s:%d: unknown, repeated or empty book %s" % (path, number, code))
            books[code] = sizes
    return books


def read_kjv():
    """{code: sizes} from the King James text and its books file."""
    names = {}
    with open(os.path.join(ROOT, "bench", "data", "books.txt"), encoding="ascii") as f:
        for line in f:
            number, rest = line.split(" ", 1)
            name, short = rest.split("\t")[:2]
            names[name] = short.upper()
    books = {}
    code = None
    with gzip.open(os.path.join(ROOT, "bench", "data", "kjv.txt.gz"), "rt", encoding="ascii") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            words = line.rsplit(" ", 1)
            if words[0] in names and words[1].isdigit():
                code = names[words[0]]
                sizes = books.setdefault(code, [])
                if int(words[1]) != len(sizes) + 1:
                    sys.exit("kjv: %s %s out of order" % (words[0], words[1]))
                sizes.append(0)
                continue
            verse = int(line.split(" ", 1)[0])
            if verse != sizes[-1] + 1:
                sys.exit("kjv: %s %d:%d follows verse %d" % (code, len(sizes), verse, sizes[-1]))
            sizes[-1] = verse
    return books


def generate():
    codes = table_codes()
    schemes = []
    for name, source, what in SCHEMES:
        books = read_kjv() if source is None else read_vrs(os.path.join(VRS, source))
        schemes.append((name, source, what, books))
    out = []
    out.append("// Generated by tools/make_versification.py; do not edit: change the script or its")
    out.append("// sources and run it again. The chapter sizes of org, eng, lxx, vul, rsc and rso come")
    out.append("// from the versification files of SIL International in tools/versification/ (MIT licence,")
    out.append("// in versification_schemes.LICENSE beside this file); those of kjv from the King James")
    out.append("// text in bench/data/. Books are known by their index in the table of")
    out.append("// src/books/book_codes.cpp.")
    out.append('#include "check/versification_schemes.h"')
    out.append("")
    out.append("#include <array>")
    out.append("")
    out.append("namespace zelbrim::check {")
    out.append("")
    out.append("namespace {")
    out.append("")
    for k, (name, source, what, books) in enumerate(schemes):
        if k:
            out.append("")
        out.append("// %s: %s, from %s." % (name, what, "tools/versification/" + source if source
                                            else "the King James text"))
        out.append("constexpr std::uint8_t %s_sizes[] = {" % name)
        first = 0
        index = []
        for code in BOOK_CODES:
            if code not in books:
                continue
            sizes = books[code]
            if max(sizes) > 255 or len(sizes) > 255:
                sys.exit("%s %s: a size does not fit in a byte" % (name, code))
            index.append((code, len(sizes), first))
            first += len(sizes)
            line = "    /* %s */" % code
            for size in sizes:
                if len(line) + len(" %d," % size) > 100:
                    out.append(line)
                    line = "   "
                line += " %d," % size
            out.append(line)
        out.append("};")
        out.append("constexpr scheme_book %s_books[] = {" % name)
        line = "   "
        for code, count, start in index:
            item = " {%d, %d, %d}," % (codes.index(code), count, start)
            if len(line) + len(item) > 100:
                out.append(line)
                line = "   "
            line += item
        out.append(line)
        out.append("};")
    out.append("")
    out.append("constexpr std::array<versification_scheme, %d> schemes = {{" % len(schemes))
    for name, source, what, books in schemes:
        out.append('    {"%s", %s_books, %s_sizes},' % (name, name, name))
    out.append("}};")
    out.append("")
    out.append("}  // namespace")
    out.append("")
    out.append("std::span<const versification_scheme> versification_schemes() { return schemes; }")
    out.append("")
    out.append("}  // namespace zelbrim::check")
    return "\n".join(out) + "\n"


def main(argv):
    with open(LICENSE, encoding="utf-8") as f:
        licence = f.read()
    outputs = [(OUTPUT, generate()), (LICENSE_COPY, licence)]
    if argv[:1] == ["--check"]:
        for path, text in outputs:
            with open(path, encoding="utf-8") as f:
                if f.read() != text:
                    print("%s is not what %s writes: run it" % (path, __file__))
                    return 1
        return 0
    for path, text in outputs:
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
