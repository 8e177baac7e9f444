#!/usr/bin/env python3
"""Differential test of zelbrim-check: random books files and texts with the mistakes people
make (misspelt headings, headings without a number, swapped and missing verses, blank lines
inside chapters, lines that lost their number, CR, NUL, Ctrl-Z, right-to-left texts, some with
a reference text for --against or a scheme for --versification), run through the checker and through its model
(check_model.py), compared on the exit status, every diagnostic's file, line and tag, the
numbers that some messages must give, and the summary line.

With --zelbrim PROGRAM, each input also goes through the converter: the checker's status is 1
exactly when zelbrim stops with its books-file, heading or verse-order message, zelbrim
succeeds on the text up to the line before the first error and stops on the text up to that
line, and without errors the summary counts equal the elements of zelbrim's document.

  check_differential.py CHECKER [--zelbrim PROGRAM] [--count N] [--start S] [--keep DIR]

--keep DIR writes each differing input into DIR/<number>/ (books.txt, text.txt, args).
ZELBRIM_E2E_WRAPPER (for example "wine") is put before both programs, split at spaces.
"""

import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True
import check_model  # noqa: E402
import differential  # noqa: E402  (its random books files and texts, for odd bytes)
import zelbrim_model  # noqa: E402

DIAGNOSTIC = re.compile(rb"^(.+?):([0-9]+): (error|warning|note): (.*) \[([a-z-]+)\]$")
STOP_MESSAGES = {
    "books-file": zelbrim_model.BAD_BOOKS,
    "heading-number": zelbrim_model.BAD_HEADING,
    "verse-order": zelbrim_model.OUT_OF_SEQUENCE,
}
FILLER_LIMIT = 20000   # the converter writes every filler verse; keep its runs short

BOOKS = [(1, b"Genesis", b"Gen"), (2, b"Exodus", b"Exo"), (3, b"Leviticus", b"Lev"),
         (9, b"1 Samuel", b"1Sa"), (10, b"2 Samuel", b"2Sa"), (22, b"Song", b"Sng"),
         (22, b"Song of Songs", b"Sos"), (43, b"John", b"Joh"), (44, b"John's", b"Jos"),
         (8, b"Ruth", b"Rut"), (19, b"Psalms", b"Psa")]
WORDS = [b"In", b"the", b"beginning", b"God", b"created", b"heaven", b"and", b"earth.",
         b"light,", b"caf\xe9", b"<said>", b"3:16", b"well-known", b"\xc3\xa9t\xc3\xa9",
         b"\x93said\x94", b"c\x9cur", b"\xce\xb8\xce\xb5\xce\xbf\xcf\x82", b"En-rimm\xf3n"]
# Verse numbers in the forms people write them in, with the number or numbers they stand for.
FORMS = [b"%d.", b"%d)", b"[%d]", b"(%d)", b"{%d}", b"%d:%d", b"%d-%d", b"%d\xe2\x80\x93%d",
         b"%d\x96%d", b"%da", b"%db"]


def misspell(r, name):
    """A plausible slip in a book name: a letter dropped, doubled or swapped."""
    if len(name) < 3:
        return name + b"x"
    i = r.randint(1, len(name) - 2)
    kind = r.randint(0, 2)
    if kind == 0:
        return name[:i] + name[i + 1:]
    if kind == 1:
        return name[:i] + name[i:i + 1] + name[i:]
    return name[:i] + name[i + 1:i + 2] + name[i:i + 1] + name[i + 2:]


def line_end(r, odd):
    if odd and r.random() < 0.1:
        return r.choice([b"\r\n", b"\r"])
    return b"\n"


def books_file(r):
    """A books file, mostly right, sometimes with the usual mistakes; and its rows."""
    rows = r.sample(BOOKS, r.randint(1, 6))
    if r.random() < 0.5:
        rows.sort(key=lambda row: row[0])
    odd = r.random() < 0.15
    out = b""
    if r.random() < 0.1:
        out += b"/ books of the text" + line_end(r, odd)
    for number, name, short in rows:
        line = b"%d %s\t%s\t" % (number, name, short)
        if r.random() < 0.15:
            # A third field, which only the checker reads: a book code or not.
            line += r.choice([b"GEN", b"tob", b" 1ma ", b"PSA\tmore", b"xyz", b"Genesis"])
        slip = r.random()
        if slip < 0.03:
            line = b"%d %s    %s" % (number, name, short)          # spaces for the TAB
        elif slip < 0.05:
            line = b"%d %s \t%s\t" % (number, name, short)         # trailing space
        elif slip < 0.07:
            line = b"%d %s\t\t" % (number, name)                    # no short name
        elif slip < 0.08:
            line = b"%d" % number                                   # number alone
        elif slip < 0.09:
            line = b""                                              # blank line
        elif slip < 0.10:
            line = b"%d %s\t%s\t" % (number, name.upper(), short)   # a second case
        elif slip < 0.11:
            line = b"%d %s\t%s" % (number, name + b"x" * 80, short)
        elif slip < 0.12:
            line = b"%d %s\t%s" % (number, name, short * 7)
        elif slip < 0.13:
            line = b"%d %s\x00\t%s" % (number, name, short)
        elif slip < 0.14:
            line = b"%d %s    %s\t%s\t" % (number, name, short, short)
        elif slip < 0.15:
            line = b"%d %s\t%s\t" % (number, name + r.choice([b'"', b"<b>", b"\x1b"]), short)
        elif slip < 0.16:
            line = b"%d %s\t%s" % (number, name, short + r.choice([b'"', b">"]))
        out += line + line_end(r, odd)
        if r.random() < 0.05:
            out += b"%d %s\t%s\t" % (number, name, short) + line_end(r, odd)
    if r.random() < 0.03:
        out = b"\xef\xbb\xbf" + out
    if r.random() < 0.03:
        out += b"".join(b"%d Book%d\tB%d\t\n" % (i, i, i) for i in range(r.choice([95, 101])))
    if r.random() < 0.02:
        cut = r.randint(0, len(out))
        out = out[:cut] + b"\x1a" + out[cut:]
    return out, rows


# Words for the checks of the translation: repeated ones, brackets and guillemets in ISO-8859-1
# and UTF-8, and a UTF-8 letter that holds the byte of a guillemet.
PAIR_WORDS = [b"the", b"The", b"(", b")", b"[x", b"y]", b"{", b"}", b"\xab", b"\xbb", b"\xc2\xab",
              b"\xc2\xbb", b"\xe2\x80\xb9", b"\xe2\x80\xba", b"\xc3\xab", b"\xc9t\xc9", b"\xe9t\xe9"]
WARNING_TAGS = ["skipped-line", "ignored-line", "verse-gap", "empty-chapter", "chapter-order",
                "book-order", "encoding", "versification", "repeated-word", "unmatched-pair"]


def verse_text(r):
    words = WORDS + PAIR_WORDS if r.random() < 0.3 else WORDS
    return b" ".join(r.choice(words) for _ in range(r.randint(0, 5)))


def verse_line(r, number, rtl):
    text = verse_text(r)
    if rtl:
        return text + (b" " if text else b"") + number
    return number + (b" " if text else b"") + text


def text_file(r, rows, rtl):
    """A text of a few chapters with slips in headings, numbering and blank lines."""
    odd = r.random() < 0.1
    lines = []
    if r.random() < 0.3:
        lines += [r.choice([b"The Holy Bible", b"Preface", b"Genesis"]), b""]
    order = list(range(len(rows)))
    chapter = {}
    # Now and then the whole text numbered chapter:verse, most chapters at least.
    text_form = b"%d:%d" if r.random() < 0.05 else None
    for _ in range(r.randint(0, 7)):
        pick = order[0] if r.random() < 0.6 else r.choice(order)
        if r.random() < 0.3 and len(order) > 1:
            order.append(order.pop(0))
        name = rows[pick][1]
        number = chapter.get(pick, 0) + 1
        slip = r.random()
        if slip < 0.05:
            number += r.randint(1, 3)
        elif slip < 0.08:
            number -= 1
        chapter[pick] = number
        heading = name + b" %d" % number
        slip = r.random()
        if slip < 0.06:
            heading = misspell(r, name) + b" %d" % number
        elif slip < 0.10:
            heading = name + r.choice([b"", b" ", b" intro", b" Chapter"])
        elif slip < 0.13:
            heading = name.upper() + b"  %d" % number
        elif slip < 0.15:
            heading = b" " + heading
        elif slip < 0.16:
            heading = name + b" 4294967297"
        lines.append(heading)
        if r.random() < 0.3:
            lines.append(b"")
        if r.random() < 0.1:
            lines.append(b"Chapter title")
        verse = 1
        # Now and then a whole chapter numbered in one form.
        chapter_form = text_form if text_form is not None and r.random() < 0.9 else \
            r.choice(FORMS) if r.random() < 0.05 else None
        for _ in range(r.choice([0, 1, 2, 4, 6, 9])):
            slip = r.random()
            form = chapter_form if chapter_form is not None else \
                r.choice(FORMS) if slip > 0.96 else None
            if form is not None and not rtl:
                if form.count(b"%d") == 2 and b":" in form:
                    # Sometimes with another chapter's number than the heading's.
                    written = form % (number + (1 if r.random() < 0.05 else 0), verse)
                elif form.count(b"%d") == 2:
                    written = form % (verse, verse + r.randint(1, 2))
                else:
                    written = form % verse
                text = verse_text(r)
                lines.append(written + (b" " + text if text and r.random() < 0.8 else b""))
                verse += 1 if form.count(b"%d") == 1 else 3
                continue
            if slip < 0.05:
                lines.append(verse_text(r) or b"lost")           # the number is lost
                verse += 1
                continue
            if slip < 0.09:
                number = verse + r.randint(1, 3)                 # missing verses
            elif slip < 0.12:
                number = max(0, verse - r.randint(1, 2))         # repeated or swapped
            elif slip < 0.13:
                number = r.choice([2147483648, (1 << 32) + verse])
            else:
                number = verse
            lines.append(verse_line(r, b"%d" % number, rtl))
            verse = zelbrim_model.wrap32(number) + 1
            if r.random() < 0.04:
                lines.append(b"")                                # a blank line too many
            if r.random() < 0.03:
                lines.append(b"[a note]")
        lines.append(b"")
        if r.random() < 0.2:
            lines.append(b"")
    if lines and r.random() < 0.5:
        lines.pop()
    data = b"".join(line + line_end(r, odd) for line in lines)
    if r.random() < 0.2 and data.endswith(b"\n"):
        data = data[:-1]
    if r.random() < 0.03:
        cut = r.randint(0, len(data))
        data = data[:cut] + r.choice([b"\x00", b"\x1a"]) + data[cut:]
    if r.random() < 0.02:
        data = b"\xef\xbb\xbf" + data
    return data


def rand_case(r):
    rtl = r.random() < 0.2
    if r.random() < 0.25:
        # The converter's own random inputs, for odd bytes and books files.
        books, names = differential.rand_books(r)
        text = differential.rand_input(r, names, rtl)
        against = None
    else:
        books, rows = books_file(r)
        text = text_file(r, rows, rtl)
        against = None
        if r.random() < 0.35:
            # A reference in another language: the same books under other names, sometimes
            # numbered otherwise, which the books' codes see through.
            shift = r.choice([0, 0, 10])
            ref_rows = [(number + shift, name.upper(), short) for number, name, short in rows]
            ref_books = b"".join(b"%d %s\t%s\t\n" % row for row in ref_rows)
            ref_rtl = r.random() < 0.2
            against = (ref_books, text_file(r, ref_rows, ref_rtl), ref_rtl, False)
            if r.random() < 0.3:
                # The reference in UTF-8, read with --against-utf8.
                against = (differential.utf8_of(r, ref_books, True),
                           differential.utf8_of(r, against[1], True), ref_rtl, True)
    utf8 = r.random() < 0.25
    if utf8:
        # Read as UTF-8, with UTF-8 of every sort in the files.
        books = differential.utf8_of(r, books, True)
        text = differential.utf8_of(r, text, True)
    flags = []
    if utf8:
        flags.append("--utf8")
    if rtl:
        flags.append("--rtl")
    if r.random() < 0.15:
        flags.append("--strict")
    if r.random() < 0.1:
        flags.append("-q")
    if r.random() < 0.15:
        flags.append("--all")
    if against is None and r.random() < 0.25:
        flags += ["--versification", r.choice(check_model.scheme_names() + ["auto", "auto"])]
    if r.random() < 0.3:
        flags += ["--enable", r.choice(["all", "repeated-word", "unmatched-pair"])]
    if r.random() < 0.15:
        flags += ["--ignore", ",".join(r.sample(WARNING_TAGS, r.randint(1, 3)))]
    how = r.choice(["file", "file", "dash", "none"])
    return dict(books=books, text=text, rtl=rtl, utf8=utf8, flags=flags, how=how, against=against)


def model_of(case):
    name = "text.txt" if case["how"] == "file" else "<stdin>"
    against = None
    if case["against"]:
        ref_books, ref_text, ref_rtl, ref_utf8 = case["against"]
        against = (ref_books, ref_text, ref_rtl, "ref-books.txt", "ref.txt", ref_utf8)
    flags = case["flags"]
    versification = flags[flags.index("--versification") + 1] if "--versification" in flags \
        else None
    chosen = {option: flags[flags.index(option) + 1].split(",") if option in flags else []
              for option in ("--enable", "--ignore")}
    enabled = check_model.translation.ON_REQUEST if chosen["--enable"] == ["all"] else chosen["--enable"]
    return check_model.check(case["books"], case["text"], case["rtl"], "books.txt", name,
                             "--strict" in flags, against, case["utf8"], "--all" in flags,
                             versification, enabled=enabled, ignored=chosen["--ignore"])


def run(command, folder, stdin_path):
    with open(stdin_path, "rb") as stdin, open(os.path.join(folder, "out"), "wb") as out, \
            open(os.path.join(folder, "err"), "wb") as err:
        proc = subprocess.run(command, cwd=folder, stdin=stdin, stdout=out, stderr=err,
                              timeout=60)
    with open(os.path.join(folder, "out"), "rb") as f:
        out_bytes = f.read()
    with open(os.path.join(folder, "err"), "rb") as f:
        err_bytes = f.read()
    return proc.returncode, out_bytes, err_bytes


def lone_c1(line):
    """True when a byte 0x80 to 0x9F of `line` is no part of a valid UTF-8 sequence."""
    i = 0
    while i < len(line):
        if line[i] >= 0xC2 and check_model.utf8_sequence_at(line, i):
            i += 2 if line[i] < 0xE0 else 3 if line[i] < 0xF0 else 4
            continue
        if 0x80 <= line[i] <= 0x9F:
            return True
        i += 1
    return False


def parse_diagnostics(out, problems, messages=None):
    """The diagnostics of the checker's output; `messages`, when given, receives each one's
    message text keyed by (file, line, tag)."""
    found = []
    lines = out.split(b"\n")
    if lines[-1] == b"":
        lines.pop()
    for line in lines:
        m = DIAGNOSTIC.match(line)
        if not m:
            problems.append("not a diagnostic line: %r" % line[:200])
            continue
        # C0, DEL and the C1 controls of Latin-1 are escaped; a byte 0x80 to 0x9F stands only
        # inside a whole UTF-8 character (one that --utf8 names).
        if any(b < 32 or b == 127 for b in line) or lone_c1(line):
            problems.append("control byte in a diagnostic: %r" % line[:200])
        found.append(check_model.Diagnostic(m.group(1).decode("latin-1"), int(m.group(2)),
                                            m.group(3).decode(), m.group(5).decode()))
        if messages is not None and m.group(3) != b"note":
            d = found[-1]
            messages[(d.file, d.line, d.tag)] = m.group(4)
    return found


def by_tag(diagnostics):
    table = {}
    for d in diagnostics:
        table.setdefault(d.tag, []).append((d.file, d.line, d.severity))
    return {tag: sorted(lines) for tag, lines in table.items()}


def first_error(diagnostics):
    for d in diagnostics:
        if d.severity == "error":
            return d
    return None


def prefix_lines(data, count):
    """The bytes of the first `count` lines of `data` (all of it when it has fewer)."""
    at = 0
    for _ in range(count):
        k = data.find(b"\n", at)
        if k < 0:
            return data
        at = k + 1
    return data[:at]


def converter_agrees(zelbrim, folder, case, expected, problems):
    """The checker's status and first error against the converter's own run."""
    args = ["books.txt", "N", "I"] + (["h"] if case["rtl"] else []) + (["u"] if case["utf8"] else [])

    def convert(books, text):
        with open(os.path.join(folder, "books.txt"), "wb") as f:
            f.write(books)
        with open(os.path.join(folder, "in"), "wb") as f:
            f.write(text)
        return run(zelbrim + args, folder, os.path.join(folder, "in"))

    status, out, err = convert(case["books"], case["text"])
    first = first_error(expected.diagnostics)
    stopped = status == 1 and any(err.endswith(m) for m in STOP_MESSAGES.values())
    if stopped != (first is not None):
        problems.append("zelbrim %s, the checker's first error %r"
                        % ("stops" if stopped else "does not stop", first))
        return
    if first is None:
        counts = expected.counts
        seen = dict(books=out.count(b"<BOOK "), chapters=out.count(b"<CHAPTER>"),
                    verses=out.count(b"<VERSE>"), filler=out.count(b"</VERSE>\r\n\r\n"),
                    skipped=err.count(b"\r\nSkipping: "))
        for key, value in seen.items():
            if counts[key] != value:
                problems.append("%s: checker %d, zelbrim's document %d"
                                % (key, counts[key], value))
        return
    if not err.endswith(STOP_MESSAGES[first.tag]):
        problems.append("first error %s, zelbrim says %r" % (first.tag, err[-40:]))
    # zelbrim runs up to the line before the first error and stops on that line.
    if first.file == "books.txt":
        before = convert(prefix_lines(case["books"], first.line - 1), b"")
        upto = convert(prefix_lines(case["books"], first.line), b"")
    else:
        before = convert(case["books"], prefix_lines(case["text"], first.line - 1))
        upto = convert(case["books"], prefix_lines(case["text"], first.line))
    if before[0] != 0:
        problems.append("zelbrim stops before line %d: %r" % (first.line, before[2][-40:]))
    if upto[0] != 1 or not upto[2].endswith(STOP_MESSAGES[first.tag]):
        problems.append("zelbrim does not stop at line %d" % first.line)


def check_one(index, case, checker, zelbrim, root):
    folder = os.path.join(root, str(index))
    os.makedirs(folder)
    with open(os.path.join(folder, "books.txt"), "wb") as f:
        f.write(case["books"])
    text_path = os.path.join(folder, "text.txt")
    with open(text_path, "wb") as f:
        f.write(case["text"])
    names = {"file": ["text.txt"], "dash": ["-"], "none": []}[case["how"]]
    stdin_path = text_path if case["how"] != "file" else os.devnull
    options = list(case["flags"])
    if case["against"]:
        ref_books, ref_text, ref_rtl, ref_utf8 = case["against"]
        for name, data in (("ref-books.txt", ref_books), ("ref.txt", ref_text)):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        options += ["--against", "ref-books.txt", "ref.txt"] + (["--against-rtl"] if ref_rtl
                                                                else [])
        options += ["--against-utf8"] if ref_utf8 else []
    expected = model_of(case)
    status, out, err = run(checker + options + ["books.txt"] + names, folder, stdin_path)
    problems = []
    if expected.reference_failed:
        if status != 2 or out or err.count(b"\n") != 1:
            problems.append("a reference with an error: status %d, %d bytes of diagnostics, "
                            "standard error %r" % (status, len(out), err[-200:]))
        return 2, problems
    if status != expected.status:
        problems.append("exit status: model %d, checker %d" % (expected.status, status))
    messages = {}
    got = parse_diagnostics(out, problems, messages)
    for key, numbers in expected.facts.items():
        message = messages.get(key)
        if message is None:
            continue
        # Numbers as values: a message may quote the digits as written, leading zeros and all.
        words = set(int(w) for w in re.findall(rb"(?<![0-9])-?[0-9]+", message))
        missing = [n for n in numbers if n not in words]
        if missing:
            problems.append("%s:%d [%s] does not give %r: %r" % (key[0], key[1], key[2],
                                                               missing, message))
    if first_error(got) != first_error(expected.diagnostics):
        problems.append("first error: model %r, checker %r"
                        % (first_error(expected.diagnostics), first_error(got)))
    want_tags, got_tags = by_tag(expected.diagnostics), by_tag(got)
    for tag in sorted(set(want_tags) | set(got_tags)):
        if want_tags.get(tag) != got_tags.get(tag):
            problems.append("[%s]: model %r, checker %r"
                            % (tag, want_tags.get(tag), got_tags.get(tag)))
    summary = b"" if "-q" in case["flags"] else expected.summary().encode() + b"\n"
    if err != summary:
        problems.append("standard error: model %r, checker %r" % (summary, err[-300:]))
    if zelbrim:
        converter_agrees(zelbrim, folder, case, expected, problems)
    return expected.status, problems


def too_costly(case):
    return model_of(case).counts["filler"] > FILLER_LIMIT


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("checker")
    parser.add_argument("--zelbrim")
    parser.add_argument("--count", type=int, default=400)
    parser.add_argument("--start", type=int, default=20261222)
    parser.add_argument("--keep")
    options = parser.parse_args()

    wrapper = [w for w in os.environ.get("ZELBRIM_E2E_WRAPPER", "").split(" ") if w]
    checker = wrapper + [os.path.abspath(options.checker)]
    zelbrim = wrapper + [os.path.abspath(options.zelbrim)] if options.zelbrim else None
    r = random.Random(options.start)
    cases = []
    while len(cases) < options.count:
        case = rand_case(r)
        if not too_costly(case):
            cases.append(case)
    root = tempfile.mkdtemp(prefix="zelbrim_check_differential_")
    failures = 0
    statuses = [0, 0, 0]   # no error, an error, a reference with an error
    try:
        with ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
            results = list(pool.map(
                lambda ic: check_one(ic[0], ic[1], checker, zelbrim, root), enumerate(cases)))
        for index, (status, problems) in enumerate(results):
            statuses[status] += 1
            if not problems:
                continue
            failures += 1
            case = cases[index]
            if failures <= 10:
                print("case %d (start %d): %s %s" % (index, options.start,
                                                     " ".join(case["flags"]), case["how"]))
                for p in problems[:8]:
                    print("   " + p)
            if options.keep:
                keep = os.path.join(options.keep, str(index))
                shutil.rmtree(keep, ignore_errors=True)
                os.makedirs(keep)
                for name, data in (("books.txt", case["books"]), ("text.txt", case["text"])):
                    with open(os.path.join(keep, name), "wb") as f:
                        f.write(data)
                if case["against"]:
                    for name, data in (("ref-books.txt", case["against"][0]),
                                       ("ref.txt", case["against"][1])):
                        with open(os.path.join(keep, name), "wb") as f:
                            f.write(data)
                with open(os.path.join(keep, "args"), "w") as f:
                    f.write(" ".join(case["flags"] + ["books.txt", "text.txt"]) + "\n")
    finally:
        shutil.rmtree(root, ignore_errors=True)
    print("%d random cases (%d without errors, %d with errors, %d with a failing reference): "
          "%d differ" % (len(cases), statuses[0], statuses[1], statuses[2], failures))
    if failures and options.keep:
        print("differing inputs kept under %s" % options.keep)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
