#!/usr/bin/env python3
"""An independent reference model of zelbrim, for golden files and differential tests.

Written straight from the description of the program's behaviour, one byte at a time and
without any cleverness, so that it can be read line by line against that description. It
shares no code with the C++ program.

As a library:  run(args, cwd, stdin_bytes) -> Result(stdout, stderr, status, merged)
  args        the arguments after the program's name, as bytes or str
  cwd         folder in which the books-file path is resolved
  stdin_bytes the raw bytes of standard input, or None for a standard input that cannot be
              read (a directory)
  merged      the bytes of one file that both standard output and standard error write to
              (">file 2>&1"): standard output goes out in 512-byte blocks as they fill,
              standard error at once, the last partial block at exit.

As a program:  zelbrim_model.py ARG...   behaves like zelbrim on its own standard streams
(standard output is treated as a file, never as a terminal).
"""

import os
import sys
import unicodedata
from collections import namedtuple

Result = namedtuple("Result", "stdout stderr status merged")

USAGE = b'Usage: zelbrim booksfile biblename "bibleinfo" [h] [d]'
CANNOT_OPEN = b"Cannot open books file"
BAD_BOOKS = b"processing books file"
BAD_HEADING = b"Error parsing heading"
OUT_OF_SEQUENCE = b"Verses out of sequence."
READ_ERROR = b"Error reading input"

BLOCK = 512
PIECE = 64999          # longest piece of a books-file line
MAX_BOOKS = 100
MAX_NAME = 80
MAX_SHORTCUT = 19

TAB = 9
LF = 10
NUL = 0
CTRL_Z = 26
CR = 13

RTL_LETTER_MAP = [
    (b"a", 0xE0), (b"b", 0xE1), (b"g", 0xE2), (b"d", 0xE3), (b"h", 0xE4), (b"w", 0xE5),
    (b"z", 0xE6), (b"x", 0xE7), (b"j", 0xE8), (b"y", 0xE9), (b"K", 0xEA), (b"k", 0xEB),
    (b"l", 0xEC), (b"M", 0xED), (b"m", 0xEE), (b"N", 0xEF), (b"n", 0xF0), (b"o", 0xF1),
    (b"e", 0xF2), (b"P", 0xF3), (b"p", 0xF4), (b"U", 0xF5), (b"u", 0xF6), (b"q", 0xF7),
    (b"r", 0xF8), (b"s", 0xF9), (b"v", 0xF9), (b"t", 0xFA),
]


# Option u: the characters that ISO-8859-1 lacks and that are written in a fixed form instead.
FIXED_FORMS = {}
for _code in (0x2018, 0x2019, 0x201A, 0x201B, 0x2032, 0x02B9, 0x02BB, 0x02BC):
    FIXED_FORMS[_code] = b"'"
for _code in (0x201C, 0x201D, 0x201E, 0x201F, 0x2033, 0x02BA):
    FIXED_FORMS[_code] = b'"'
for _code in list(range(0x2010, 0x2016)) + [0x2212]:
    FIXED_FORMS[_code] = b"-"
for _code in list(range(0x2000, 0x200B)) + [0x202F, 0x205F, 0x3000]:
    FIXED_FORMS[_code] = b" "
for _code in (0x200B, 0x200C, 0x200D, 0x2060, 0xFEFF):
    FIXED_FORMS[_code] = b""   # dropped: the byte-order mark wherever it stands, and the rest
FIXED_FORMS.update({
    0x2039: b"<", 0x203A: b">", 0x2026: b"...", 0x2022: b"\xb7", 0x20AC: b"EUR",
    0x0152: b"OE", 0x0153: b"oe", 0x0160: b"S", 0x0161: b"s", 0x017D: b"Z", 0x017E: b"z",
    0x0178: b"Y", 0x0192: b"f", 0x02C6: b"^", 0x02DC: b"~", 0x2122: b"TM",
})


def composes(letter, mark):
    """Whether a character and the combining mark after it compose to a letter of ISO-8859-1:
    only an ASCII letter, standing as itself, takes a mark."""
    if letter == "" or ord(letter) >= 128 or not is_letter(ord(letter)):
        return False
    composed = unicodedata.normalize("NFC", letter + mark)
    return len(composed) == 1 and ord(composed) <= 0xFF


def decode_utf8(line, matching=False):
    """Option u: one line (after the stream's rules) read as UTF-8 and written in ISO-8859-1.
    Returns the bytes, the characters written as "?" and the bytes that are no part of a valid
    UTF-8 sequence (kept as they are), each of those once, in the order of the line.
    With `matching`, the form in which book names are matched: the characters that would be
    "?" are kept as their UTF-8 bytes instead."""
    # Python's own decoder; each byte that belongs to no valid sequence comes out as one of
    # the code points U+DC80 to U+DCFF.
    text = line.decode("utf-8", errors="surrogateescape")
    out = bytearray()
    unconvertible = []
    invalid = []
    previous = ""
    for ch in text:
        code = ord(ch)
        if 0xDC80 <= code <= 0xDCFF:
            out.append(code - 0xDC00)
            if code - 0xDC00 not in invalid:
                invalid.append(code - 0xDC00)
        elif code <= 0xFF:
            out.append(code)
        elif 0x300 <= code <= 0x36F and composes(previous, ch):
            out[-1] = ord(unicodedata.normalize("NFC", previous + ch))
        elif code in FIXED_FORMS:
            out += FIXED_FORMS[code]
        elif matching:
            out += ch.encode("utf-8")
        else:
            out += b"?"
            if code not in unconvertible:
                unconvertible.append(code)
        previous = ch
    return bytes(out), unconvertible, invalid


MAX_DECODING_REPORTS = 20   # reports of each kind; the lines after them are only counted


def script_of(code):
    """The script of a character beyond U+00FF, by its block, or "" for every other."""
    if 0x0370 <= code <= 0x03FF or 0x1F00 <= code <= 0x1FFF:
        return "Greek"
    if 0x0400 <= code <= 0x052F or 0x2DE0 <= code <= 0x2DFF or 0xA640 <= code <= 0xA69F:
        return "Cyrillic"
    if 0x0590 <= code <= 0x05FF or 0xFB1D <= code <= 0xFB4F:
        return "Hebrew"
    if (0x0600 <= code <= 0x06FF or 0x0750 <= code <= 0x077F or 0xFB50 <= code <= 0xFDFF
            or 0xFE70 <= code <= 0xFEFC):
        return "Arabic"
    if (0x3400 <= code <= 0x4DBF or 0x4E00 <= code <= 0x9FFF or 0xF900 <= code <= 0xFAFF
            or 0x20000 <= code <= 0x2FFFF):
        return "Chinese"
    return ""


SCRIPT_ORDER = ["Greek", "Cyrillic", "Hebrew", "Arabic", "Chinese", ""]
PROBABLY_NOT_UTF8 = (b"most lines with bytes above 127 are not UTF-8: the text is probably not UTF-8, "
                     b"so leave out option u")


class DecodingTally:
    """The reports of option u for the whole run, the books file's and the text's: at most
    MAX_DECODING_REPORTS of each kind, then closing lines from finish()."""

    def __init__(self, streams):
        self.streams = streams
        self.reported = {"chars": 0, "bytes": 0}
        self.more = {"chars": 0, "bytes": 0}
        self.first = {}
        self.lines_above_ascii = 0
        self.not_utf8_lines = 0
        self.beyond = {name: 0 for name in SCRIPT_ORDER}
        self.latin1_letters = 0

    def line(self, place, number, undecoded, decoded):
        """One line or piece as read (`undecoded`) and as decoded."""
        if not any(b >= 128 for b in undecoded):
            return
        self.lines_above_ascii += 1
        text = undecoded.decode("utf-8", errors="surrogateescape")
        marks = []
        previous = ""
        for ch in text:
            code = ord(ch)
            if (code > 0xFF and not (0xDC80 <= code <= 0xDCFF) and code not in FIXED_FORMS
                    and not (0x300 <= code <= 0x36F and composes(previous, ch))):
                marks.append(code)
            previous = ch
        for code in marks:
            self.beyond[script_of(code)] += 1
        if marks:
            self.latin1_letters += sum(1 for b in decoded if is_letter(b) or is_latin1_letter(b))
        else:
            self.latin1_letters += len(decoded)

    def report(self, place, number, unconvertible, invalid):
        where = b" on " + place + str(number).encode()
        if invalid:
            self.not_utf8_lines += 1
            if self.count("bytes", place, number):
                listed = b" ".join(b"0x%02X" % b for b in invalid)
                if len(invalid) == 1:
                    self.streams.err(b"\nNot UTF-8: byte " + listed + where + b", kept as it is\n")
                else:
                    self.streams.err(b"\nNot UTF-8: bytes " + listed + where + b", kept as they are\n")
        if unconvertible and self.count("chars", place, number):
            listed = b" ".join(b"U+%04X" % c for c in unconvertible)
            self.streams.err(b"\nNot in ISO-8859-1: " + listed + where + b", written as ?\n")

    def count(self, kind, place, number):
        """Whether the line's report of `kind` is written; else it is counted."""
        if self.reported[kind] < MAX_DECODING_REPORTS:
            self.reported[kind] += 1
            return True
        if self.more[kind] == 0:
            self.first[kind] = place + str(number).encode()
        self.more[kind] += 1
        return False

    def lines_from(self, kind):
        n = self.more[kind]
        return (str(n).encode() + (b" more line, on " if n == 1 else b" more lines, the first on ")
                + self.first[kind])

    def finish(self):
        err = self.streams.err
        if self.more["chars"]:
            err(b"\nNot in ISO-8859-1: characters on " + self.lines_from("chars") + b", written as ?\n")
        most = self.not_utf8_lines > self.lines_above_ascii - self.not_utf8_lines
        if self.more["bytes"]:
            err(b"\nNot UTF-8: bytes on " + self.lines_from("bytes") + b", kept as they are"
                + (b"; " + PROBABLY_NOT_UTF8 if most else b"") + b"\n")
        elif most:
            err(b"\nNot UTF-8: " + PROBABLY_NOT_UTF8 + b"\n")
        total = sum(self.beyond.values())
        if total > self.latin1_letters:
            main = max(SCRIPT_ORDER, key=lambda name: (self.beyond[name], -SCRIPT_ORDER.index(name)))
            letters = str(total).encode()
            if main == "":
                err(b"\nNot in ISO-8859-1: " + letters
                    + b" letters written as ?: ISO-8859-1 cannot hold their script, so the document is mostly ?\n")
            else:
                err(b"\nNot in ISO-8859-1: " + letters + b" letters written as ?, most of them " + main.encode()
                    + b": ISO-8859-1 cannot hold the script, so the document is mostly ?"
                    + (b"; Hebrew is converted from its Latin transliteration, with option h"
                       if main == "Hebrew" else b"") + b"\n")


def trim(line):
    """The line without its trailing space characters."""
    end = len(line)
    while end > 0 and is_space(line[end - 1]):
        end -= 1
    return line[:end]


def is_space(b):
    return b in (9, 10, 11, 12, 13, 32)


def is_digit(b):
    return 48 <= b <= 57


def is_letter(b):
    return 65 <= b <= 90 or 97 <= b <= 122


def is_latin1_letter(b):
    """A letter of ISO-8859-1 above 127: the word characters that option l adds."""
    if b in (0xAA, 0xB5, 0xBA):
        return True
    return 0xC0 <= b <= 0xFF and b != 0xD7 and b != 0xF7


def upper(b):
    if 97 <= b <= 122:
        return b - 32
    return b


def wrap32(value):
    value = value % (1 << 32)
    if value >= (1 << 31):
        value -= 1 << 32
    return value


def digit_run_value(data, start):
    """Value of the digits from `start` (wrapping into signed 32 bits) and the end index."""
    value = 0
    i = start
    while i < len(data) and is_digit(data[i]):
        value = wrap32(value * 10 + (data[i] - 48))
        i += 1
    return value, i


def read_text_stream(raw):
    """A text stream as read: every CR dropped, nothing from the first Ctrl-Z on."""
    out = bytearray()
    for b in raw:
        if b == CTRL_Z:
            break
        if b == CR:
            continue
        out.append(b)
    return bytes(out)


class Fatal(Exception):
    def __init__(self, message):
        Exception.__init__(self)
        self.message = message


class Streams:
    """Standard output and standard error as they reach files, plus the merged file."""

    def __init__(self):
        self.stdout = bytearray()
        self.stderr = bytearray()
        self.merged = bytearray()
        self.blocks_out = 0   # bytes of standard output already in the merged file

    @staticmethod
    def translate(data):
        out = bytearray()
        for b in data:
            if b == LF:
                out.append(CR)
            out.append(b)
        return bytes(out)

    def out(self, data):
        self.stdout += self.translate(data)
        # Every complete 512-byte block is written the moment it fills.
        while len(self.stdout) - self.blocks_out >= BLOCK:
            self.merged += self.stdout[self.blocks_out:self.blocks_out + BLOCK]
            self.blocks_out += BLOCK

    def err(self, data):
        data = self.translate(data)
        self.stderr += data
        self.merged += data

    def finish(self):
        self.merged += self.stdout[self.blocks_out:]
        self.blocks_out = len(self.stdout)


class Book:
    def __init__(self, number, name, shortcut, file_name=None, file_shortcut=None, matched=None):
        self.number = number
        self.name = name
        self.shortcut = shortcut
        # As the books file has them (option u), and the name as headings match it.
        self.file_name = name if file_name is None else file_name
        self.file_shortcut = shortcut if file_shortcut is None else file_shortcut
        self.matched = name if matched is None else matched


def split_book_line(line):
    """The number, the name and the short name of a books-file line, or None when it has no
    number, nothing after it, or no TAB after the name."""
    pos = 0
    while pos < len(line) and is_space(line[pos]):
        pos += 1
    if pos >= len(line) or not is_digit(line[pos]):
        return None
    number, pos = digit_run_value(line, pos)
    while pos < len(line) and is_space(line[pos]):
        pos += 1
    if pos >= len(line):
        return None
    name = bytearray()
    while pos < len(line) and line[pos] != TAB:
        name.append(line[pos])
        pos += 1
    if pos >= len(line):
        return None
    pos += 1  # the TAB
    shortcut = bytearray()
    # The line feed that ends the line never belongs to the shortcut.
    while pos < len(line) and line[pos] != TAB and line[pos] != LF:
        shortcut.append(line[pos])
        pos += 1
    return number, bytes(name), bytes(shortcut)


BOM = b"\xef\xbb\xbf"


def without_boms(line):
    """Decoding drops a byte-order mark: the forms as in the file lack those at their start."""
    while line.startswith(BOM):
        line = line[len(BOM):]
    return line


def load_book_table(data, utf8=None):
    """Parses the books file (already read as a text stream) into a list of books. With
    option u, `utf8` is the Streams that its reports go to."""
    books = []
    # Cut the file into pieces: up to and including a line feed, at most PIECE characters.
    pieces = []
    i = 0
    while i < len(data):
        j = i
        while j < len(data) and j - i < PIECE:
            j += 1
            if data[j - 1] == LF:
                break
        pieces.append(data[i:j])
        i = j
    line_number = 1  # the line on disk that the piece starts on
    for piece in pieces:
        # A NUL ends the line.
        line = piece
        k = 0
        while k < len(line):
            if line[k] == NUL:
                line = line[:k]
                break
            k += 1
        undecoded = line
        if utf8 is not None:
            line, unconvertible, invalid = decode_utf8(line)
            utf8.report(b"books file line ", line_number, unconvertible, invalid)
            utf8.line(b"books file line ", line_number, undecoded, line)
        if piece[-1:] == b"\n":
            line_number += 1
        if len(line) > 0 and line[0] == ord("/"):
            continue
        fields = split_book_line(line)
        if fields is None:
            raise Fatal(BAD_BOOKS)
        number, name, shortcut = fields
        if len(books) >= MAX_BOOKS or len(name) > MAX_NAME or len(shortcut) > MAX_SHORTCUT:
            raise Fatal(BAD_BOOKS)
        book = Book(number, name, shortcut)
        if utf8 is not None and any(b >= 128 for b in undecoded):
            matching = split_book_line(decode_utf8(undecoded, matching=True)[0])
            in_file = split_book_line(without_boms(undecoded))
            if in_file is None:
                in_file = matching
            if len(in_file[1]) > 4 * MAX_NAME or len(matching[1]) > 4 * MAX_NAME or len(in_file[2]) > 4 * MAX_SHORTCUT:
                raise Fatal(BAD_BOOKS)
            book = Book(number, name, shortcut, in_file[1], in_file[2], matching[1])
        books.append(book)
    return books


def find_book(books, line):
    """The first row whose name (ASCII case ignored) begins `line` and is followed by a space
    character: (row index, name length), or None."""
    for index, book in enumerate(books):
        n = len(book.matched)
        if len(line) <= n:
            continue
        equal = True
        for k in range(n):
            if upper(line[k]) != upper(book.matched[k]):
                equal = False
                break
        if equal and is_space(line[n]):
            return index, n
    return None


class Writer:
    def __init__(self, streams, books, rtl, hyphen, latin=False):
        self.s = streams
        self.books = books
        self.rtl = rtl
        self.hyphen = hyphen
        self.latin = latin
        self.current_book = -1
        self.heading_verse_open = False

    def start_document(self, name, info):
        self.s.out(b'<PARSERINFO ENCODE="iso-8859-1" WORDTYPE="SPCSEP">\n')
        align = b' ALIGN="RIGHT"' if self.rtl else b""
        self.s.out(b'<BIBLE NAME="' + name + b'" INFO="' + info + b'"' + align + b">\n")

    def begin_chapter(self, index, chapter):
        book = self.books[index]
        if index != self.current_book:
            if self.current_book != -1:
                self.s.out(b"</BOOK>\n")
            self.s.out(b'<BOOK NAME="' + book.name + b'" NUMBER="' + str(book.number).encode()
                       + b'" SHORTCUT="' + book.shortcut + b'">\n')
        self.current_book = index
        heading = book.name + b" " + str(chapter).encode()
        if self.rtl:
            heading = reverse_bytes(heading)
        self.s.out(b"<CHAPTER>\n<VERSE><CHAPTEXT>" + heading + b"<VERSTEXT>")
        self.heading_verse_open = True

    def open_verse(self):
        if self.heading_verse_open:
            self.heading_verse_open = False
        else:
            self.s.out(b"<VERSE>")

    def is_word_char(self, b):
        return (is_letter(b) or is_digit(b) or (self.hyphen and b == ord("-"))
                or (self.latin and is_latin1_letter(b)))

    def map_rtl(self, b):
        if not self.rtl:
            return b
        for source, target in RTL_LETTER_MAP:
            if source[0] == b:
                return target
        return b

    def write_verse_text(self, text):
        out = bytearray()
        for i in range(len(text)):
            b = text[i]
            if is_space(b):
                out.append(32)
                continue
            if i == 0 or (self.is_word_char(b) and self.is_word_char(text[i - 1])):
                pass
            else:
                out.append(32)
            if b == ord("<"):
                out += b"\\<"
            elif b == ord(">"):
                out += b"\\>"
            else:
                out.append(self.map_rtl(b))
        self.s.out(bytes(out))

    def close_verse(self):
        self.s.out(b"</VERSE>\n")

    def close_empty_verse(self):
        self.s.out(b"</VERSE>\n\n")

    def end_chapter(self):
        # A heading verse that no verse line claimed is closed like a missing verse.
        if self.heading_verse_open:
            self.heading_verse_open = False
            self.close_empty_verse()
        self.s.out(b"</CHAPTER>\n")

    def end_document(self):
        if self.current_book != -1:
            self.s.out(b"</BOOK>\n")
        self.s.out(b"</BIBLE>\n")


def reverse_bytes(data):
    return bytes(reversed(data))


def split_lines(data):
    """Lines of standard input (read as a text stream), each without its line feed."""
    lines = []
    current = bytearray()
    for b in data:
        if b == LF:
            lines.append(bytes(current))
            current = bytearray()
        else:
            current.append(b)
    if len(current) > 0:
        lines.append(bytes(current))
    return lines


def verse_line(line, rtl):
    """(verse number, verse text) of a non-blank trimmed line in a chapter, or None."""
    start = 0
    while is_space(line[start]):
        start += 1
    text = line[start:]
    if not rtl:
        if not is_digit(text[0]):
            return None
        number, pos = digit_run_value(text, 0)
        while pos < len(text) and is_space(text[pos]):
            pos += 1
        return number, text[pos:]
    if not is_digit(text[-1]):
        return None
    run = len(text) - 1
    while run > 0 and is_digit(text[run - 1]):
        run -= 1
    number, _ = digit_run_value(text, run)
    end = run
    while end > 0 and is_space(text[end - 1]):
        end -= 1
    return number, text[:end]


BETWEEN_CHAPTERS, AFTER_HEADING, IN_CHAPTER = "BETWEEN_CHAPTERS", "AFTER_HEADING", "IN_CHAPTER"


def convert_text(streams, writer, books, data, rtl, tally=None):
    utf8 = tally is not None
    state = BETWEEN_CHAPTERS
    next_verse = 0  # unbounded integer: never overflows
    for number, raw_line in enumerate(split_lines(data), 1):
        line = raw_line
        k = 0
        while k < len(line):
            if line[k] == NUL:
                line = line[:k]
                break
            k += 1
        # Between chapters, the line names its book as the books file names it, and a skipped
        # line is quoted as the file has it.
        matching = in_file = line
        if utf8:
            if any(b >= 128 for b in line):
                matching = decode_utf8(line, matching=True)[0]
                in_file = without_boms(line)
            undecoded = line
            line, unconvertible, invalid = decode_utf8(line)
            tally.report(b"line ", number, unconvertible, invalid)
            tally.line(b"line ", number, undecoded, line)
        line = trim(line)
        blank = len(line) == 0

        if state == BETWEEN_CHAPTERS:
            if blank:
                continue
            matching = trim(matching)
            found = find_book(books, matching)
            if found is None:
                streams.err(b'\nSkipping: "' + trim(in_file) + b'"\n')
                continue
            line = matching
            index, n = found
            pos = n + 1
            while pos < len(line) and is_space(line[pos]):
                pos += 1
            if pos >= len(line) or not is_digit(line[pos]):
                raise Fatal(BAD_HEADING)
            chapter, _ = digit_run_value(line, pos)
            streams.err(b"[" + books[index].file_shortcut + str(chapter).encode() + b"]")
            writer.begin_chapter(index, chapter)
            state = AFTER_HEADING
            continue

        if state == AFTER_HEADING:
            if blank:
                continue
            state = IN_CHAPTER
            next_verse = 1
            # falls through to IN_CHAPTER with the same line

        if blank:
            writer.end_chapter()
            state = BETWEEN_CHAPTERS
            continue
        verse = verse_line(line, rtl)
        if verse is None:
            continue
        number, text = verse
        if number < next_verse:
            raise Fatal(OUT_OF_SEQUENCE)
        missing = next_verse
        while missing < number:
            writer.open_verse()
            writer.close_empty_verse()
            missing += 1
        writer.open_verse()
        if rtl:
            text = reverse_bytes(text)
        writer.write_verse_text(text)
        writer.close_verse()
        next_verse = number + 1

    # The input read to its end ends its last chapter; the closing lines of the decoding come
    # after that.
    if state == IN_CHAPTER or state == AFTER_HEADING:
        writer.end_chapter()
    if utf8:
        tally.finish()


def to_bytes(value):
    if isinstance(value, bytes):
        return value
    return os.fsencode(value)


def read_books_file(path):
    """The raw bytes of the books file, or None when it cannot be opened as a file."""
    try:
        if os.path.isdir(path):
            return None
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def run(args, cwd=".", stdin_bytes=b""):
    args = [to_bytes(a) for a in args]
    streams = Streams()
    status = 0
    try:
        if len(args) < 3:
            raise Fatal(USAGE)
        path = args[0]
        if not os.path.isabs(path):
            path = os.path.join(to_bytes(cwd), path)
        books_raw = read_books_file(path)
        rtl = False
        hyphen = False
        latin = False
        utf8 = False
        for option in args[3:]:
            if option[:1] == b"h":
                rtl = True
            elif option[:1] == b"d":
                hyphen = True
            elif option[:1] == b"l":
                latin = True
            elif option[:1] == b"u":
                utf8 = True
        if books_raw is None:
            raise Fatal(CANNOT_OPEN)
        writer = Writer(streams, None, rtl, hyphen, latin)
        writer.start_document(args[1], args[2])
        tally = DecodingTally(streams) if utf8 else None
        books = load_book_table(read_text_stream(books_raw), tally)
        writer.books = books
        if stdin_bytes is None:
            raise Fatal(READ_ERROR)
        convert_text(streams, writer, books, read_text_stream(stdin_bytes), rtl, tally)
        writer.end_document()
    except Fatal as failure:
        streams.err(failure.message)
        status = 1
    streams.finish()
    return Result(bytes(streams.stdout), bytes(streams.stderr), status, bytes(streams.merged))


def main():
    try:
        stdin_bytes = sys.stdin.buffer.read()
    except OSError:
        stdin_bytes = None
    result = run([os.fsencode(a) for a in sys.argv[1:]], ".", stdin_bytes)
    sys.stdout.buffer.write(result.stdout)
    sys.stdout.buffer.flush()
    sys.stderr.buffer.write(result.stderr)
    sys.stderr.buffer.flush()
    return result.status


if __name__ == "__main__":
    sys.exit(main())
