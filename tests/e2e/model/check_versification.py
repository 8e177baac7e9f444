#!/usr/bin/env python3
"""zelbrim-check --versification on the King James text of bench/data, against the model.

  check_versification.py CHECKER

For each scheme and for auto, the checker's diagnostics (file, line, tag and the numbers their
messages give) and its summary line must be the model's, whose sizes come from the
versification files and the text themselves rather than from the program's generated table.
And what is known of this text must hold: it follows kjv exactly, auto names kjv, and eng
differs in 3 John 1 (15 verses, the text 14) and Revelation 12 (18, the text 17) only.
"""

import gzip
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True
import check_model  # noqa: E402

DATA = os.path.join(HERE, "..", "..", "..", "bench", "data")
DIAGNOSTIC = re.compile(rb"^(.+?):([0-9]+): (error|warning): (.*) \[([a-z-]+)\]$")


def main(argv):
    checker = os.path.abspath(argv[0])
    with open(os.path.join(DATA, "books.txt"), "rb") as f:
        books = f.read()
    with gzip.open(os.path.join(DATA, "kjv.txt.gz"), "rb") as f:
        text = f.read()
    problems = []
    runs = {}
    with tempfile.TemporaryDirectory() as folder:
        for name, data in (("books.txt", books), ("kjv.txt", text)):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        # The model reads the text once (the slow part) and compares that with every scheme.
        read = check_model.read_files(books, text, False, "books.txt", "kjv.txt", all_shown=True,
                                      report_codes=True)
        for scheme in check_model.scheme_names() + ["auto"]:
            # --all: every chapter that differs, not 20 of them and a note.
            proc = subprocess.run([checker, "--all", "--versification", scheme, "books.txt",
                                   "kjv.txt"],
                                  cwd=folder, capture_output=True, timeout=120)
            model = check_model.check(books, text, False, "books.txt", "kjv.txt",
                                      all_shown=True, versification=scheme, read=read)
            got = []
            for line in proc.stdout.splitlines():
                m = DIAGNOSTIC.match(line)
                if not m:
                    problems.append("%s: not a diagnostic: %r" % (scheme, line))
                    continue
                key = (m.group(1).decode(), int(m.group(2)), m.group(5).decode())
                got.append(key)
                given = set(int(w) for w in re.findall(rb"(?<![0-9])-?[0-9]+", m.group(4)))
                missing = [n for n in model.facts.get(key, []) if n not in given]
                if missing:
                    problems.append("%s: %r does not give %r" % (scheme, line, missing))
            want = [(d.file, d.line, d.tag) for d in model.diagnostics]
            if sorted(got) != sorted(want):
                problems.append("%s: checker only %r, model only %r"
                                % (scheme, sorted(set(got) - set(want))[:5],
                                   sorted(set(want) - set(got))[:5]))
            if proc.stderr != model.summary().encode() + b"\n" or proc.returncode != 0:
                problems.append("%s: status %d, summary %r, model %r"
                                % (scheme, proc.returncode, proc.stderr, model.summary()))
            runs[scheme] = (proc.stdout, proc.stderr)
            print("%s: %d diagnostics" % (scheme, len(got)))
    if runs["kjv"][0] != b"":
        problems.append("kjv: %r" % runs["kjv"][0][:300])
    if runs["eng"][0] != (b"kjv.txt:32990: warning: 3 John 1: 14 verses, eng has 15 [versification]\n"
                          b"kjv.txt:33249: warning: Revelation 12: 17 verses, eng has 18 "
                          b"[versification]\n"):
        problems.append("eng: %r" % runs["eng"][0][:300])
    if b"; closest versification: kjv, 0 chapters differ (eng 2, " not in runs["auto"][1]:
        problems.append("auto: %r" % runs["auto"][1])
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
