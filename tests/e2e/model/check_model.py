#!/usr/bin/env python3
"""An independent model of zelbrim-check's rules, for its fixture cases and differential test.

Written from the description of what the checker reports, one line at a time and without any
cleverness. It shares no code with the C++ program; the rules of the books file, of finding a
book and of reading a number come from the converter's own model, zelbrim_model.py.

It models what decides: the exit status, every diagnostic's file, line, severity and tag (not
the wording of its message), the summary line, the counts behind it, --against and
--versification. The schemes' chapter sizes come from the versification files and the King
James text as tools/make_versification.py reads them, not from the program's generated table.

As a library:  check(books, text, rtl, books_name, text_name, strict, against, utf8,
                     versification) -> Report
  against       None, or (refbooks, reftext, rtl, refbooks_name, reftext_name[, utf8]) as raw
                bytes
  utf8          the files are read as UTF-8, as zelbrim's option u reads them (--utf8)
  versification None, a scheme's name or "auto"
  books, text   the raw bytes of the books file and of the text, as they are on disk
  Report        .status, .diagnostics (a list of Diagnostic(file, line, severity, tag)),
                .counts (a dict), .summary() (the summary line without its line end), and
                .facts: for some diagnostics, keyed by (file, line, tag), the numbers that
                their message must give (the missing verses, the byte count after a Ctrl-Z)

As a program:  check_model.py [--rtl] [--utf8] [--strict] [-q] BOOKSFILE [TEXTFILE]
prints one line "FILE:LINE: SEVERITY: (model) [TAG]" for each diagnostic, then the summary line on
standard error, and exits with the status.
"""

import os
import sys
from collections import namedtuple

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True
import zelbrim_model as zm  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools"))
import make_versification  # noqa: E402

Diagnostic = namedtuple("Diagnostic", "file line severity tag")

LARGEST = 2147483647


def digit_run(data, start):
    """The unbounded value of the digits from `start` and the index after them."""
    value = 0
    i = start
    while i < len(data) and zm.is_digit(data[i]):
        value = value * 10 + (data[i] - 48)
        i += 1
    return value, i


def same_ignoring_case(a, b):
    if len(a) != len(b):
        return False
    for x, y in zip(a, b):
        if zm.upper(x) != zm.upper(y):
            return False
    return True


def utf8_sequence_at(data, i):
    """True when a well-formed UTF-8 sequence of two to four bytes starts at data[i]."""
    lead = data[i]
    if 0xC2 <= lead <= 0xDF:
        need, low, high = 1, 0x80, 0xBF
    elif lead == 0xE0:
        need, low, high = 2, 0xA0, 0xBF
    elif 0xE1 <= lead <= 0xEC or 0xEE <= lead <= 0xEF:
        need, low, high = 2, 0x80, 0xBF
    elif lead == 0xED:
        need, low, high = 2, 0x80, 0x9F
    elif lead == 0xF0:
        need, low, high = 3, 0x90, 0xBF
    elif 0xF1 <= lead <= 0xF3:
        need, low, high = 3, 0x80, 0xBF
    elif lead == 0xF4:
        need, low, high = 3, 0x80, 0x8F
    else:
        return False
    if i + need >= len(data):
        return False
    if not low <= data[i + 1] <= high:
        return False
    for k in range(2, need + 1):
        if not 0x80 <= data[i + k] <= 0xBF:
            return False
    return True


class File:
    """One input file as the checker reads it: the bytes before a Ctrl-Z, line by line."""

    def __init__(self, name, raw, report, utf8=False):
        self.name = name
        self.report = report
        self.utf8 = utf8
        end = raw.find(b"\x1a")
        if end >= 0 and end + 1 < len(raw):
            line = raw.count(b"\n", 0, end) + 1
            report.warn(name, line, "input-end")
            if len(raw) - end - 1 > 1:   # one byte may well be "the byte after it"
                report.facts[(name, line, "input-end")] = [len(raw) - end - 1]
        self.data = raw if end < 0 else raw[:end]
        # Whole-file findings, each reported once at the first line that shows it. A CR as
        # the last byte read runs no lines together; a byte-order mark is a finding of its
        # own, not the first multi-byte sequence.
        self.byte_order_mark = self.data.startswith(b"\xef\xbb\xbf")
        self.first_lone_cr = None
        self.first_utf8 = None
        line = 1
        for i, b in enumerate(self.data):
            if b == zm.CR and self.first_lone_cr is None:
                if i + 1 < len(self.data) and self.data[i + 1] != zm.LF:
                    self.first_lone_cr = line
            if self.byte_order_mark and i < 3:
                continue
            if b >= 0xC2 and self.first_utf8 is None and utf8_sequence_at(self.data, i):
                self.first_utf8 = line
            if b == zm.LF:
                line += 1

    def findings(self):
        found = []
        # Read as UTF-8, neither is a finding; the decoding of each line tells its own.
        if self.byte_order_mark and not self.utf8:
            found.append((1, "warning", "encoding"))
        if self.first_utf8 is not None and not self.utf8:
            found.append((self.first_utf8, "warning", "encoding"))
        if self.first_lone_cr is not None:
            found.append((self.first_lone_cr, "warning", "line-ends"))
        return found

    def stream(self):
        """The bytes as the converter reads them: every CR dropped."""
        return self.data.replace(b"\r", b"")


class Report:
    def __init__(self):
        self.diagnostics = []
        self.counts = dict(books=0, chapters=0, verses=0, filler=0, skipped=0, ignored=0)
        self.status = 0
        self.facts = {}
        # Each chapter: [book number, chapter number, heading line, VERSE elements, row].
        self.chapters = []
        self.reference_failed = False
        self.closest = ""   # what --versification auto adds to the summary line

    def warn(self, name, line, tag):
        self.diagnostics.append(Diagnostic(name, line, "warning", tag))

    def errors(self):
        return sum(1 for d in self.diagnostics if d.severity == "error")

    def warnings(self):
        return sum(1 for d in self.diagnostics if d.severity == "warning")

    def summary(self):
        def counted(n, word):
            return "%d %s%s" % (n, word, "" if n == 1 else "s")

        c = self.counts
        return ("zelbrim-check: %s, %s, %s (%d filler), %s, %s; %s, %s"
                % (counted(c["books"], "book"), counted(c["chapters"], "chapter"),
                   counted(c["verses"], "verse"), c["filler"],
                   counted(c["skipped"], "skipped line"), counted(c["ignored"], "ignored line"),
                   counted(self.errors(), "error"), counted(self.warnings(), "warning"))
                + self.closest)


def cut_at_nul(line):
    k = line.find(b"\x00")
    return (line, False) if k < 0 else (line[:k], True)


def decoding_findings(line, line_no, utf8, findings):
    """With --utf8, `line` decoded as option u decodes it, and its findings added: an encoding
    warning for bytes that are not UTF-8, an unconvertible one for characters written as ?."""
    if not utf8:
        return line
    line, unconvertible, invalid = zm.decode_utf8(line)
    if invalid:
        findings.append((line_no, "warning", "encoding"))
    if unconvertible:
        findings.append((line_no, "warning", "unconvertible"))
    return line


def load_books(name, raw, report, utf8=False, report_codes=False):
    """The book table as the checker builds it: refused lines and rows past the capacity are
    left out, each with an error, and loading goes on. Each row also gets its books-file line
    and its book code (None when it has none), which, with `report_codes`, a row without one
    is warned of."""
    f = File(name, raw, report, utf8)
    data = f.stream()
    findings = []   # (line, severity, tag), in reading order
    nul_lines = set()
    books = []
    # Pieces as the converter cuts them; a piece of a long line keeps that line's number.
    i = 0
    line = 1
    while i < len(data):
        j = i
        while j < len(data) and j - i < zm.PIECE:
            j += 1
            if data[j - 1] == zm.LF:
                break
        piece, had_nul = cut_at_nul(data[i:j])
        piece_line = line
        line += data.count(b"\n", i, j)
        i = j
        if had_nul and piece_line not in nul_lines:
            nul_lines.add(piece_line)
            findings.append((piece_line, "warning", "nul-byte"))
        piece = decoding_findings(piece, piece_line, utf8, findings)
        if piece[:1] == b"/":
            continue
        try:
            row = zm.load_book_table(piece)
        except zm.Fatal:
            findings.append((piece_line, "error", "books-file"))
            continue
        if not row:
            # A piece of nothing: only possible after a NUL at its start, which the
            # converter refuses as a blank line.
            findings.append((piece_line, "error", "books-file"))
            continue
        if len(books) >= zm.MAX_BOOKS:
            findings.append((piece_line, "error", "books-file"))
            continue
        book = row[0]
        book.line = piece_line
        book.code = row_code(piece, book)
        for _ in range(book_name_slips(book)):
            findings.append((piece_line, "warning", "book-name"))
        for earlier in books:
            if shadows(earlier.name, book.name):
                findings.append((piece_line, "warning", "unreachable-book"))
                break
        if report_codes and book.code is None:
            findings.append((piece_line, "warning", "book-code"))
        books.append(book)
    findings += f.findings()
    findings.sort(key=lambda x: x[0])
    for line_no, severity, tag in findings:
        report.diagnostics.append(Diagnostic(name, line_no, severity, tag))
    return books


def code_of(text):
    """The USFM book code that `text` is in any letter case, or None."""
    folded = bytes(zm.upper(b) for b in text)
    return folded if folded.decode("latin-1") in make_versification.BOOK_CODES else None


def row_code(line, book):
    """A row's code: its third field's (after the short name's TAB, up to a TAB or the line
    feed, space characters around it dropped) if that is a code, else its short name's."""
    i = 0
    while i < len(line) and zm.is_space(line[i]):
        i += 1
    while i < len(line) and zm.is_digit(line[i]):
        i += 1
    while i < len(line) and zm.is_space(line[i]):
        i += 1
    fields = line[i:].split(b"\t")
    third = b""
    if len(fields) > 2:
        third = fields[2].split(b"\n")[0]
        while third and zm.is_space(third[0]):
            third = third[1:]
        while third and zm.is_space(third[-1]):
            third = third[:-1]
    return code_of(third) or code_of(book.shortcut)


SCHEMES = {}


def scheme(name):
    """{code: [verses of chapter 1, ...]}, 0 for a chapter the scheme lacks; read once."""
    if name not in SCHEMES:
        for scheme_name, source, _ in make_versification.SCHEMES:
            if scheme_name == name:
                SCHEMES[name] = {c.encode(): sizes for c, sizes in (
                    make_versification.read_kjv() if source is None else
                    make_versification.read_vrs(os.path.join(make_versification.VRS, source))
                ).items()}
    return SCHEMES[name]


def scheme_names():
    return [name for name, _, _ in make_versification.SCHEMES]


def book_name_slips(book):
    """How many book-name warnings a row gets: one for a name that ends in a space character,
    one for a run of two or more space characters before the name's end (spaces typed for a
    TAB), one for an empty short name."""
    name = book.name
    end = len(name)
    while end > 0 and zm.is_space(name[end - 1]):
        end -= 1
    run = False
    for k in range(1, end):
        if zm.is_space(name[k]) and zm.is_space(name[k - 1]):
            run = True
    return (end < len(name)) + run + (book.shortcut == b"")


def shadows(earlier, later):
    """True when a heading for `later` is always taken by the row `earlier` before it."""
    n = len(earlier)
    if n == len(later):
        return same_ignoring_case(earlier, later)
    return n < len(later) and same_ignoring_case(earlier, later[:n]) and zm.is_space(later[n])


def check_text(name, raw, books, rtl, report, utf8=False):
    f = File(name, raw, report, utf8)
    findings = []
    c = report.counts
    findings += f.findings()

    state = zm.BETWEEN_CHAPTERS
    next_verse = 0
    current_book = -1
    seen_books = set()
    last_chapter = {}      # row index -> the last chapter number read for it
    heading_line = 0
    chapter_had_verse = False
    after_blank_in_chapter = False

    def close_size():
        # A chapter's size is known once the next heading or the end of the text comes.
        if report.chapters and report.chapters[-1][3] is None:
            report.chapters[-1][3] = c["verses"] - verses_before_chapter[0]

    verses_before_chapter = [0]

    def end_chapter():
        if not chapter_had_verse:
            findings.append((heading_line, "warning", "empty-chapter"))
            c["verses"] += 1
            c["filler"] += 1

    lines = zm.split_lines(f.stream())
    for index, raw_line in enumerate(lines):
        line_no = index + 1
        line, had_nul = cut_at_nul(raw_line)
        if had_nul:
            findings.append((line_no, "warning", "nul-byte"))
        line = decoding_findings(line, line_no, utf8, findings)
        end = len(line)
        while end > 0 and zm.is_space(line[end - 1]):
            end -= 1
        line = line[:end]
        blank = len(line) == 0

        if state == zm.BETWEEN_CHAPTERS:
            if blank:
                continue
            found = zm.find_book(books, line)
            if found is None:
                findings.append((line_no, "warning", "skipped-line"))
                c["skipped"] += 1
                continue
            row, n = found
            pos = n + 1
            while pos < len(line) and zm.is_space(line[pos]):
                pos += 1
            if pos >= len(line) or not zm.is_digit(line[pos]):
                # Passed over like a skipped line, but counted as the error it is.
                findings.append((line_no, "error", "heading-number"))
                continue
            value, _ = digit_run(line, pos)
            chapter = zm.wrap32(value)
            if value > LARGEST:
                findings.append((line_no, "warning", "number-wrap"))
                report.facts[(name, line_no, "number-wrap")] = [value, chapter]
            if row != current_book:
                if row in seen_books:
                    findings.append((line_no, "warning", "book-order"))
                c["books"] += 1
                seen_books.add(row)
            expected = last_chapter[row] + 1 if row in last_chapter else 1
            if chapter != expected:
                findings.append((line_no, "warning", "chapter-order"))
                report.facts[(name, line_no, "chapter-order")] = [chapter]
            last_chapter[row] = chapter
            current_book = row
            c["chapters"] += 1
            close_size()
            report.chapters.append([books[row].number, chapter, line_no, None, row])
            verses_before_chapter[0] = c["verses"]
            heading_line = line_no
            chapter_had_verse = False
            state = zm.AFTER_HEADING
            continue

        if state == zm.AFTER_HEADING:
            if blank:
                continue
            state = zm.IN_CHAPTER
            next_verse = 1

        if blank:
            end_chapter()
            state = zm.BETWEEN_CHAPTERS
            continue
        verse = zm.verse_line(line, rtl)
        if verse is None:
            findings.append((line_no, "warning", "ignored-line"))
            c["ignored"] += 1
            continue
        value = verse_number_unbounded(line, rtl)
        number = zm.wrap32(value)
        if value > LARGEST:
            findings.append((line_no, "warning", "number-wrap"))
            report.facts[(name, line_no, "number-wrap")] = [value, number]
        if number < next_verse:
            findings.append((line_no, "error", "verse-order"))
            report.facts[(name, line_no, "verse-order")] = [number, next_verse]
        elif number > next_verse:
            findings.append((line_no, "warning", "verse-gap"))
            report.facts[(name, line_no, "verse-gap")] = [next_verse, number - 1]
            c["verses"] += number - next_verse
            c["filler"] += number - next_verse
        c["verses"] += 1
        chapter_had_verse = True
        next_verse = number + 1

    if state in (zm.AFTER_HEADING, zm.IN_CHAPTER):
        end_chapter()
    close_size()
    findings.sort(key=lambda x: x[0])
    for line_no, severity, tag in findings:
        report.diagnostics.append(Diagnostic(name, line_no, severity, tag))


def verse_number_unbounded(line, rtl):
    start = 0
    while zm.is_space(line[start]):
        start += 1
    text = line[start:]
    if not rtl:
        return digit_run(text, 0)[0]
    run = len(text) - 1
    while run > 0 and zm.is_digit(text[run - 1]):
        run -= 1
    return digit_run(text, run)[0]


def compare_structure(report, text_name, books, reference, reference_name, reference_books):
    """The versification warnings: chapters matched by book code, or by book number when a
    chapter of either text is of a book without a code, and chapter number, the first of a
    repeated one counting; the text's chapters in its order, then those only the reference
    has, in its order."""
    by_code = all(books[c[4]].code for c in report.chapters) and \
        all(reference_books[c[4]].code for c in reference.chapters)

    def first_of_each(chapters, rows):
        table = {}
        for number, chapter, line, size, row in chapters:
            table.setdefault((rows[row].code if by_code else number, chapter), (line, size))
        return table

    ours = first_of_each(report.chapters, books)
    theirs = first_of_each(reference.chapters, reference_books)
    for key, (line, size) in ours.items():
        if key not in theirs or theirs[key][1] != size:
            report.warn(text_name, line, "versification")
    for key, (line, size) in theirs.items():
        if key not in ours:
            report.warn(reference_name, line, "versification")


def scheme_differences(report, books, sizes):
    """The differences from a scheme, as (line, in the books file, facts): each chapter of the
    text (of a book with a code, the first of a repeated one) that the scheme lacks or sizes
    otherwise, at its heading; for each book the text has, each run of consecutive chapters
    that the scheme has and the text lacks, at the books-file line of the book's first chapter.
    Also the number of chapters they cover."""
    found, chapters, seen, first_row = [], 0, set(), {}
    for number, chapter, line, size, row in report.chapters:
        code = books[row].code
        if code is None or (code, chapter) in seen:
            continue
        seen.add((code, chapter))
        first_row.setdefault(code, row)
        theirs = sizes.get(code, [])
        want = theirs[chapter - 1] if 1 <= chapter <= len(theirs) else 0
        if want != size:
            found.append((line, False, [chapter, size] + ([want] if want else [])))
            chapters += 1
    runs = []
    for code, row in first_row.items():
        run = None
        for chapter, want in enumerate(sizes.get(code, []), 1):
            if want == 0 or (code, chapter) in seen:
                run = None
                continue
            chapters += 1
            if run is None:
                run = [books[row].line, chapter, chapter, want]
                runs.append(run)
            else:
                run[2] = chapter
    for line, first, last, want in sorted(runs, key=lambda r: r[0]):
        found.append((line, True, [first, want] if first == last else [first, last, last - first + 1]))
    return found, chapters


def compare_with_scheme(report, books, books_name, text_name, name):
    if name == "auto":
        ranking = sorted(((scheme_differences(report, books, scheme(n))[1], i, n)
                          for i, n in enumerate(scheme_names())))
        name = ranking[0][2]
        if not any(books[c[4]].code for c in report.chapters):
            report.closest = "; no versification is closest: no chapter is of a book with a code"
        else:
            report.closest = "; closest versification: %s, %d chapter%s (%s)" % (
                name, ranking[0][0], " differs" if ranking[0][0] == 1 else "s differ",
                ", ".join("%s %d" % (n, count) for count, _, n in ranking[1:]))
    for line, in_books_file, facts in scheme_differences(report, books, scheme(name))[0]:
        where = books_name if in_books_file else text_name
        report.warn(where, line, "versification")
        # Runs that share a books-file line share the key: no numbers are asked of them.
        key = (where, line, "versification")
        report.facts[key] = [] if key in report.facts else facts


def check(books, text, rtl=False, books_name="books.txt", text_name="<stdin>", strict=False,
          against=None, utf8=False, versification=None):
    report = Report()
    table = load_books(books_name, books, report, utf8, versification is not None)
    check_text(text_name, text, table, rtl, report, utf8)
    if against is not None:
        ref_books, ref_text, ref_rtl, ref_books_name, ref_text_name = against[:5]
        ref_utf8 = len(against) > 5 and against[5]
        reference = Report()
        ref_table = load_books(ref_books_name, ref_books, reference, ref_utf8)
        check_text(ref_text_name, ref_text, ref_table, ref_rtl, reference, ref_utf8)
        if reference.errors():
            # One line on standard error says so; nothing else is written.
            report.status = 2
            report.reference_failed = True
            return report
        compare_structure(report, text_name, table, reference, ref_text_name, ref_table)
    if versification is not None:
        compare_with_scheme(report, table, books_name, text_name, versification)
    if report.errors() or (strict and report.warnings()):
        report.status = 1
    return report


def main(argv):
    rtl = strict = quiet = utf8 = False
    names = []
    for arg in argv:
        if arg == "--rtl":
            rtl = True
        elif arg == "--utf8":
            utf8 = True
        elif arg == "--strict":
            strict = True
        elif arg == "-q":
            quiet = True
        else:
            names.append(arg)
    if len(names) not in (1, 2):
        sys.stderr.write("usage: check_model.py [--rtl] [--utf8] [--strict] [-q] BOOKSFILE [TEXTFILE]\n")
        return 2
    with open(names[0], "rb") as f:
        books = f.read()
    if len(names) == 1 or names[1] == "-":
        text, text_name = sys.stdin.buffer.read(), "<stdin>"
    else:
        with open(names[1], "rb") as f:
            text, text_name = f.read(), names[1]
    report = check(books, text, rtl, names[0], text_name, strict, utf8=utf8)
    for d in report.diagnostics:
        print("%s:%d: %s: (model) [%s]" % (d.file, d.line, d.severity, d.tag))
    if not quiet:
        sys.stderr.write(report.summary() + "\n")
    return report.status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
