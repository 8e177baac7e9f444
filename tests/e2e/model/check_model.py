#!/usr/bin/env python3
"""An independent model of zelbrim-check's rules, for its fixture cases and differential test.

Written from the description of what the checker reports, one line at a time and without any
cleverness. It shares no code with the C++ program; the rules of the books file, of finding a
book and of reading a number come from the converter's own model, zelbrim_model.py.

It models what decides: the exit status, every diagnostic's file, line, severity and tag (not
the wording of its message), the summary line, the counts behind it, --against,
--versification, --enable, --ignore and the lines of --inventory. A cause and the lines lost
with it are one diagnostic at the cause; at most 20 diagnostics of a tag are shown, then one
note counts the rest; with --all every one is shown, and each folded line gets a note of its
own. The schemes' chapter sizes come from the versification files and the King James text as
tools/make_versification.py reads them, not from the program's generated table.

As a library:  check(books, text, rtl, books_name, text_name, strict, against, utf8, all,
                     versification, enabled, ignored) -> Report
  against       None, or (refbooks, reftext, rtl, refbooks_name, reftext_name[, utf8]) as raw
                bytes
  utf8          the files are read as UTF-8, as zelbrim's option u reads them (--utf8)
  all           every diagnostic is shown, with a note for each folded line (--all)
  versification None, a scheme's name or "auto"
  books, text   the raw bytes of the books file and of the text, as they are on disk
  Report        .status, .diagnostics (a list of Diagnostic(file, line, severity, tag)),
                .counts (a dict), .summary() (the summary line without its line end), and
                .facts: for some diagnostics, keyed by (file, line, tag), the numbers that
                their message must give (the missing verses, the byte count after a Ctrl-Z)

As a program:  check_model.py [--rtl] [--utf8] [--strict] [-q] [--all] BOOKSFILE [TEXTFILE]
prints one line "FILE:LINE: SEVERITY: (model) [TAG]" for each diagnostic, then the summary line on
standard error, and exits with the status.
"""

import copy
import os
import sys
from collections import namedtuple

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True
import zelbrim_model as zm  # noqa: E402
import check_model_text as translation  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools"))
import make_versification  # noqa: E402

Diagnostic = namedtuple("Diagnostic", "file line severity tag")

LARGEST = 2147483647
SHOWN_PER_TAG = 20
BYTE_ORDER_MARK = b"\xef\xbb\xbf"


def fold_case(b):
    return zm.upper(b)


def edit_distance(a, b, limit):
    """Levenshtein distance with ASCII letters compared without regard to case; any value
    above `limit` is limit + 1."""
    if abs(len(a) - len(b)) > limit:
        return limit + 1
    row = list(range(len(b) + 1))
    for i in range(1, len(a) + 1):
        previous, row[0] = row[0], i
        for j in range(1, len(b) + 1):
            cost = 0 if fold_case(a[i - 1]) == fold_case(b[j - 1]) else 1
            previous, row[j] = row[j], min(row[j] + 1, row[j - 1] + 1, previous + cost)
    return min(row[len(b)], limit + 1)


def nearest_book(books, word):
    """The first row nearest to `word` when it is near enough to be a slip: a third of the
    word's letters, at least two and at most five."""
    limit = min(max(len(word) // 3, 2), 5)
    best, best_distance = None, limit + 1
    for index, book in enumerate(books):
        d = edit_distance(word, book.name, limit)
        if d < best_distance:
            best, best_distance = index, d
    return best


def heading_words(line):
    """The words of a line that looks like a heading, words, space characters and a number at
    the end, or None."""
    end = len(line)
    while end > 0 and zm.is_digit(line[end - 1]):
        end -= 1
    if end == len(line):
        return None
    words_end = end
    while words_end > 0 and zm.is_space(line[words_end - 1]):
        words_end -= 1
    if words_end == end or words_end == 0 or words_end > zm.MAX_NAME or zm.is_space(line[0]):
        return None
    words = line[:words_end]
    if not any(zm.is_letter(b) for b in words):
        return None
    return words


def find_book_named(books, text):
    """The first row whose name, ASCII case ignored, begins `text` and is followed in it by a
    space character or ends it: (row index, name length), or None."""
    for index, book in enumerate(books):
        n = len(book.name)
        if n > len(text) or (n < len(text) and not zm.is_space(text[n])):
            continue
        if same_ignoring_case(text[:n], book.name):
            return index, n
    return None


def glued_to_number(books, line):
    """True when a row's name begins the line and a digit follows it at once."""
    return any(len(b.name) < len(line) and zm.is_digit(line[len(b.name)])
               and same_ignoring_case(line[:len(b.name)], b.name) for b in books)


def heading_like(books, line, line_no, verse_like):
    """True when a skipped line is a heading that does not work, so that the verse lines
    after it are lost with it."""
    if line.startswith(BYTE_ORDER_MARK):
        rest = line[3:]
        found = zm.find_book(books, rest)
        if found is not None:
            pos = found[1] + 1
            while pos < len(rest) and zm.is_space(rest[pos]):
                pos += 1
            if pos < len(rest) and zm.is_digit(rest[pos]):
                return True
    words = heading_words(line)
    if words is not None:
        if any(b.shortcut != b"" and same_ignoring_case(words, b.shortcut) for b in books):
            return True
        if nearest_book(books, words) is not None:
            return True
    if verse_like:
        return False
    start = 0
    while start < len(line) and zm.is_space(line[start]):
        start += 1
    if start > 0 and zm.find_book(books, line[start:]) is not None:
        return True
    named = find_book_named(books, line)
    if named is not None and named[1] == len(line):
        return True
    if words is not None:
        return True
    return glued_to_number(books, line)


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


def first_windows_1252(data):
    """The line of the first byte 0x80 to 0x9F that no UTF-8 sequence holds: a sequence is
    read byte by byte, and a byte that does not fit it starts afresh."""
    i, line = 0, 1
    while i < len(data):
        b = data[i]
        if b < 0x80:
            line += b == zm.LF
            i += 1
            continue
        need, low, high = 0, 0x80, 0xBF
        if 0xC2 <= b <= 0xDF:
            need = 1
        elif 0xE0 <= b <= 0xEF:
            need, low, high = 2, 0xA0 if b == 0xE0 else 0x80, 0x9F if b == 0xED else 0xBF
        elif 0xF0 <= b <= 0xF4:
            need, low, high = 3, 0x90 if b == 0xF0 else 0x80, 0x8F if b == 0xF4 else 0xBF
        elif b <= 0x9F:
            return line
        i += 1
        while need > 0 and i < len(data) and low <= data[i] <= high:
            low, high = 0x80, 0xBF
            need -= 1
            i += 1
    return None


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
        self.first_windows_1252 = first_windows_1252(self.data)
        # The last line has no line end, and no Ctrl-Z ended the file.
        self.ends_inside_line = end < 0 and self.data != b"" and self.data[-1] not in (zm.LF, zm.CR)
        self.last_line = self.data.count(b"\n") + 1

    def findings(self):
        found = []
        # Read as UTF-8, neither is a finding; the decoding of each line tells its own.
        if self.byte_order_mark and not self.utf8:
            found.append((1, "warning", "encoding"))
        if self.first_utf8 is not None and not self.utf8:
            found.append((self.first_utf8, "warning", "encoding"))
        if self.first_lone_cr is not None:
            found.append((self.first_lone_cr, "warning", "line-ends"))
        if self.first_windows_1252 is not None and not self.utf8:
            found.append((self.first_windows_1252, "warning", "encoding"))
        return found

    def stream(self):
        """The bytes as the converter reads them: every CR dropped."""
        return self.data.replace(b"\r", b"")


class Report:
    def __init__(self):
        self.diagnostics = []
        self.hidden = dict(error=0, warning=0)   # past the cap: counted, not shown
        self.order = []   # every diagnostic in the order it is reported
        self.counts = dict(books=0, chapters=0, verses=0, filler=0, skipped=0, ignored=0)
        self.status = 0
        self.facts = {}
        # Each chapter: [book number, chapter number, heading line, VERSE elements, row].
        self.chapters = []
        self.reference_failed = False
        self.inventory = []   # (verse text, file, line) of each verse line
        self.closest = ""   # what --versification auto adds to the summary line
        self.letters_line = 0   # the first verse line with a letter above ASCII inside a word

    def warn(self, name, line, tag):
        self.order.append(Diagnostic(name, line, "warning", tag))

    def errors(self):
        return sum(1 for d in self.diagnostics if d.severity == "error") + self.hidden["error"]

    def warnings(self):
        return sum(1 for d in self.diagnostics if d.severity == "warning") + self.hidden["warning"]

    def cap(self, order):
        """Shows at most SHOWN_PER_TAG diagnostics of a tag, counted in the order they are
        reported (`order`, a list of Diagnostic), and puts one note at the first one not shown."""
        shown, hidden_at, kept = {}, {}, set()
        for index, d in enumerate(order):
            if d.severity == "note":
                kept.add(index)
                continue
            shown[d.tag] = shown.get(d.tag, 0) + 1
            if shown[d.tag] <= SHOWN_PER_TAG:
                kept.add(index)
            else:
                self.hidden[d.severity] += 1
                hidden_at.setdefault(d.tag, d)
        result = [d for index, d in enumerate(order) if index in kept]
        for tag, d in hidden_at.items():
            result.append(Diagnostic(d.file, d.line, "note", tag))
        return result

    def summary(self):
        def counted(n, word):
            return "%d %s%s" % (n, word, "" if n == 1 else "s")

        c = self.counts
        note = ""
        if self.letters_line:
            note = ("zelbrim-check: note: letters above ASCII stand inside words (the first at %s:%d): "
                    "zelbrim writes each such letter as a unit of its own (\"Jes \u00fa s\" for "
                    "\"Jes\u00fas\") unless it is given option l\n" % (self.letters_file, self.letters_line))
        return note + ("zelbrim-check: %s, %s, %s (%d filler), %s, %s; %s, %s"
                % (counted(c["books"], "book"), counted(c["chapters"], "chapter"),
                   counted(c["verses"], "verse"), c["filler"],
                   counted(c["skipped"], "skipped line"), counted(c["ignored"], "ignored line"),
                   counted(self.errors(), "error"), counted(self.warnings(), "warning"))
                + self.closest)


def cut_at_nul(line):
    k = line.find(b"\x00")
    return (line, False) if k < 0 else (line[:k], True)


def latin1_letter(b):
    return b >= 0xC0 and b not in (0xD7, 0xF7) or b in (0xAA, 0xB5, 0xBA)


def letter_inside_word(text):
    """True when a letter of ISO-8859-1 above ASCII stands next to a letter."""
    def letter(b):
        return 0x41 <= b <= 0x5A or 0x61 <= b <= 0x7A or latin1_letter(b)
    return any(latin1_letter(b) and ((k > 0 and letter(text[k - 1])) or (k + 1 < len(text) and letter(text[k + 1])))
               for k, b in enumerate(text))


SCRIPTS = (("Greek", ((0x370, 0x3FF), (0x1F00, 0x1FFF))),
           ("Cyrillic", ((0x400, 0x52F), (0x2DE0, 0x2DFF), (0xA640, 0xA69F))),
           ("Hebrew", ((0x590, 0x5FF), (0xFB1D, 0xFB4F))),
           ("Arabic", ((0x600, 0x6FF), (0x750, 0x77F), (0xFB50, 0xFDFF), (0xFE70, 0xFEFC))),
           ("Chinese", ((0x3400, 0x4DBF), (0x4E00, 0x9FFF), (0xF900, 0xFAFF), (0x20000, 0x2FFFF))))


def script_finding(raw):
    """With --utf8: the line of the one unconvertible finding of a file whose letters are
    mostly of a script ISO-8859-1 lacks (the first letter of the script with the most), or
    None. Letters are counted in the file's bytes up to a Ctrl-Z."""
    end = raw.find(b"\x1a")
    data = raw if end < 0 else raw[:end]
    latin1, counts, first = 0, [0] * len(SCRIPTS), [0] * len(SCRIPTS)
    line, k = 1, 0
    while k < len(data):
        b = data[k]
        if b < 0x80:
            if b == 0x0A:
                line += 1
            elif 0x41 <= b <= 0x5A or 0x61 <= b <= 0x7A:
                latin1 += 1
            k += 1
            continue
        code = None
        for size in (2, 3, 4):
            try:
                decoded = data[k:k + size].decode("utf-8")
            except UnicodeDecodeError:
                continue
            code = ord(decoded)
            break
        if code is None:
            k += 1
            continue
        k += size
        if code < 0x100:
            latin1 += latin1_letter(code)
            continue
        for n, (_, ranges) in enumerate(SCRIPTS):
            if any(lo <= code <= hi for lo, hi in ranges):
                counts[n] += 1
                first[n] = first[n] or line
    if sum(counts) <= latin1:
        return None
    return first[counts.index(max(counts))]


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


def refusal_reason(piece, continued):
    """Why a books-file piece that zelbrim refuses is refused, as a key: lines refused alike are
    one error, at the first of them."""
    i = 0
    meant = b""   # the book name the line meant, when headings would use one
    while i < len(piece) and zm.is_space(piece[i]):
        i += 1
    if i == len(piece) or not zm.is_digit(piece[i]):
        rest = piece[i:]
        reason = "blank" if not rest else "mark" if piece.startswith(BYTE_ORDER_MARK) \
            else "slash" if rest[:1] == b"/" else "no number"
    else:
        i += len(digits_at(piece, i))
        while i < len(piece) and zm.is_space(piece[i]):
            i += 1
        tab = piece.find(b"\t", i)
        if i == len(piece):
            reason = "number alone"
        elif tab < 0:
            shown = piece[i:].split(b"\n")[0]
            runs = [k for k in range(1, len(shown)) if zm.is_space(shown[k]) and zm.is_space(shown[k - 1])]
            reason = "spaces for the TAB" if runs else "no TAB"
            meant = shown[:runs[0] - 1] if runs else shown
        else:
            rest = piece[tab + 1:]
            end = rest.find(b"\t")
            shortcut = rest if end < 0 else rest[:end]
            if end < 0 and shortcut.endswith(b"\n"):
                shortcut = shortcut[:-1]
            reason = "long name" if tab - i > zm.MAX_NAME else \
                "long short name" if len(shortcut) > zm.MAX_SHORTCUT else "table full"
            if reason != "long name":
                meant = piece[i:tab]
    if reason == "mark":
        # The mark hides a line that may be a book line: its book is lost as any other.
        (behind, _), hidden = refusal_reason(piece[len(BYTE_ORDER_MARK):], continued)
        meant = hidden if behind != "mark" else b""
    return (reason, continued), meant


class LostBooks:
    """The findings of refused lines and spoilt names, held for the text: the headings that
    name their books are counted in them. Findings and names in the order they come."""

    def __init__(self):
        self.findings = []   # [line, severity, tag]
        self.names = []      # (name, index of its finding)

    def add(self, line, severity, tag, names):
        self.findings.append((line, severity, tag))
        for n in names:
            if n:
                self.names.append((n, len(self.findings) - 1))

    def claim(self, words):
        """The finding a heading naming `words` goes to, or None."""
        for n, index in self.names:
            if same_ignoring_case(words, n):
                return self.findings[index]
        return None


def load_books(name, raw, report, utf8=False, all_shown=False, lost=None, report_codes=False):
    """The book table as the checker builds it: refused lines and rows past the capacity are
    left out, each with an error, and loading goes on; lines refused for the same reason are
    one error at the first of them. Each row also gets its books-file line and its book code
    (None when it has none), which, with `report_codes`, a row without one is warned of."""
    f = File(name, raw, report, utf8)
    data = f.stream()
    findings = []   # (line, severity, tag), in reading order
    nul_lines = set()
    books = []
    # Pieces as the converter cuts them; a piece of a long line keeps that line's number.
    i = 0
    line = 1
    refusals = {}   # reason -> the line of the first line refused for it
    last_piece_line = 0

    def refuse(piece, piece_line, continued):
        key, meant = refusal_reason(piece, continued)
        if key in refusals:
            if all_shown:
                findings.append((piece_line, "note", "books-file"))
            refusals[key][1] += 1
            refusals[key][2].append(meant)
            return
        refusals[key] = [piece_line, 0, [meant]]
        if lost is None:
            findings.append((piece_line, "error", "books-file"))

    while i < len(data):
        j = i
        while j < len(data) and j - i < zm.PIECE:
            j += 1
            if data[j - 1] == zm.LF:
                break
        piece, had_nul = cut_at_nul(data[i:j])
        piece_line = line
        continued = piece_line == last_piece_line
        last_piece_line = piece_line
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
            refuse(piece, piece_line, continued)
            continue
        if not row:
            # A piece of nothing: only possible after a NUL at its start, which the
            # converter refuses as a blank line.
            refuse(piece, piece_line, continued)
            continue
        if len(books) >= zm.MAX_BOOKS:
            refuse(piece, piece_line, continued)
            continue
        book = row[0]
        book.line = piece_line
        book.code = row_code(piece, book)
        slips = book_name_slips(book)
        spoilt = spoilt_name(book.name)
        if spoilt is not None and lost is not None:
            # Held for the text, with the name its headings would use.
            lost.add(piece_line, "warning", "book-name", [spoilt])
            slips -= 1
        for _ in range(slips):
            findings.append((piece_line, "warning", "book-name"))
        for earlier in books:
            if shadows(earlier.name, book.name):
                findings.append((piece_line, "warning", "unreachable-book"))
                break
        if report_codes and book.code is None:
            findings.append((piece_line, "warning", "book-code"))
        books.append(book)
    for (first_line, more, names) in refusals.values():
        if more:
            report.facts[(name, first_line, "books-file")] = [more]
        if lost is not None:
            lost.add(first_line, "error", "books-file", names)
    findings += f.findings()
    findings.sort(key=lambda x: x[0])
    for line_no, severity, tag in findings:
        report.order.append(Diagnostic(name, line_no, severity, tag))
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


def spoilt_name(name):
    """The name that headings of a row whose name a slip spoilt would use: without its trailing
    space characters, or up to a run of them; None for a name without such a slip."""
    if zm.is_space(name[-1]):
        return name.rstrip(b" \t\n\v\f\r")
    for k in range(1, len(name)):
        if zm.is_space(name[k]) and zm.is_space(name[k - 1]):
            return name[:k - 1]
    return None


def book_name_slips(book):
    """How many book-name warnings a row gets: one for a name that ends in a space character,
    one for a run of two or more space characters before the name's end (spaces typed for a
    TAB), one for an empty short name, one for each of name and short name that holds a byte
    the BOOK line cannot hold (the line feed that ends a short name aside)."""
    name = book.name
    end = len(name)
    while end > 0 and zm.is_space(name[end - 1]):
        end -= 1
    run = False
    for k in range(1, end):
        if zm.is_space(name[k]) and zm.is_space(name[k - 1]):
            run = True
    shortcut = book.shortcut[:-1] if book.shortcut.endswith(b"\n") else book.shortcut
    # A quote, an angle bracket or a control byte, written as it stands into the BOOK line.
    markup = sum(1 for field in (name, shortcut) if any(b in b'"<>' or b < 32 or b == 127 for b in field))
    return (end < len(name) or run) + (book.shortcut == b"") + markup


def shadows(earlier, later):
    """True when a heading for `later` is always taken by the row `earlier` before it."""
    n = len(earlier)
    if n == len(later):
        return same_ignoring_case(earlier, later)
    return n < len(later) and same_ignoring_case(earlier, later[:n]) and zm.is_space(later[n])


class Fold:
    """A cause and the lines folded into it: one diagnostic at the cause's line."""

    def __init__(self, line, severity, tag, kind):
        self.line, self.severity, self.tag, self.kind = line, severity, tag, kind
        self.first = self.last = None
        self.count = 0
        # Chapter:verse only: the chapters whose first verses that form leaves out, the verses
        # left out, and the first and last line of them.
        self.gap_chapters = self.gap_verses = 0
        self.gap_first = self.gap_last = None


def dash_length(text):
    if text[:1] in (b"-", b"\x96"):
        return 1
    return 3 if text.startswith(b"\xe2\x80\x93") else 0


def digits_at(text, start):
    end = start
    while end < len(text) and zm.is_digit(text[end]):
        end += 1
    return text[start:end]


def verse_form(line):
    """The form of a left-to-right verse line's number that zelbrim does not read as meant:
    (form, the number it ends at for a range), or None."""
    start = 0
    while zm.is_space(line[start]):
        start += 1
    after = line[start + len(digits_at(line, start)):]
    if not after:
        return None
    alone = len(after) == 1 or zm.is_space(after[1])
    if after[0] in b".)" and alone:
        return "mark", 0
    if 0x61 <= after[0] <= 0x7A and alone:
        return "segment", 0
    if after[0] == 0x3A and len(after) > 1 and zm.is_digit(after[1]):
        return "chapter:verse", 0
    dash = dash_length(after)
    if dash and len(after) > dash and zm.is_digit(after[dash]):
        end = digits_at(after, dash)
        return "range", int(end) if len(end) <= 9 else 0
    return None


def bracketed(line):
    """True when the line begins with a number in brackets: [1], (1), {1}."""
    text = line.lstrip(b" \t\n\v\f\r")
    if len(text) < 3 or text[0] not in b"[({":
        return False
    digits = digits_at(text, 1)
    closer = b"])}"[b"[({".index(text[0])]
    return len(digits) > 0 and len(text) > 1 + len(digits) and text[1 + len(digits)] == closer


def check_text(name, raw, books, rtl, report, utf8=False, all_shown=False, lost=None):
    f = File(name, raw, report, utf8)
    findings = []
    c = report.counts
    findings += f.findings()
    folds = dict(skipped=None, blank=None, ignored=None, direction=None, nobooks=None, order=None)
    forms = ("mark", "brackets", "chapter:verse", "range", "segment")
    for form in forms:
        folds[form] = None
    range_start = range_end = 0

    def note_form(form, line_no):
        if folds[form] is not None:
            add_to(form, line_no)
        else:
            open_fold(form, line_no, "warning", "verse-format")

    def open_fold(which, line_no, severity, tag):
        folds[which] = Fold(line_no, severity, tag, which)

    def add_to(which, line_no):
        fold = folds[which]
        fold.count += 1
        if fold.first is None:
            fold.first = line_no
        fold.last = line_no
        if all_shown:
            findings.append((line_no, "note", fold.tag))

    def close(which):
        fold = folds[which]
        folds[which] = None
        if fold is None or fold.kind == "silent":
            return
        findings.append((fold.line, fold.severity, fold.tag))
        if fold.kind in ("direction", "nobooks") or fold.tag == "verse-format":
            numbers = [fold.count + 1] if fold.count else []
            if fold.kind == "direction" and direction_empty[0]:
                numbers.append(direction_empty[0])
        else:
            numbers = [fold.first] if fold.count == 1 else [fold.first, fold.last, fold.count] \
                if fold.count else []
        if fold.kind == "order":
            numbers = report.facts.get((name, fold.line, fold.tag), []) + numbers
        if fold.gap_chapters:
            numbers += [fold.gap_first, fold.gap_last]
            if fold.gap_chapters > 1:
                numbers.append(fold.gap_chapters)
            if fold.gap_chapters > 1 or fold.gap_verses > 1:
                numbers.append(fold.gap_verses)
        if numbers:
            report.facts[(name, fold.line, fold.tag)] = numbers

    def drop(which):
        folds[which] = None

    state = zm.BETWEEN_CHAPTERS
    next_verse = 0
    current_book = -1
    seen_books = set()
    last_chapter = {}      # row index -> the last chapter number read for it
    heading_line = 0
    chapter_had_verse = False
    after_blank = False   # a blank line ended a chapter, and only verse lines came since

    def close_size():
        # A chapter's size is known once the next heading or the end of the text comes.
        if report.chapters and report.chapters[-1][3] is None:
            report.chapters[-1][3] = c["verses"] - verses_before_chapter[0]

    verses_before_chapter = [0]

    guillemets = [translation.Chapter()]
    # Chapters left empty only by lines numbered at the other end go with the direction's
    # finding; the lines of the open chapter: [left out, of them numbered at the other end].
    direction_empty = [0]
    chapter_lines = [0, 0]

    def end_chapter():
        if not chapter_had_verse:
            if folds["direction"] is not None and 0 < chapter_lines[1] == chapter_lines[0]:
                direction_empty[0] += 1
                if all_shown:
                    findings.append((heading_line, "note", "ignored-line"))
            else:
                findings.append((heading_line, "warning", "empty-chapter"))
            c["verses"] += 1
            c["filler"] += 1
        open_line = guillemets[0].end()
        if open_line is not None:
            findings.append((open_line, "warning", "unmatched-pair"))

    lines = zm.split_lines(f.stream())
    for index, raw_line in enumerate(lines):
        line_no = index + 1
        line, had_nul = cut_at_nul(raw_line)
        if had_nul:
            findings.append((line_no, "warning", "nul-byte"))
        undecoded = line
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
                c["skipped"] += 1
                if not books:
                    # One cause for every line: the books file names no book.
                    if folds["nobooks"] is not None:
                        add_to("nobooks", line_no)
                    else:
                        open_fold("nobooks", line_no, "warning", "skipped-line")
                    continue
                verse_like = zm.verse_line(line, rtl) is not None
                after = after_blank and verse_like
                if not verse_like:
                    after_blank = False
                # A line that is a heading that does not work is a cause of its own, verse
                # line or not.
                like = heading_like(books, line, line_no, verse_like)
                fold = folds["skipped"]
                if verse_like and not like and fold is not None and \
                        (fold.count == 0 or line_no == fold.last + 1):
                    add_to("skipped", line_no)
                    continue
                close("skipped")
                if not like and after and folds["blank"] is not None:
                    folds["skipped"], folds["blank"] = folds["blank"], None
                    add_to("skipped", line_no)
                    continue
                drop("blank")
                words = heading_words(line)
                claimed = lost.claim(words) if like and lost is not None and words is not None else None
                if claimed is not None:
                    # The books file lost this book: its finding counts the heading, and the
                    # verse lines after it go with it, untold.
                    folds["skipped"] = Fold(line_no, claimed[1], claimed[2], "silent")
                    if all_shown:
                        findings.append((line_no, "note", claimed[2]))
                    continue
                if like:
                    open_fold("skipped", line_no, "warning", "skipped-line")
                else:
                    findings.append((line_no, "warning", "skipped-line"))
                continue
            close("skipped")
            drop("blank")
            after_blank = False
            row, n = found
            pos = n + 1
            while pos < len(line) and zm.is_space(line[pos]):
                pos += 1
            if pos >= len(line) or not zm.is_digit(line[pos]):
                # Passed over like a skipped line, but counted as the error it is; the verse
                # lines after it are lost with it.
                open_fold("skipped", line_no, "error", "heading-number")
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
            guillemets[0] = translation.Chapter()
            chapter_lines[:] = [0, 0]
            state = zm.AFTER_HEADING
            continue

        if state == zm.AFTER_HEADING:
            if blank:
                continue
            state = zm.IN_CHAPTER
            next_verse = 1

        if blank:
            close("ignored")
            range_end = 0
            end_chapter()
            state = zm.BETWEEN_CHAPTERS
            after_blank = True
            open_fold("blank", line_no, "warning", "skipped-line")
            continue
        verse = zm.verse_line(line, rtl)
        if verse is None:
            c["ignored"] += 1
            chapter_lines[0] += 1
            found = zm.find_book(books, line)
            if found is not None and is_heading(line, found):
                findings.append((line_no, "warning", "ignored-line"))
                continue
            start = 0
            while zm.is_space(line[start]):
                start += 1
            if not rtl and bracketed(line):
                close("ignored")
                note_form("brackets", line_no)
                continue
            if zm.is_digit(line[start] if rtl else line[-1]):
                chapter_lines[1] += 1
                close("ignored")
                if folds["direction"] is not None:
                    add_to("direction", line_no)
                else:
                    open_fold("direction", line_no, "warning", "ignored-line")
                continue
            fold = folds["ignored"]
            if fold is not None and line_no == (fold.line if fold.count == 0 else fold.last) + 1:
                add_to("ignored", line_no)
                continue
            close("ignored")
            open_fold("ignored", line_no, "warning", "ignored-line")
            continue
        close("ignored")
        value = verse_number_unbounded(line, rtl)
        number = zm.wrap32(value)
        if value > LARGEST:
            findings.append((line_no, "warning", "number-wrap"))
            report.facts[(name, line_no, "number-wrap")] = [value, number]
        form = None if rtl else verse_form(line)
        gap_of_form = 0
        if number < next_verse and form is not None and form[0] == "chapter:verse":
            # One error at the first such line holds every later one: they share the cause.
            if folds["order"] is not None:
                add_to("order", line_no)
            else:
                open_fold("order", line_no, "error", "verse-order")
                report.facts[(name, line_no, "verse-order")] = [number, next_verse]
        elif number < next_verse:
            findings.append((line_no, "error", "verse-order"))
            report.facts[(name, line_no, "verse-order")] = [number, next_verse]
        elif number > next_verse:
            # The numbers that a range on the line before covers are told with the range; a
            # chapter's first verse numbered chapter:verse is read as the chapter's number, and
            # the verses before it are told with that form.
            if range_end > 0 and next_verse == range_start + 1 and number - 1 == range_end:
                pass
            elif form is not None and form[0] == "chapter:verse" and next_verse == 1 and number == chapter:
                gap_of_form = number - 1
            else:
                findings.append((line_no, "warning", "verse-gap"))
                report.facts[(name, line_no, "verse-gap")] = [next_verse, number - 1]
            c["verses"] += number - next_verse
            c["filler"] += number - next_verse
        range_end = 0
        if form is not None:
            if form[0] in ("range", "segment"):
                # A slip of its own line, each told where it is.
                findings.append((line_no, "warning", "verse-format"))
            else:
                note_form(form[0], line_no)
            if form[0] == "range" and form[1] > number:
                range_start, range_end = number, form[1]
        if gap_of_form:
            fold = folds["chapter:verse"]
            fold.gap_chapters += 1
            fold.gap_verses += gap_of_form
            fold.gap_first = fold.gap_first or line_no
            fold.gap_last = line_no
            if all_shown:
                findings.append((line_no, "note", "verse-format"))
        if verse[1] == b"":
            findings.append((line_no, "warning", "empty-verse"))
        c["verses"] += 1
        chapter_had_verse = True
        # After an error numbering goes on from the highest number seen.
        next_verse = max(next_verse, number + 1)
        text_of_verse = verse[1]
        if not report.letters_line and letter_inside_word(text_of_verse):
            report.letters_line, report.letters_file = line_no, name
        report.inventory.append(inventoried(text_of_verse, line, undecoded, rtl, utf8) + (name, line_no))
        for _ in range(translation.repeated_words(text_of_verse)):
            findings.append((line_no, "warning", "repeated-word"))
        for _ in range(translation.unmatched_brackets(text_of_verse)):
            findings.append((line_no, "warning", "unmatched-pair"))
        for stray in guillemets[0].verse(text_of_verse, line_no):
            findings.append((stray, "warning", "unmatched-pair"))

    if state in (zm.AFTER_HEADING, zm.IN_CHAPTER):
        close("ignored")
        end_chapter()
    close("skipped")
    drop("blank")
    close("direction")
    close("nobooks")
    for form in forms:
        close(form)
    close("order")
    if utf8:
        script_line = script_finding(raw)
        if script_line is not None:
            findings.append((script_line, "warning", "unconvertible"))
    if f.ends_inside_line:
        findings.append((f.last_line, "warning", "input-end"))
    close_size()
    # Reported in this order; shown in reading order.
    for line_no, severity, tag in findings:
        report.order.append(Diagnostic(name, line_no, severity, tag))


def is_heading(line, found):
    """True when the line, whose book `found` is, has a chapter number after the name."""
    pos = found[1] + 1
    while pos < len(line) and zm.is_space(line[pos]):
        pos += 1
    return pos < len(line) and zm.is_digit(line[pos])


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
    their_books = {key[0] for key in theirs}
    report.closest += compared_summary(
        books_compared(report, lambda row: (books[row].code if by_code else books[row].number) in their_books),
        "the reference")
    for key, (line, size) in ours.items():
        if key not in theirs or theirs[key][1] != size:
            report.warn(text_name, line, "versification")
    for key, (line, size) in theirs.items():
        if key not in ours:
            report.warn(reference_name, line, "versification")


def choose(report, enabled, ignored):
    """Leaves out the checks of the translation that were not enabled, and the ignored tags."""
    report.order = [d for d in report.order
                    if (d.tag not in translation.ON_REQUEST or d.tag in enabled) and d.tag not in ignored]


def inventoried(text, line, undecoded, rtl, utf8):
    """(bytes, whether UTF-8) of a verse text for the inventory: with --utf8 the text as the
    line held it before decoding, when what stands around it on the line is the same there."""
    if not utf8 or undecoded.isascii():
        return text, False
    start = line.find(text) if rtl else line.rfind(text)
    after = len(line) - start - len(text)
    undecoded = undecoded.rstrip(b" \t\n\v\f\r")
    if len(undecoded) < start + after or undecoded[:start] != line[:start] or \
            undecoded[len(undecoded) - after:] != line[len(line) - after:]:
        return text, False
    return undecoded[start:len(undecoded) - after], True


def inventory_lines(report, characters=False):
    """The lines of --inventory: each byte value of the verse texts, its count, where first;
    with `characters` (--utf8) each character, by code point, then each byte not UTF-8."""
    if characters:
        return character_inventory_lines(report)
    counts, first = {}, {}
    for text, _, name, line in report.inventory:
        for b in text:
            counts[b] = counts.get(b, 0) + 1
            first.setdefault(b, (name, line))
    lines = []
    for b in sorted(counts):
        # The byte as its ISO-8859-1 character in UTF-8; controls (C0, DEL, C1) escaped.
        shown = "\\x%02x" % b if b < 32 or 127 <= b < 160 else "\\\\" if b == 92 else chr(b)
        lines.append(("%02x \"%s\" %d %s:%d" % (b, shown, counts[b], first[b][0], first[b][1]))
                     .encode("utf-8"))
    return lines


def character_inventory_lines(report):
    counts, first = {}, {}
    for text, is_utf8, name, line in report.inventory:
        # A byte of no UTF-8 sequence comes out as U+DC80 to U+DCFF; those are listed last.
        for ch in (text.decode("utf-8", errors="surrogateescape") if is_utf8 else text.decode("latin-1")):
            counts[ch] = counts.get(ch, 0) + 1
            first.setdefault(ch, (name, line))
    lines = []
    for ch in sorted(counts, key=lambda ch: (0xDC80 <= ord(ch) <= 0xDCFF, ord(ch))):
        code = ord(ch)
        place = "%d %s:%d" % (counts[ch], first[ch][0], first[ch][1])
        if 0xDC80 <= code <= 0xDCFF:
            lines.append(("not-utf8 %02x \"\\x%02x\" %s" % (code - 0xDC00, code - 0xDC00, place)).encode())
            continue
        shown = "\\x%02x" % code if code < 32 or code == 127 else "\\\\" if ch == "\\" else \
            "".join("\\x%02x" % b for b in ch.encode()) if 0x80 <= code < 0xA0 else ch
        lines.append(("U+%04X %s \"%s\" %s" % (code, ch.encode().hex(), shown, place)).encode())
    return lines


CODE_ORDER = list(make_versification.BOOK_CODES)


def shape_codes(report, books, sizes):
    """{row: (code, matching chapters or None)}: a row's own code, or for a row without one
    that the text has, the code of the scheme's book with as many chapters whose sizes more
    than half of its chapters match, the most of any book; among books that tie, the one whose
    place in the codes is the row's number. Codes that rows have are not taken."""
    codes = {row: (book.code, None) for row, book in enumerate(books)}
    taken = {book.code for book in books if book.code}
    chapters_of = {}
    for number, chapter, line, size, row in report.chapters:
        if books[row].code or not 1 <= chapter <= 255:
            continue
        chapters_of.setdefault(row, {}).setdefault(chapter, size)
    for row, chapters in chapters_of.items():
        count = max(chapters)
        best, tied = [], 0
        for code in CODE_ORDER:
            theirs = sizes.get(code.encode())
            if not theirs or len(theirs) != count or code.encode() in taken:
                continue
            matching = sum(1 for k in range(1, count + 1) if chapters.get(k) == theirs[k - 1])
            if 2 * matching <= count:
                continue
            if not best or matching > tied:
                best, tied = [code], matching
            elif matching == tied:
                best.append(code)
        if len(best) > 1:
            best = [c for c in best if CODE_ORDER.index(c) + 1 == books[row].number]
        if best:
            codes[row] = (best[0].encode(), tied)
    return codes


def books_compared(report, has):
    """(books compared, books): of the text's books, those for which `has(row)` holds."""
    rows = []
    for c in report.chapters:
        if c[4] not in rows:
            rows.append(c[4])
    return sum(1 for row in rows if has(row)), len(rows)


def compared_summary(counts, against):
    return "; %d of %d book%s compared with %s" % (counts[0], counts[1], "" if counts[1] == 1 else "s", against)


def scheme_differences(report, books, sizes):
    """The differences from a scheme, as (line, in the books file, facts): each chapter of the
    text (of a book with a code, the first of a repeated one) that the scheme lacks or sizes
    otherwise, at its heading; for each book the text has, each run of consecutive chapters
    that the scheme has and the text lacks, at the books-file line of the book's first chapter.
    Also the number of chapters they cover."""
    found, chapters, seen, first_row = [], 0, set(), {}
    codes = shape_codes(report, books, sizes)
    for number, chapter, line, size, row in report.chapters:
        code = codes[row][0]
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
        codes = shape_codes(report, books, scheme(name))
        if not any(codes[c[4]][0] for c in report.chapters):
            report.closest += "; no versification is closest: no chapter is of a book with a code"
        else:
            report.closest += "; closest versification: %s, %d chapter%s (%s)" % (
                name, ranking[0][0], " differs" if ranking[0][0] == 1 else "s differ",
                ", ".join("%s %d" % (n, count) for count, _, n in ranking[1:]))
    codes = shape_codes(report, books, scheme(name))
    report.closest += compared_summary(books_compared(report, lambda row: codes[row][0] is not None), name)
    for line, in_books_file, facts in scheme_differences(report, books, scheme(name))[0]:
        where = books_name if in_books_file else text_name
        report.warn(where, line, "versification")
        # Runs that share a books-file line share the key: no numbers are asked of them.
        key = (where, line, "versification")
        report.facts[key] = [] if key in report.facts else facts


def read_files(books, text, rtl=False, books_name="books.txt", text_name="<stdin>", utf8=False,
               all_shown=False, report_codes=False):
    """The books file and the text checked, before any comparison: (report, table), for check's
    `read`. `report_codes`: a versification is asked for (book codes are then checked)."""
    report = Report()
    lost = LostBooks()
    table = load_books(books_name, books, report, utf8, all_shown, lost, report_codes)
    check_text(text_name, text, table, rtl, report, utf8, all_shown, lost)
    for line_no, severity, tag in lost.findings:
        report.order.append(Diagnostic(books_name, line_no, severity, tag))
    return report, table


def check(books, text, rtl=False, books_name="books.txt", text_name="<stdin>", strict=False,
          against=None, utf8=False, all_shown=False, versification=None, enabled=(),
          ignored=(), read=None):
    """`enabled` and `ignored` are tags, as --enable (with "all" expanded) and --ignore give.
    `read`: what read_files gave for these same files and options, so that one reading serves
    several comparisons; it is left as it was."""
    if read is None:
        read = read_files(books, text, rtl, books_name, text_name, utf8, all_shown,
                          versification is not None)
    report, table = copy.copy(read[0]), read[1]
    # What the comparisons and the cap change; the rest is only read from here on.
    report.order, report.facts, report.hidden = list(report.order), dict(report.facts), dict(report.hidden)
    if against is not None:
        ref_books, ref_text, ref_rtl, ref_books_name, ref_text_name = against[:5]
        ref_utf8 = len(against) > 5 and against[5]
        reference = Report()
        ref_table = load_books(ref_books_name, ref_books, reference, ref_utf8)
        check_text(ref_text_name, ref_text, ref_table, ref_rtl, reference, ref_utf8)
        reference.diagnostics = reference.order
        if reference.errors():
            # One line on standard error says so; nothing else is written.
            report.status = 2
            report.reference_failed = True
            return report
        compare_structure(report, text_name, table, reference, ref_text_name, ref_table)
    if versification is not None:
        compare_with_scheme(report, table, books_name, text_name, versification)
    choose(report, enabled, ignored)
    shown = report.order if all_shown else report.cap(report.order)
    # Reading order: the books file, the text, then the comparison, each by line.
    files = [books_name, text_name]
    for d in shown:
        if d.file not in files:
            files.append(d.file)
    report.diagnostics = sorted(shown, key=lambda d: (files.index(d.file), d.line))
    if report.errors() or (strict and report.warnings()):
        report.status = 1
    return report


def main(argv):
    rtl = strict = quiet = utf8 = all_shown = False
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
        elif arg == "--all":
            all_shown = True
        else:
            names.append(arg)
    if len(names) not in (1, 2):
        sys.stderr.write("usage: check_model.py [--rtl] [--utf8] [--strict] [-q] [--all] BOOKSFILE [TEXTFILE]\n")
        return 2
    with open(names[0], "rb") as f:
        books = f.read()
    if len(names) == 1 or names[1] == "-":
        text, text_name = sys.stdin.buffer.read(), "<stdin>"
    else:
        with open(names[1], "rb") as f:
            text, text_name = f.read(), names[1]
    report = check(books, text, rtl, names[0], text_name, strict, utf8=utf8, all_shown=all_shown)
    for d in report.diagnostics:
        print("%s:%d: %s: (model) [%s]" % (d.file, d.line, d.severity, d.tag))
    if not quiet:
        sys.stderr.write(report.summary() + "\n")
    return report.status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
