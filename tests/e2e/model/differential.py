#!/usr/bin/env python3
"""Differential test: random books files and texts from a fixed starting value, run through zelbrim and
through the reference model, compared on standard output, standard error, exit status and
the output of a run with both streams on one file (>file 2>&1).

Some cases take option u, with UTF-8 of every sort in them (valid, invalid, decomposed, the
fixed forms, characters beyond ISO-8859-1). And every case without it is run once more with
u and its books file and text re-encoded as UTF-8 (an ASCII file stays as it is): that run
must give the program's outputs of the case itself, its reports re-encoded as UTF-8 too.

  differential.py PROGRAM [--count N] [--start S] [--keep DIR]

--keep DIR writes each differing input into DIR/<number>/ (books.txt, stdin, args) to rerun.
ZELBRIM_E2E_WRAPPER (for example "wine") is put before PROGRAM, split at spaces.
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True
import zelbrim_model  # noqa: E402

NAMES = [b"Genesis", b"Exodus", b"Song", b"Song of Songs", b"1 Samuel", b"2 Samuel", b"John",
         b"John's", b"\xc9sa\xefe", b"A<b>", b"Ruth ", b"Jo", b"Job", b"Ps-alms"]
WORDS = [b"In", b"the", b"beginning", b"God", b"created", b"well-known", b"3rd", b"3:16",
         b"a", b"x", b"caf\xe9", b"<Let", b"light>", b"-", b"--", b"end...", b"\"Quoted,\"",
         b"<", b">", b"\xff", b"\x80", b"ab", b"gd.", b"KMNPU", b"cfi", b"svt", b"12", b"007",
         b"Jes\xfas", b"ni\xf1o-rey", b"\xbfQui\xe9n?", b"\xa1s\xed!", b"\xabaqu\xed\xbb", b"1\xaa",
         b"2\xba", b"5\xb5m", b"3\xd74\xf72", b"\xc0\xd6\xd8\xf6\xf8\xff", b"q\xf7q", b"\xa0"]
# Bytes that random words are made of: ASCII letters (some mapped in right-to-left mode),
# digits, the hyphen, and every byte from 128 to 255.
WORD_BYTES = b"abqKMcfi0-" + bytes(range(128, 256))


# Option u: what UTF-8 texts hold, put after some spaces of a case's files.
UTF8_PIECES = [p.encode() for p in [
    "\u00e9", "e\u0301", "n\u0303", "A\u030a", "c\u0327", "y\u0308", "\u00c9t\u00e9",
    "\u2018q\u2019", "\u201cq\u201d", "\u201e", "\u2032\u2033", "\u2026", "end\u2026",
    "\u20ac5", "\u2122", "\u0152uvre", "\u0153", "\u0160\u0161\u017d\u017e\u0178\u0192",
    "\u02c6\u02dc", "a\u2013b", "\u2014", "\u2010\u2015\u2212", "x\u2009y", "\u2000\u200a",
    "\u202f\u205f", "\u200b", "a\u200c\u200db", "\u2060", "\ufeff", "\u2039x\u203a", "\u2022",
    "\u05d0\u05d1\u05d0", "\u4e2d", "\U0001f600", "a\u0304", "\u0301", "1\u0301",
    "\u00e9\u0301", "e\u0301\u0301", "\u0152\u0301", "\u00a0\u00bf\u00a1", "\u0080\u009f",
    "\u2020\u2021\u2030", "\u0308x"]] + [
    b"\xc3", b"\x80", b"\xe2\x82", b"\xe2\x82A", b"\xc0\xaf", b"\xed\xa0\x80", b"\xf4\x90\x80\x80",
    b"\xf5\x80", b"\xff", b"\xe9t\xe9", b"\xf0\x9f\x98"]


def utf8_of(r, data, keep_some):
    """`data`, a Latin-1 file, re-encoded as UTF-8; with `keep_some`, some bytes above 127
    stay as they are, some pieces of UTF-8 come after spaces, and a byte-order mark may lead."""
    out = bytearray()
    for b in data:
        if b < 0x80 or (keep_some and r.random() < 0.1):
            out.append(b)
        else:
            out += chr(b).encode()
        if keep_some and b == 32 and r.random() < 0.2:
            out += r.choice(UTF8_PIECES)
    if keep_some and r.random() < 0.1:
        out[0:0] = b"\xef\xbb\xbf"
    return bytes(out)


def rand_number(r):
    choice = r.random()
    if choice < 0.7:
        return b"%d" % r.randint(0, 30)
    if choice < 0.8:
        return b"0" * r.randint(1, 3) + b"%d" % r.randint(0, 9)
    # Big runs that wrap to a negative or a small value: a heading line can also be read as
    # a verse line, and a big positive verse number would cost that many filler verses.
    return r.choice([b"2147483648", b"4294967295", b"4294967297", b"18446744073709551617",
                     b"10000000000000000007"])


def rand_space(r, allow_none=False):
    if allow_none and r.random() < 0.3:
        return b""
    return r.choice([b" ", b" ", b"  ", b"\t", b" \t ", b"\x0b", b"\x0c"])


def line_end(r):
    return r.choice([b"\n"] * 8 + [b"\r\n", b"\r\n", b"\r"])


def swap_some_case(r, name):
    """The name with some of its ASCII letters in the other case."""
    out = bytearray()
    for b in name:
        if (65 <= b <= 90 or 97 <= b <= 122) and r.random() < 0.5:
            b ^= 32
        out.append(b)
    return bytes(out)


def rand_books(r):
    lines = []
    count = r.choice([0, 1, 2, 3, 4, 5, 8]) if r.random() < 0.95 else r.choice([99, 100, 101])
    names = []
    for i in range(count):
        if count > 20:
            name = b"Book%d" % i
        else:
            name = r.choice(NAMES)
            if r.random() < 0.2:
                name = swap_some_case(r, name)
        names.append(name)
        lead = r.choice([b"", b"", b" ", b"\t "])
        sep = r.choice([b" ", b" ", b"\t", b"", b"  "])
        shortcut = r.choice([b"Gen", b"Exo", b"S", b"", b"1Sa", b"A B", b"x\xe9",
                             b"S" * 19, b"S" * 20 if r.random() < 0.05 else b"T"])
        tail = r.choice([b"\t", b"\t", b"", b"\tignored text", b"\t\tmore"])
        if r.random() < 0.01:
            name = b"N" * r.choice([80, 81])
        line = lead + rand_number(r) + sep + name + b"\t" + shortcut + tail
        lines.append(line)
        if r.random() < 0.1:
            lines.append(r.choice([b"/ comment", b"/", b"//x\ty"]))
    if r.random() < 0.04:
        bad = r.choice([b"", b"  ", b"Genesis\tGen", b"1", b"1   ", b"1 Genesis Gen", b"1\tGenesis",
                        b" /c", b"+1 G\tG", b"\xef\xbb\xbf1 G\tG", b"1 Ge\x00n\tG"])
        lines.insert(r.randint(0, len(lines)), bad)
    data = b"".join(line + line_end(r) for line in lines)
    if lines and r.random() < 0.2:
        data = data.rstrip(b"\r\n")
    if r.random() < 0.05:
        cut = r.randint(0, len(data))
        data = data[:cut] + b"\x1a" + data[cut:]
    return data, names


def rand_text(r, names):
    words = []
    for _ in range(r.choice([0, 1, 1, 2, 3, 5, 8])):
        if r.random() < 0.2:
            w = bytes(r.choice(WORD_BYTES) for _ in range(r.randint(1, 6)))
        else:
            w = r.choice(WORDS)
        if r.random() < 0.03:
            w += r.choice([b"\x00", b"\r", b"\x1a"]) if r.random() < 0.3 else b"\x00"
        words.append(w)
    out = b""
    for w in words:
        if out:
            # Digits glued to digits would make long numbers, so those always get a space.
            glued_digits = out[-1:].isdigit() and w[:1].isdigit()
            out += rand_space(r, allow_none=not glued_digits)
        out += w
    return out


def rand_input(r, names, rtl):
    lines = []
    verse = 1
    for _ in range(r.choice([0, 1, 3, 6, 12, 25, 40])):
        kind = r.random()
        if kind < 0.12 and names:
            name = r.choice(names)
            if r.random() < 0.2:
                name = name.upper()
            tail = r.choice([b"", b"", b" part", b"x"])
            if r.random() < 0.05:
                number = r.choice([b"intro", b"-1", b""])
            else:
                number = rand_number(r)
            lines.append(name + rand_space(r) + number + tail)
            verse = 1
        elif kind < 0.2:
            lines.append(r.choice([b"", b"", b" ", b"\t", b" \x0b\x0c "]))
        elif kind < 0.27:
            lines.append(r.choice([b"Title line", b"A note.", b"Words 5", b"-4 Words", b" x",
                                   b"\xe9tude", b"Genesis", b"Genesis1", b"ends\xe9"]))
        else:
            # Numbers stay near the expected one: a gap of n numbers costs n filler verses.
            step = r.random()
            if step < 0.8:
                value = verse
            elif step < 0.92:
                value = verse + r.randint(1, 4)
            elif step < 0.96:
                value = r.randint(0, max(0, verse - 1))
            else:
                value = r.choice([2147483648, 4294967295, (1 << 32) + verse, (5 << 32) + verse])
            number = b"%d" % value
            if r.random() < 0.05:
                number = b"0" + number
            if zelbrim_model.wrap32(value) >= 0:
                verse = zelbrim_model.wrap32(value) + 1
            text = rand_text(r, names)
            lead = r.choice([b"", b"", b" ", b"\t"])
            trail = r.choice([b"", b"", b" ", b"  \t"])
            # A number glued to digits of the text makes a longer number: only small ones.
            glue = rand_space(r, allow_none=value < 100)
            if rtl and r.random() < 0.85:
                lines.append(lead + text + glue + number + trail)
            else:
                lines.append(lead + number + glue + text + trail)
    data = b""
    for line in lines:
        data += line + line_end(r)
    if data and r.random() < 0.2:
        data = data.rstrip(b"\r\n")
    if r.random() < 0.03:
        cut = r.randint(0, len(data))
        data = data[:cut] + b"\x1a" + data[cut:]
    return data


def rand_case(r):
    books, names = rand_books(r)
    options = r.choice([[], [], [b"h"], [b"d"], [b"h", b"d"], [b"hd"], [b"x", b"dh"]])
    # Option l at any position, sometimes twice, sometimes spelt so that it does nothing.
    for _ in range(r.choice([0, 0, 1, 1, 2])):
        options.insert(r.randint(0, len(options)),
                       r.choice([b"l", b"l", b"l", b"latin", b"lhd", b"L", b"-l"]))
    if r.random() < 0.03:
        args = r.choice([[], [b"books.txt"], [b"missing.txt", b"N", b"I"]])
    else:
        args = [b"books.txt", r.choice([b"Sample", b"", b"Q\"<x>"]),
                r.choice([b"A sample text", b"", b"i\xe9"])] + options
    rtl = any(o[:1] == b"h" for o in options)
    stdin = rand_input(r, names, rtl)
    if r.random() < 0.02:
        long_text = b"w" * 70000
        if r.random() < 0.5:
            long_text = bytes(r.choice(WORD_BYTES + b"  ") for _ in range(70000))
        stdin += b"1 " + long_text + b"\n"
    if len(args) >= 3 and r.random() < 0.3:
        # Option u, now and then spelt so that it does nothing.
        args.insert(r.randint(3, len(args)), r.choice([b"u", b"u", b"u", b"utf-8", b"uh", b"U"]))
        books = utf8_of(r, books, keep_some=True)
        stdin = utf8_of(r, stdin, keep_some=True)
    return args, books, stdin


class TooBig(Exception):
    pass


def costs_too_much(case, scratch):
    """True when the case would need more than FILLER_LIMIT filler verses: bytes such as a
    Ctrl-Z or a lone CR can glue digits into a big verse number, and a gap of n numbers costs
    n filler verses. Such cases are drawn again."""
    args, books, stdin = case
    with open(os.path.join(scratch, "books.txt"), "wb") as f:
        f.write(books)
    original = zelbrim_model.Writer.close_empty_verse
    count = [0]

    def counting(self):
        count[0] += 1
        if count[0] > FILLER_LIMIT:
            raise TooBig()
        original(self)

    zelbrim_model.Writer.close_empty_verse = counting
    try:
        zelbrim_model.run(args, scratch, stdin)
    except TooBig:
        return True
    finally:
        zelbrim_model.Writer.close_empty_verse = original
    return False


FILLER_LIMIT = 20000


def run_program(command, folder, args, stdin_path, merged):
    with open(stdin_path, "rb") as stdin:
        if merged:
            with open(os.path.join(folder, "both"), "wb") as both:
                proc = subprocess.run(command + args, cwd=folder, stdin=stdin, stdout=both,
                                      stderr=both, timeout=60)
            with open(os.path.join(folder, "both"), "rb") as f:
                return proc.returncode, f.read(), None
        with open(os.path.join(folder, "out"), "wb") as out, \
                open(os.path.join(folder, "err"), "wb") as err:
            proc = subprocess.run(command + args, cwd=folder, stdin=stdin, stdout=out,
                                  stderr=err, timeout=60)
        with open(os.path.join(folder, "out"), "rb") as f:
            out_bytes = f.read()
        with open(os.path.join(folder, "err"), "rb") as f:
            err_bytes = f.read()
        return proc.returncode, out_bytes, err_bytes


def first_difference(a, b):
    i = 0
    while i < len(a) and i < len(b) and a[i] == b[i]:
        i += 1
    lo = max(0, i - 30)
    return "at byte %d: model %r / program %r" % (i, a[lo:i + 40], b[lo:i + 40])


def write_inputs(folder, books, stdin):
    os.makedirs(folder)
    with open(os.path.join(folder, "books.txt"), "wb") as f:
        f.write(books)
    stdin_path = os.path.join(folder, "stdin")
    with open(stdin_path, "wb") as f:
        f.write(stdin)
    return stdin_path


def check_one(index, case, command, root):
    args, books, stdin = case
    folder = os.path.join(root, str(index))
    stdin_path = write_inputs(folder, books, stdin)
    expected = zelbrim_model.run(args, folder, stdin)
    status, out, err = run_program(command, folder, args, stdin_path, merged=False)
    problems = []
    if status != expected.status:
        problems.append("exit status: model %d, program %d" % (expected.status, status))
    if out != expected.stdout:
        problems.append("standard output " + first_difference(expected.stdout, out))
    if err != expected.stderr:
        problems.append("standard error " + first_difference(expected.stderr, err))
    _, merged, _ = run_program(command, folder, args, stdin_path, merged=True)
    if merged != expected.merged:
        problems.append("merged output " + first_difference(expected.merged, merged))
    if len(args) >= 3 and not any(a[:1] == b"u" for a in args[3:]):
        # The same files in UTF-8, read with option u, convert to the same bytes; the reports
        # quote the files as they stand, so they are the same reports in UTF-8.
        folder = os.path.join(root, "%d-utf8" % index)
        stdin_path = write_inputs(folder, utf8_of(None, books, False), utf8_of(None, stdin, False))
        result = run_program(command, folder, args + [b"u"], stdin_path, merged=False)
        if result != (status, out, utf8_of(None, err, False) if err is not None else err):
            problems.append("re-encoded as UTF-8 with option u, the outputs differ: status %d, %s, %s"
                            % (result[0], first_difference(out, result[1]),
                               first_difference(err or b"", result[2] or b"")))
    return expected.status, problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--count", type=int, default=600)
    parser.add_argument("--start", type=int, default=20240601)
    parser.add_argument("--keep")
    options = parser.parse_args()

    command = [w for w in os.environ.get("ZELBRIM_E2E_WRAPPER", "").split(" ") if w]
    command.append(os.path.abspath(options.program))
    r = random.Random(options.start)
    root = tempfile.mkdtemp(prefix="zelbrim_differential_")
    cases = []
    while len(cases) < options.count:
        case = rand_case(r)
        if not costs_too_much(case, root):
            cases.append(case)
    shutil.rmtree(root)
    os.makedirs(root)
    failures = 0
    statuses = [0, 0]
    try:
        with ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
            results = list(pool.map(lambda ic: check_one(ic[0], ic[1], command, root),
                                    enumerate(cases)))
        for index, (status, problems) in enumerate(results):
            args, books, stdin = cases[index]
            statuses[status] += 1
            if not problems:
                continue
            failures += 1
            if failures <= 10:
                print("case %d (start %d): args %r" % (index, options.start, args))
                for p in problems:
                    print("   " + p)
            if options.keep:
                keep = os.path.join(options.keep, str(index))
                shutil.rmtree(keep, ignore_errors=True)
                os.makedirs(keep)
                for name in ("books.txt", "stdin"):
                    shutil.copy(os.path.join(root, str(index), name), keep)
                with open(os.path.join(keep, "args"), "wb") as f:
                    f.write(b"".join(a + b"\n" for a in args))
    finally:
        shutil.rmtree(root, ignore_errors=True)
    print("%d random cases (%d complete runs, %d fatal errors): %d differ"
          % (len(cases), statuses[0], statuses[1], failures))
    if failures and options.keep:
        print("differing inputs kept under %s" % options.keep)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
