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


# A books file as Spanish Bibles have it: names and short names that are no book codes, and
# no third field. The text is the King James one with its headings in these names.
SPANISH = [(n, s) for n, s in (pair.split("/") for pair in (
    "Génesis/Gén Éxodo/Éxo Levítico/Lev Números/Núm Deuteronomio/Deu Josué/Jos Jueces/Jue "
    "Rut/Rut 1Samuel/1Sa 2Samuel/2Sa 1Reyes/1Re 2Reyes/2Re 1Crónicas/1Cr 2Crónicas/2Cr "
    "Esdras/Esd Nehemías/Neh Ester/Est Job/Job Salmos/Sal Proverbios/Pro Eclesiastés/Ecl "
    "Cantares/Cnt Isaías/Isa Jeremías/Jer Lamentaciones/Lam Ezequiel/Eze Daniel/Dan Oseas/Ose "
    "Joel/Joe Amós/Amó Abdías/Abd Jonás/Jon Miqueas/Miq Nahúm/Nah Habacuc/Hab Sofonías/Sof "
    "Hageo/Hag Zacarías/Zac Malaquías/Mal Mateo/Mat Marcos/Mar Lucas/Luc Juan/Jua Hechos/Hch "
    "Romanos/Rom 1Corintios/1Co 2Corintios/2Co Gálatas/Gál Efesios/Efe Filipenses/Fil "
    "Colosenses/Col 1Tesalonicenses/1Ts 2Tesalonicenses/2Ts 1Timoteo/1Ti 2Timoteo/2Ti Tito/Tit "
    "Filemón/Flm Hebreos/Heb Santiago/Stg 1Pedro/1Pe 2Pedro/2Pe 1Juan/1Jn 2Juan/2Jn 3Juan/3Jn "
    "Judas/Jud Apocalipsis/Apo").split())]


def spanish_names(checker, books, text):
    """Every book of the Spanish-named King James text is compared: the 33 whose short names
    are no codes by their chapters."""
    names = [line.split(b"\t")[0].split(b" ", 1)[1] for line in books.splitlines()]
    spanish = [(n.encode("latin-1"), s.encode("latin-1")) for n, s in SPANISH]
    renamed = {old: new for old, (new, _) in zip(names, spanish)}
    lines = []
    for line in text.split(b"\n"):
        name, _, number = line.rpartition(b" ")
        if name in renamed and number.isdigit():
            line = renamed[name] + b" " + number
        lines.append(line)
    text = b"\n".join(lines)
    books = b"".join(b"%d %s\t%s\n" % (i + 1, n, s) for i, (n, s) in enumerate(spanish))
    problems = []
    with tempfile.TemporaryDirectory() as folder:
        for name, data in (("books.txt", books), ("rv.txt", text)):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        read = check_model.read_files(books, text, False, "books.txt", "rv.txt", report_codes=True)
        for scheme in ("kjv", "auto"):
            proc = subprocess.run([checker, "--all", "--versification", scheme, "books.txt", "rv.txt"],
                                  cwd=folder, capture_output=True, timeout=120)
            model = check_model.check(books, text, False, "books.txt", "rv.txt", versification=scheme,
                                      all_shown=True, read=read)
            got = sorted((m.group(1).decode(), int(m.group(2)), m.group(5).decode())
                         for m in map(DIAGNOSTIC.match, proc.stdout.splitlines()) if m)
            if got != sorted((d.file, d.line, d.tag) for d in model.diagnostics):
                problems.append("spanish %s: diagnostics %r" % (scheme, got[:5]))
            if proc.stderr != model.summary().encode() + b"\n" or \
                    b"; 66 of 66 books compared with kjv\n" not in proc.stderr:
                problems.append("spanish %s: summary %r, model %r" % (scheme, proc.stderr, model.summary()))
            # Only the rows that no code names are told, each with the code its chapters gave.
            taken = proc.stdout.count(b", the book of kjv whose ")
            if taken != 33 or proc.stdout.count(b"[book-code]") != taken or b"[versification]" in proc.stdout:
                problems.append("spanish %s: %d taken by their chapters: %r" % (scheme, taken, proc.stdout[:300]))
    return problems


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
    problems += spanish_names(checker, books, text)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
