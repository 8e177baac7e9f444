#!/usr/bin/env python3
"""An independent model of zelbrim-import, for its differential test.

Written from the description of what the import reads and writes, one line and one marker at a
time and without any cleverness. It shares no code with the C++ program; the decoding of option
u, the book codes and the rules of the checker's diagnostics come from the other models.

It models what decides: the exit status, the books file and the text written (byte for byte),
and every diagnostic's file, line, severity and tag (not the wording of its message, nor the
summary line).

As a library:  run(sources, options) -> Result(status, books, text, diagnostics)
  sources      a list of (file name, raw bytes), in the order of the command line (the files of
               a folder already listed, in the order of their names)
  options      an Options (the command line's settings)
  books, text  the bytes written, or None when nothing is written (status 1)
  diagnostics  a list of Diagnostic(file, line, severity, tag) in reading order

As a program:  import_model.py [OPTION]... -b BOOKSFILE -o TEXTFILE SOURCE...
behaves like zelbrim-import, with "(model)" for every message.
"""

import os
import sys
from collections import namedtuple

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True
import zelbrim_model as zm  # noqa: E402

sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools"))
import make_versification  # noqa: E402

Diagnostic = namedtuple("Diagnostic", "file line severity tag")
Result = namedtuple("Result", "status books text diagnostics")

CODES = [c.encode() for c in make_versification.BOOK_CODES]
PERIPHERAL = {b"FRT", b"INT", b"BAK", b"OTH", b"CNC", b"GLO", b"TDX", b"NDX"}
LARGEST = 2147483647

# The tags of the import's own findings; the rest are the checker's (verse-gap, empty-verse,
# chapter-order, unconvertible, encoding, skipped-line, book-name).
TAG = dict(
    no_id="source-book",               # content before any \id
    unknown_book="source-book",        # a code or a book name that names no book
    repeated_book="source-book",
    verse_before_chapter="source-number",
    chapter_number="source-number",    # not a number, backwards or repeated
    verse_number="source-number",
    unknown_marker="unknown-marker",   # unknown and project (\z) markers, one per name
    unclosed="unclosed-marker",        # a character marker or a note open where the verse ends
    unsorted="verse-sorted",           # verse-per-line and tables: lines sorted
    left_out="left-out",               # peripheral books, books without chapters, \va \vp \ca \cp
)


# The fixed forms that option u adds to the converter's for texts published with apostrophe
# letters and the ideographic space.
EXTRA_FIXED_FORMS = {0x02BC: b"'", 0x02BB: b"'", 0x02B9: b"'", 0x02BA: b'"', 0x3000: b" "}


def decode(data):
    """Option u's decoding (with the forms the import adds): (latin-1 bytes, unconvertible
    code points, bytes that are no part of UTF-8)."""
    saved = dict(zm.FIXED_FORMS)
    zm.FIXED_FORMS.update(EXTRA_FIXED_FORMS)
    try:
        return zm.decode_utf8(data)
    finally:
        zm.FIXED_FORMS.clear()
        zm.FIXED_FORMS.update(saved)


# ---------------------------------------------------------------------------------------------
# Book names

ENGLISH = """
GEN Genesis|EXO Exodus|LEV Leviticus|NUM Numbers|DEU Deuteronomy|JOS Joshua|JDG Judges|RUT Ruth
1SA 1 Samuel|2SA 2 Samuel|1KI 1 Kings|2KI 2 Kings|1CH 1 Chronicles|2CH 2 Chronicles|EZR Ezra
NEH Nehemiah|EST Esther|JOB Job|PSA Psalms|PRO Proverbs|ECC Ecclesiastes|SNG Song of Songs
ISA Isaiah|JER Jeremiah|LAM Lamentations|EZK Ezekiel|DAN Daniel|HOS Hosea|JOL Joel|AMO Amos
OBA Obadiah|JON Jonah|MIC Micah|NAM Nahum|HAB Habakkuk|ZEP Zephaniah|HAG Haggai|ZEC Zechariah
MAL Malachi|MAT Matthew|MRK Mark|LUK Luke|JHN John|ACT Acts|ROM Romans|1CO 1 Corinthians
2CO 2 Corinthians|GAL Galatians|EPH Ephesians|PHP Philippians|COL Colossians|1TH 1 Thessalonians
2TH 2 Thessalonians|1TI 1 Timothy|2TI 2 Timothy|TIT Titus|PHM Philemon|HEB Hebrews|JAS James
1PE 1 Peter|2PE 2 Peter|1JN 1 John|2JN 2 John|3JN 3 John|JUD Jude|REV Revelation|TOB Tobit
JDT Judith|ESG Greek Esther|WIS Wisdom of Solomon|SIR Sirach|BAR Baruch|LJE Letter of Jeremiah
S3Y Song of the Three Young Men|SUS Susanna|BEL Bel and the Dragon|1MA 1 Maccabees
2MA 2 Maccabees|3MA 3 Maccabees|4MA 4 Maccabees|1ES 1 Esdras|2ES 2 Esdras|MAN Prayer of Manasseh
PS2 Psalm 151|ODA Odes|PSS Solomon's Psalms|JSA Alexandrine Joshua|JDB Vatican Judges
TBS Sinaitic Tobit|SST Theodotion Susanna|DNT Theodotion Daniel|BLT Theodotion Bel|3ES 3 Esdras
EZA Apocalypse of Ezra|5EZ 5 Ezra|6EZ 6 Ezra|DAG Greek Daniel|PS3 Psalms 152-155|2BA 2 Baruch
LBA Letter of Baruch|JUB Jubilees|ENO Enoch|1MQ 1 Meqabyan|2MQ 2 Meqabyan|3MQ 3 Meqabyan
REP Reproof|4BA 4 Baruch|LAO Letter to the Laodiceans
"""
ENGLISH_NAMES = {}
for _entry in ENGLISH.replace("\n", "|").split("|"):
    if _entry.strip():
        _code, _name = _entry.strip().split(" ", 1)
        ENGLISH_NAMES[_code.encode()] = _name.encode()

OSIS = """GEN Gen|EXO Exod|LEV Lev|NUM Num|DEU Deut|JOS Josh|JDG Judg|RUT Ruth|1SA 1Sam|2SA 2Sam|1KI 1Kgs
2KI 2Kgs|1CH 1Chr|2CH 2Chr|EZR Ezra|NEH Neh|EST Esth|JOB Job|PSA Ps|PRO Prov|ECC Eccl|SNG Song
ISA Isa|JER Jer|LAM Lam|EZK Ezek|DAN Dan|HOS Hos|JOL Joel|AMO Amos|OBA Obad|JON Jonah|MIC Mic
NAM Nah|HAB Hab|ZEP Zeph|HAG Hag|ZEC Zech|MAL Mal|MAT Matt|MRK Mark|LUK Luke|JHN John|ACT Acts
ROM Rom|1CO 1Cor|2CO 2Cor|GAL Gal|EPH Eph|PHP Phil|COL Col|1TH 1Thess|2TH 2Thess|1TI 1Tim
2TI 2Tim|TIT Titus|PHM Phlm|HEB Heb|JAS Jas|1PE 1Pet|2PE 2Pet|1JN 1John|2JN 2John|3JN 3John
JUD Jude|REV Rev|TOB Tob|JDT Jdt|ESG EsthGr|WIS Wis|SIR Sir|BAR Bar|LJE EpJer|S3Y SgThree
SUS Sus|BEL Bel|1MA 1Macc|2MA 2Macc|3MA 3Macc|4MA 4Macc|1ES 1Esd|2ES 2Esd|MAN PrMan|PS2 AddPs
ODA Odes|PSS PssSol|JSA JoshA|JDB JudgB|TBS TobS|SST SusTh|DNT DanTh|BLT BelTh|DAG DanGr
PS3 5ApocSyrPss|2BA 2Bar|LBA EpBar|JUB Jub|ENO 1En|4BA 4Bar|LAO EpLao"""
# Further names that published texts give to some books.
ALIASES = """SNG Song of Solomon|SNG Canticles|REV Revelation of John|REV Apocalypse|PSA Psalm
SIR Ecclesiasticus|WIS Wisdom|ACT Acts of the Apostles|PSS Psalms of Solomon|ESG Esther (Greek)
DAG Daniel (Greek)|ECC Qoheleth"""


def folded_name(text):
    """A book name as it is looked up: ASCII letters in lower case, a leading roman number
    (I, II, III and a space) read as a digit, spaces and dots left out."""
    words = bytes(b + 32 if 65 <= b <= 90 else b for b in text).split(b" ")
    if len(words) > 1:
        roman = {b"i": b"1", b"ii": b"2", b"iii": b"3"}
        if words[0] in roman:
            words[0] = roman[words[0]]
    return bytes(b for b in b"".join(words) if not zm.is_space(b) and b != ord("."))


def entries(table):
    for entry in table.replace("\n", "|").split("|"):
        code, name = entry.strip().split(" ", 1)
        yield code.encode(), name.encode()


OSIS_NAMES = dict(entries(OSIS))
# Each book's code, English name and OSIS name, book by book in code order; then the aliases.
NAME_LOOKUP = {}
for _code in CODES:
    for _name in (_code, ENGLISH_NAMES[_code], OSIS_NAMES.get(_code)):
        if _name:
            NAME_LOOKUP.setdefault(folded_name(_name), _code)
for _code, _name in entries(ALIASES):
    NAME_LOOKUP.setdefault(folded_name(_name), _code)


def code_of_name(text):
    """The code of a USFM code, OSIS name or English name in any letter case, or None."""
    return NAME_LOOKUP.get(folded_name(text)) if text.strip() else None


def code_short_name(code):
    """GEN gives Gen, 1SA gives 1Sa: the letters after the first letter in lower case."""
    out = bytearray(code)
    first = next((k for k, b in enumerate(out) if zm.is_letter(b)), len(out))
    for k in range(first + 1, len(out)):
        if 65 <= out[k] <= 90:
            out[k] += 32
    return bytes(out)


def collapse(text, spaces=b" \t"):
    """Trimmed, with each run of spaces made one space."""
    out = bytearray()
    pending = False
    for b in text:
        if b in spaces:
            pending = True
            continue
        if pending and out:
            out.append(32)
        pending = False
        out.append(b)
    return bytes(out)


def name_stands(name, limit, utf8_output):
    """Whether a name can stand in the books file and in the headings: not empty, no TAB,
    control byte, '"', '<' or '>', no character that ISO-8859-1 lacks (a heading of question
    marks names no book a reader knows), at most `limit` characters as zelbrim counts them."""
    decoded, unconvertible, _ = decode(name)
    if decoded == b"" or len(decoded) > limit or unconvertible:
        return False
    if decoded.strip(b" ") != decoded or b"  " in decoded:
        return False
    for b in decoded:
        if b < 32 or b == 127 or b in b'"<>':
            return False
    return True


# ---------------------------------------------------------------------------------------------
# Diagnostics

class Report:
    def __init__(self):
        self.found = []          # Diagnostic, in the order found
        self.markers = {}        # unknown marker name -> (file, line) of its first use
        self.markers_order = []

    def add(self, file, line, severity, tag):
        d = Diagnostic(file, line, severity, tag)
        if tag == "encoding" and d in self.found:
            return   # each line once; what a verse lacks is told once for each verse
        self.found.append(d)

    def error(self, file, line, tag):
        self.add(file, line, "error", tag)

    def warn(self, file, line, tag):
        self.add(file, line, "warning", tag)

    def published(self, name, file, line):
        """\\va \\vp \\ca \\cp: one left-out warning for each name, at its first use."""
        self.marker("published " + name, file, line)

    def marker(self, name, file, line):
        if name not in self.markers:
            self.markers[name] = (file, line)
            self.markers_order.append(name)

    def errors(self):
        return sum(1 for d in self.found if d.severity == "error")


# ---------------------------------------------------------------------------------------------
# Text with the source line of each piece

class Text:
    """Verse text being gathered: pieces of bytes, each with its source line, and spaces."""

    def __init__(self):
        self.pieces = []   # (bytes, line); a space piece is (b" ", line)
        self.byte_lines = []   # lines of a kept note's bytes that are no text, told when written

    def add(self, data, line):
        if data:
            self.pieces.append((data, line))

    def space(self, line):
        self.pieces.append((b" ", line))

    def empty(self):
        return all(not p.strip(b" \t") for p, _ in self.pieces)


SPACE_CHARACTERS = b" \t\n\v\f\r"


def clean_piece(data, line, file, report):
    """A piece of verse text with each control byte (C0 but the space characters, DEL, and
    U+0080 to U+009F) as a space, and one encoding warning for a line with such a byte or with a
    byte that is not UTF-8."""
    out = bytearray()
    i = 0
    while i < len(data):
        b = data[i]
        if b in SPACE_CHARACTERS:
            out.append(32)
            i += 1
            continue
        if b < 32 or b == 127:
            out.append(32)
            report.warn(file, line, "encoding")
            i += 1
            continue
        if b < 128:
            out.append(b)
            i += 1
            continue
        length = utf8_length(data, i)
        if length == 2 and b == 0xC2 and data[i + 1] < 0xA0:
            out.append(32)
            report.warn(file, line, "encoding")
        elif length == 0:
            out.append(b)
            report.warn(file, line, "encoding")
            length = 1
        else:
            out += data[i:i + length]
        i += length
    return bytes(out)


class ByteLines:
    """A report for clean_piece that keeps the lines of its findings in a Text."""

    def __init__(self, text):
        self.text = text

    def warn(self, file, line, tag):
        self.text.byte_lines.append(line)


def utf8_length(data, i):
    """The length of the valid UTF-8 sequence at data[i], or 0."""
    for n in (2, 3, 4):
        try:
            data[i:i + n].decode("utf-8")
            return n
        except UnicodeDecodeError:
            continue
    return 0


def finish_text(text, file, report, utf8_output, verse_line):
    """The written form of gathered text: control bytes made spaces, spaces collapsed, trimmed;
    decoded for ISO-8859-1 output. Characters written as ? are reported at the verse's line."""
    joined = bytearray()
    pending = False
    for line in text.byte_lines:
        report.warn(file, line, "encoding")
    for data, line in text.pieces:
        for b in clean_piece(data, line, file, report):
            if b == 32:
                pending = True
                continue
            if pending and joined:
                joined.append(32)
            pending = False
            joined.append(b)
    data = bytes(joined)
    decoded, unconvertible, _ = decode(data)
    if unconvertible:
        report.warn(file, verse_line, "unconvertible")
    decoded = decoded.strip(b" \t\n\v\f\r")
    return (data if utf8_output else decoded), decoded == b""


# ---------------------------------------------------------------------------------------------
# The book as read

class Chapter:
    def __init__(self, number, line):
        self.number = number
        self.line = line
        self.verses = []   # [number, Text, line]


class Book:
    def __init__(self, code, file, line):
        self.code = code
        self.file = file
        self.line = line
        self.names = {}    # h, toc1, toc2, toc3 -> (text, line); the first of each wins
        self.chapters = []
        self.valid = code is not None
        self.repeated = False   # a second copy of a book: read, and an error


# ---------------------------------------------------------------------------------------------
# USFM markers

def numbered(names):
    return set(names.split())


PARAGRAPH = numbered("p m pi mi nb pc pm pmo pmc pmr q qr qc qm qd li lim b")
HEADINGS = numbered("s ms mr r sr sp sd cl cd qa")
INTRODUCTIONS = numbered("imt is ip ipi im imi ipq imq ipr iq ib ili iot io iex imte ie")
TITLES = numbered("mt mte")
OTHER_LEFT_OUT = numbered("rem usfm sts cp periph restore")
NAME_MARKERS = {"h", "toc1", "toc2", "toc3"}
CHARACTER = numbered(
    "wj add nd k tl qs qac sc bd it em bdit no sup bk pn png ord sls dc jmp w "
    "xt fv qt sig rb pro wg wh wa ndx addpn ior iqt lik liv litl ref")
SPANS = numbered("rq fig va vp ca")          # left out with their content, to their closer
NOTES = {"f", "fe", "x"}
NOTE_KEPT = numbered("ft fq fqa fk fl fw fp xt xq fdc fm xk xta xop xot xnt xdc")
NOTE_DROPPED = {"fr", "xo", "fv"}   # the caller's reference and a verse number in the note
DEFINED_PARAGRAPHS = numbered("po pr cls ph lh lf")


def family(name):
    """A marker's name without the number of a numbered form: q1 and q are one marker."""
    base = name.rstrip("0123456789")
    return base if base and base != name and base not in ("toc",) else name


class Marker(namedtuple("Marker", "nested name milestone_end star")):
    """A marker as written: \\+ (nested), its name, -s or -e, *."""

    @property
    def base(self):
        return family(self.name)


def scan_marker(line, i):
    """The marker at line[i] (a backslash): (Marker, index after it, and after the one space it
    owns), or None when no marker stands there."""
    j = i + 1
    nested = j < len(line) and line[j] == ord("+")
    if nested:
        j += 1
    start = j
    while j < len(line) and (zm.is_letter(line[j]) or zm.is_digit(line[j])):
        j += 1
    name = line[start:j].decode("ascii")
    end_mark = ""
    if j + 1 < len(line) and line[j] == ord("-") and line[j + 1] in b"se" and name:
        end_mark = "-" + chr(line[j + 1])
        j += 2
    star = j < len(line) and line[j] == ord("*")
    if star:
        j += 1
    if name == "" and not star:
        return None
    # A closing marker owns no space: "\\nd LORD\\nd* is" keeps the space before "is".
    if not star and j < len(line) and line[j] == 32:
        j += 1
    return Marker(nested, name, end_mark, star), j


def split_source_lines(data):
    """(line number, bytes) of each line: LF, CR LF and CR end lines; a last line without a
    line end is read."""
    lines = []
    i = 0
    number = 1
    start = 0
    while i < len(data):
        b = data[i]
        if b == 10 or b == 13:
            lines.append((number, data[start:i]))
            if b == 13 and i + 1 < len(data) and data[i + 1] == 10:
                i += 1
            number += 1
            start = i + 1
        i += 1
    if start < len(data):
        lines.append((number, data[start:]))
    return lines


# Bytes 0x80 to 0x9F of an ISO-8859-1 file are C1 controls (written as spaces); those of
# Windows-1252 its quotes and dashes, five of them undefined and so controls too.
IDE_LATIN = {b"CP1252": "cp1252", b"WINDOWS1252": "cp1252", b"1252": "cp1252",
             b"ISO88591": "latin-1", b"LATIN1": "latin-1", b"88591": "latin-1",
             b"ISOLATIN1": "latin-1", b"L1": "latin-1"}


def ide_encoding(value):
    key = bytes(b - 32 if 97 <= b <= 122 else b for b in value if b not in b" -_\t")
    return IDE_LATIN.get(key)


def from_single_byte(data, codec):
    out = []
    for b in data:
        try:
            out.append(bytes([b]).decode(codec))
        except UnicodeDecodeError:
            out.append(chr(b))
    return "".join(out).encode("utf-8")


class UsfmReader:
    """One USFM file, read line by line and marker by marker."""

    def __init__(self, file, data, options, report, books):
        self.file = file
        self.options = options
        self.report = report
        self.books = books            # the run's books, to which this file adds
        self.book = None
        self.waiting_for_id = True    # before the first \id, or after content without one
        self.no_id_told = False
        self.chapter = None
        self.verse = None             # the open verse: [number, Text, line]
        self.last_verse = 0           # the highest verse number of the chapter
        self.segment = None           # the letter of the open verse's segment
        self.mode = None              # None, "leftout", "name", "title", "sidebar"
        self.mode_key = None
        self.collected = None         # Text of a name or title paragraph
        self.title = None             # a chapter's \d before its first \v
        self.chars = []               # open character markers: (name, line)
        self.span = None              # an open left-out span's name
        self.note = None              # [closer, parts, kept?, line] of an open note
        self.attributes = False       # after | inside a character marker
        self.codec = None
        self.data = data
        self.bridge_end = None

    # The target of text: the open note, a name or title paragraph, the verse, or nothing.
    def sink(self):
        if self.mode == "leftout" or self.mode == "sidebar" or self.span is not None:
            return None
        if self.note is not None:
            if not self.note[2] or self.note[4] or self.options.notes == "drop":
                return None
            return self.note[1][-1]
        if self.mode in ("name", "title"):
            return self.collected
        if self.verse is not None:
            return self.verse[1]
        return None

    def put_text(self, data, line):
        if not data or self.book is None:
            return
        if self.attributes:
            return
        if self.chars and b"|" in data:
            data = data[:data.index(b"|")]
            self.attributes = True
        target = self.sink()
        if target is not None:
            target.add(data, line)

    def put_space(self, line):
        target = self.sink()
        if target is not None:
            target.space(line)

    def read(self):
        data = self.data
        if data.startswith(b"\xef\xbb\xbf"):
            data = data[3:]
        for number, raw in split_source_lines(data):
            line = raw
            if self.codec is not None:
                line = from_single_byte(raw, self.codec)
            self.read_line(number, line)
        self.end_book()

    def read_line(self, number, line):
        i = 0
        at = id_marker(line)
        if self.waiting_for_id:
            before = line if at is None else line[:at]
            if before.strip(b" \t") != b"":
                if not self.no_id_told:
                    self.report.error(self.file, number, TAG["no_id"])
                    self.no_id_told = True
            if at is None:
                return
        # \id takes the rest of the line: text after the code is ignored.
        if at is not None and (self.waiting_for_id or line[:at].strip(b" \t") == b""):
            self.begin_book(number, line[at + 3:])
            return
        # A peripheral book or an unknown code is left out whole, up to the next \id.
        if self.book is None or (self.book.code is None and not self.book.repeated):
            return
        text_start = 0
        while i < len(line):
            if line[i] != ord("\\"):
                i += 1
                continue
            scanned = scan_marker(line, i)
            if scanned is None:
                i += 1
                continue
            self.put_text(line[text_start:i], number)
            # Attributes (after | in a character marker) run up to the next marker.
            self.attributes = False
            marker, after = scanned
            i = self.marker(marker, line, after, number)
            text_start = i
        self.put_text(line[text_start:], number)
        self.line_end(number)

    def line_end(self, number):
        self.attributes = self.attributes and bool(self.chars)
        self.put_space(number)

    # ---- markers

    def marker(self, m, line, after, number):
        """Acts on one marker; returns where the scan goes on."""
        base = m.base
        # A milestone and its attributes are left out, the text around it kept; this comes
        # before a project's own \z markers.
        if not m.star and (m.milestone_end or line[after:after + 2] == b"\\*"):
            k = after
            while k < len(line) and line[k] != ord("\\"):
                k += 1
            return k + 2 if line[k:k + 2] == b"\\*" else after
        if m.name == "":
            self.report.marker("*", self.file, number)
            return after
        if self.mode == "sidebar":
            if base == "esbe":
                self.mode = None
            return after
        if base == "esb":
            self.end_paragraph()
            self.mode = "sidebar"
            return after
        if self.span is not None:
            if m.star and base == self.span[0]:
                self.span = None
            return after
        if base == "c":
            return self.begin_chapter(line, after, number)
        if base == "v":
            return self.begin_verse(line, after, number)
        if base.startswith("z"):
            # A project's own marker: left out with its content, to its closer on the line.
            self.report.marker(m.name, self.file, number)
            if m.star:
                return after
            ends = [line.find(b"\\" + plus + m.name.encode() + b"*", after)
                    for plus in (b"", b"+")]
            ends = [(e, e + len(m.name) + 2 + (k == 1)) for k, e in enumerate(ends) if e >= 0]
            if ends:
                return min(ends)[1]
            return len(line)
        if self.note is not None:
            handled = self.note_marker(m, after, number)
            if handled is not None:
                return handled
        if base in NOTES and not m.star:
            self.open_note(m, line, after, number)
            k = after
            # The caller: one word after the marker.
            while k < len(line) and line[k] not in b" \t\\":
                k += 1
            if k < len(line) and line[k] in b" \t":
                k += 1
            return k
        if m.star:
            if base in CHARACTER or base in NOTE_KEPT or base in NOTE_DROPPED:
                self.close_char(base)
                return after
            if base in NOTES:
                return after   # closes no open note
            if base in SPANS:
                return after
            self.report.marker(m.name, self.file, number)
            return after
        if base in PARAGRAPH or base in DEFINED_PARAGRAPHS:
            self.end_paragraph()
            self.put_space(number)
            return after
        if base == "d":
            self.end_paragraph()
            if self.chapter is not None and not self.chapter.verses and self.verse is None:
                self.enter_mode("title", number)
                self.collected = Text()
            else:
                # After a verse (or before any chapter) a title is left out either way, and a
                # note open in the verse does not take its text.
                self.enter_mode("leftout", number)
            return after
        if base in NAME_MARKERS:
            self.end_paragraph()
            self.enter_mode("name", number)
            self.mode_key = (base, number)
            self.collected = Text()
            return after
        if base == "ide":
            self.end_paragraph()
            value = line[after:].strip()
            codec = ide_encoding(value)
            if codec is not None:
                self.codec = codec
            return len(line)
        if base in HEADINGS or base in INTRODUCTIONS or base in TITLES or base in OTHER_LEFT_OUT:
            self.end_paragraph()
            if base == "cp":
                self.report.published(base, self.file, number)
            self.enter_mode("leftout", number)
            return after
        if base in SPANS:
            if base in ("va", "vp", "ca"):
                self.report.published(base, self.file, number)
            self.span = (base, number)
            return after
        if base in CHARACTER or base in NOTE_KEPT or base in NOTE_DROPPED:
            self.chars.append((base, number))
            return after
        # Not a marker of USFM: its text is kept.
        self.report.marker(m.name, self.file, number)
        return after

    def close_char(self, base):
        for k in range(len(self.chars) - 1, -1, -1):
            if self.chars[k][0] == base:
                del self.chars[k:]
                self.attributes = False
                return

    def open_note(self, m, line, after, number):
        # The note's text goes where the text around it goes: a left-out paragraph in the
        # note does not take it.
        self.note_target = None if self.mode == "title" and self.options.titles == "drop" \
            else self.sink()
        self.note = [m.base, [Text()], True, number, []]
        self.note_chars = len(self.chars)

    def note_marker(self, m, after, number):
        base = m.base
        closer, parts = self.note[0], self.note[1]
        if m.star and base == closer:
            self.close_note()
            return after
        if base in NOTE_DROPPED and (m.nested or m.star):
            # A verse number nested in a note's text is left out, the text around it kept.
            if m.star:
                if self.note[4]:
                    self.note[4].pop()
            else:
                self.note[4].append(number)
            return after
        if m.nested or m.star:
            # Character markup inside a note keeps its text.
            if m.star:
                self.close_char(base)
            else:
                self.chars.append((base, number))
            return after
        if base in NOTE_KEPT:
            parts.append(Text())
            self.note[2] = True
            return after
        if base in NOTE_DROPPED:
            parts.append(Text())
            self.note[2] = False
            return after
        if base in CHARACTER:
            self.chars.append((base, number))
            return after
        if base in NOTES and not m.star:
            # Notes do not nest: a note's marker in an open note ends it and begins its own.
            self.close_note()
            return None
        if base in PARAGRAPH or base in DEFINED_PARAGRAPHS:
            # No space in the note; a left-out paragraph or a title ends, and with it a note
            # opened in it.
            if self.mode is not None:
                self.end_paragraph()
            return after
        if base in NOTES:
            return after
        # Any other marker as outside the note: a heading in an unclosed note is left out up
        # to the next paragraph, and the note goes on after it.
        return None

    def close_note(self):
        closer, parts = self.note[0], self.note[1]
        self.note = None
        # Markup opened in the note ends with it, untold.
        if len(self.chars) > self.note_chars:
            del self.chars[self.note_chars:]
            self.attributes = False
        if self.options.notes != "brackets":
            return
        target = self.note_target
        if target is None:
            return   # the note's text goes nowhere
        kept = []
        for part in parts:
            # Control bytes are spaces before a part is trimmed: "[\x97 | the]" is "[| the]".
            # Its bytes that are no text are told when its target is written: a title that no
            # verse takes writes none of them.
            words = [(clean_piece(p, line, self.file, ByteLines(target)), line)
                     for p, line in part.pieces]
            if all(not p.strip(b" \t") for p, _ in words):
                continue
            kept.append(words)
        if not kept:
            return
        line = kept[0][0][1]
        # A kept note stands apart from the word before it: "light,” [Cited in ...]".
        target.space(line)
        target.add(b"[", line)
        for index, words in enumerate(kept):
            if index:
                target.space(words[0][1])
            # Each part trimmed: its spaces at either end do not reach the brackets.
            first = 0
            while not words[first][0].strip(b" \t"):
                first += 1
            last = len(words) - 1
            while not words[last][0].strip(b" \t"):
                last -= 1
            for k in range(first, last + 1):
                data, at = words[k]
                if k == first:
                    data = data.lstrip(b" \t")
                if k == last:
                    data = data.rstrip(b" \t")
                target.add(data, at)
        target.add(b"]", kept[-1][-1][1])

    def enter_mode(self, mode, number):
        """A title, name or left-out paragraph begins: what is open now outlives it."""
        self.mode = mode
        self.mode_line = number
        self.mode_open = (len(self.chars), self.note is not None, self.span is not None)

    def end_paragraph(self):
        """A paragraph marker, \\c or \\v ends a name, title or left-out paragraph."""
        if self.verse is None:
            if self.mode == "title" and self.note is not None and not self.mode_open[1]:
                # A note left open in a title is closed with it: its text stays in the title.
                self.close_note()
            # Markup open outside a verse ends with its paragraph, untold.
            self.chars = []
            self.note = None
            self.span = None
            self.attributes = False
        elif self.mode is not None:
            # Markup opened in a left-out paragraph or a title ends with it, untold; what the
            # verse opened before it stays open.
            chars, note, span = self.mode_open
            del self.chars[chars:]
            if not note:
                self.note = None
            if not span:
                self.span = None
            self.attributes = False
        if self.mode == "name":
            key, line = self.mode_key
            if key not in self.book.names:
                self.book.names[key] = (self.collected, line)
        elif self.mode == "title":
            if self.chapter is not None and not self.chapter.verses and self.verse is None:
                # A title of several \d lines is one text.
                if self.title is None:
                    self.title = self.collected
                else:
                    self.title.space(self.mode_line)
                    self.title.pieces.extend(self.collected.pieces)
                    self.title.byte_lines.extend(self.collected.byte_lines)
        self.mode = None
        self.collected = None

    # ---- books, chapters, verses

    def begin_book(self, number, rest):
        self.end_book()
        self.waiting_for_id = False
        words = rest.split()
        code = bytes(b - 32 if 97 <= b <= 122 else b for b in words[0]) if words else b""
        self.chapter = None
        self.verse = None
        if code in PERIPHERAL:
            self.report.warn(self.file, number, TAG["left_out"])
            self.book = Book(None, self.file, number)
            self.book.peripheral = True
            return
        if code not in CODES:
            self.report.error(self.file, number, TAG["unknown_book"])
            self.book = Book(None, self.file, number)
            return
        if any(b.code == code for b in self.books):
            self.report.error(self.file, number, TAG["repeated_book"])
            self.book = Book(None, self.file, number)
            self.book.repeated = True
            return
        self.book = Book(code, self.file, number)
        self.books.append(self.book)

    def end_book(self):
        if self.book is None:
            return
        self.end_verse()
        self.end_paragraph()
        self.end_chapter()
        self.book = None

    def end_chapter(self):
        if self.chapter is not None and not self.chapter.verses:
            # An empty verse 1, so that the heading keeps its chapter.
            self.chapter.verses.append([1, Text(), self.chapter.line])
        self.chapter = None
        self.title = None

    def begin_chapter(self, line, after, number):
        self.end_verse()
        self.end_paragraph()
        token, k = number_token(line, after)
        previous = self.book.chapters[-1].number if self.book.chapters else None
        self.end_chapter()
        value = plain_number(token)
        if value is None:
            self.report.error(self.file, number, TAG["chapter_number"])
            value = None
        elif previous is not None and value <= previous:
            self.report.error(self.file, number, TAG["chapter_number"])
        # A refused chapter takes its verses with it, untold.
        self.chapter = None
        if value is not None and (previous is None or value > previous):
            self.chapter = Chapter(value, number)
            self.book.chapters.append(self.chapter)
        else:
            self.book.valid = False
        self.last_verse = 0
        self.segment = None
        return k

    def begin_verse(self, line, after, number):
        self.end_verse()
        self.end_paragraph()
        token, k = number_token(line, after)
        if self.chapter is None:
            if not self.book.chapters:
                self.report.error(self.file, number, TAG["verse_before_chapter"])
            self.book.valid = False
            return k
        parsed = verse_number(token)
        if parsed is None:
            self.report.error(self.file, number, TAG["verse_number"])
            self.book.valid = False
            return k
        first, segment, last = parsed
        if segment is not None and self.segment is not None and first == self.last_verse \
                and last is None and self.chapter.verses and self.chapter.verses[-1][0] == first:
            # The next segment of the verse: its text joins the verse.
            self.verse = self.chapter.verses.pop()
            self.verse[1].space(number)
            self.segment = segment
            self.bridge_end = None
            return k
        if first <= self.last_verse:
            self.report.error(self.file, number, TAG["verse_number"])
            self.book.valid = False
            return k
        text = Text()
        if self.title is not None and not self.chapter.verses:
            if self.options.titles == "verse":
                text.pieces = list(self.title.pieces)
                text.byte_lines = list(self.title.byte_lines)
                text.space(number)
            self.title = None
        self.verse = [first, text, number]
        self.segment = segment
        self.bridge_end = last if last is not None and last > first else None
        self.last_verse = max(first, last or first)
        return k

    def end_verse(self):
        if self.verse is None:
            return
        if self.chars or self.note is not None or self.span is not None:
            line = self.chars[0][1] if self.chars else self.note[3] if self.note else self.span[1]
            self.report.warn(self.file, line, TAG["unclosed"])
            self.chars = []
            self.span = None
            if self.note is not None:
                self.close_note()
            self.attributes = False
        self.chapter.verses.append(self.verse)
        if self.bridge_end is not None:
            self.chapter.verses.append([self.bridge_end, Text(), self.verse[2]])
            self.bridge_end = None
        self.verse = None


def id_marker(line):
    """Where a \\id marker stands in the line, or None."""
    at = line.find(b"\\id")
    while at >= 0:
        if at + 3 == len(line) or line[at + 3] in b" \t":
            return at
        at = line.find(b"\\id", at + 1)
    return None


def number_token(line, after):
    """The number after \\c or \\v: the bytes up to a space or a backslash, and the index after
    it and the one space it owns."""
    k = after
    while k < len(line) and line[k] in b" \t":
        k += 1
    start = k
    while k < len(line) and line[k] not in b" \t\\":
        k += 1
    token = line[start:k]
    if k < len(line) and line[k] in b" \t":
        k += 1
    return token, k


def plain_number(token):
    """The value of a token of digits, at most 2147483647, or None."""
    if token == b"" or not all(zm.is_digit(b) for b in token):
        return None
    value = int(token)
    return value if value <= LARGEST else None


EN_DASH = "\u2013".encode()


def verse_number(token):
    """(first, segment letter or None, last or None) of 4, 4a, 4-5 or 4–5; None otherwise."""
    for dash in (b"-", EN_DASH):
        if dash in token:
            left, right = token.split(dash, 1)
            a, b = verse_number(left), verse_number(right)
            if a is None or b is None or a[2] is not None or b[2] is not None or b[0] < a[0]:
                return None
            return a[0], a[1], b[0]
    segment = None
    if token and 97 <= token[-1] <= 122:
        segment = token[-1:]
        token = token[:-1]
    value = plain_number(token)
    return None if value is None or value == 0 else (value, segment, None)


# ---------------------------------------------------------------------------------------------
# Verse-per-line and tables

def trim(line):
    return line.strip(b" \t")


def chapter_verse(text):
    """(chapter, verse) of "C:V", or None."""
    if text.count(b":") != 1:
        return None
    c, v = text.split(b":")
    if not c or not v or not all(zm.is_digit(b) for b in c + v):
        return None
    c, v = int(c), int(v)
    if not (1 <= c <= LARGEST and 1 <= v <= LARGEST):
        return None
    return c, v


def vpl_line(line):
    """(book text, chapter, verse, text) of "BOOK C:V text" (space or TAB after BOOK), or
    None."""
    for k in range(1, len(line)):
        if line[k] not in b" \t":
            continue
        end = k + 1
        while end < len(line) and line[end] not in b" \t":
            end += 1
        cv = chapter_verse(line[k + 1:end])
        if cv is not None and trim(line[:k]):
            return trim(line[:k]), cv[0], cv[1], line[end:]
    return None


class Gathered:
    """Verse lines of a verse-per-line file or a table, by book, before they are sorted. As in
    USFM, a book's lines stand together and its chapters go forward: a book that comes back is
    the book given again, a chapter that goes back an error. Only the lines of a chapter may
    come in any order of verses."""

    def __init__(self, file, report, books, names):
        self.file = file
        self.report = report
        self.books = books
        self.names = names
        self.current = None       # (Book, chapter number of the lines now read)
        self.bad_books = set()
        self.chapter_lines = None
        self.sorted_told = set()

    def verse(self, book_text, chapter, verse, text, number, one_error_key=None):
        code = code_of_name(book_text)
        if code is None:
            key = one_error_key if one_error_key is not None else folded_name(book_text)
            if key not in self.bad_books:
                self.bad_books.add(key)
                self.report.error(self.file, number, TAG["unknown_book"])
            return
        book = self.current[0] if self.current is not None and self.current[0].code == code \
            else None
        if book is None:
            if any(b.code == code for b in self.books):
                # A book that comes back: its lines are a copy, read but not written.
                self.report.error(self.file, number, TAG["repeated_book"])
                book = Book(code, self.file, number)
                book.repeated = True
            else:
                book = Book(code, self.file, number)
                self.books.append(book)
                if self.names is not None and code in self.names:
                    book.given = self.names[code]
            self.current = (book, None)
        book = self.current[0]
        if not book.chapters or book.chapters[-1].number != chapter:
            previous = book.chapters[-1].number if book.chapters else None
            if previous is not None and chapter < previous or \
                    any(c.number == chapter for c in book.chapters):
                self.report.error(self.file, number, TAG["chapter_number"])
                book.valid = False
                return
            book.chapters.append(Chapter(chapter, number))
        ch = book.chapters[-1]
        if any(v[0] == verse for v in ch.verses):
            self.report.error(self.file, number, TAG["verse_number"])
            book.valid = False
            return
        if ch.verses and verse < ch.verses[-1][0] and ch not in self.sorted_told:
            self.sorted_told.add(ch)
            self.report.warn(self.file, number, TAG["unsorted"])
        t = Text()
        t.add(text, number)
        ch.verses.append([verse, t, number])


def lines_of(data):
    if data.startswith(b"\xef\xbb\xbf"):
        data = data[3:]
    return split_source_lines(data)


def read_vpl(file, data, report, books, names):
    g = Gathered(file, report, books, names)
    section = None     # the book text of the last ### line, and whether it was told
    for number, line in lines_of(data):
        t = trim(line)
        if t == b"":
            continue
        if t.startswith(b"###"):
            section = [trim(t[3:]), number]
            continue
        if t.startswith(b"[") and b"]" in t and section is not None:
            close = t.index(b"]")
            cv = chapter_verse(t[1:close])
            if cv is not None:
                g.verse(section[0], cv[0], cv[1], t[close + 1:], number, one_error_key=section[1])
                continue
        parsed = vpl_line(t)
        if parsed is not None and code_of_name(parsed[0]) is not None:
            g.verse(parsed[0], parsed[1], parsed[2], parsed[3], number)
            continue
        report.warn(file, number, "skipped-line")


def csv_rows(data, separator):
    """(first line number, fields) of each row; CSV quoting when the separator is a comma."""
    rows = []
    lines = lines_of(data)
    k = 0
    while k < len(lines):
        number, line = lines[k]
        k += 1
        if separator == b"\t":
            rows.append((number, line, line.split(b"\t")))
            continue
        fields = []
        field = bytearray()
        i = 0
        quoted = False
        raw = line
        while True:
            if i >= len(line):
                if quoted and k < len(lines):
                    # A quoted field runs on to the next line; the line end is a space.
                    field.append(32)
                    line = lines[k][1]
                    raw = raw + b"\n" + line
                    k += 1
                    i = 0
                    continue
                fields.append(bytes(field))
                break
            b = line[i]
            if quoted:
                if b == ord('"'):
                    if i + 1 < len(line) and line[i + 1] == ord('"'):
                        field.append(b)
                        i += 2
                        continue
                    quoted = False
                    i += 1
                    continue
                field.append(b)
            elif b == ord('"') and not trim(bytes(field)):
                quoted = True
                field = bytearray()
            elif b == ord(","):
                fields.append(bytes(field))
                field = bytearray()
            else:
                field.append(b)
            i += 1
        rows.append((number, raw, fields))
    return rows


COLUMNS = (b"book", b"chapter", b"verse", b"text")


def header_columns(fields):
    folded = [bytes(b + 32 if 65 <= b <= 90 else b for b in trim(f)) for f in fields]
    if all(c in folded for c in COLUMNS):
        return [folded.index(c) for c in COLUMNS]
    return None


def table_separator(data):
    """The separator of a table's header row (the first line that is not blank), or None."""
    for _, line in lines_of(data):
        if trim(line) == b"":
            continue
        for sep in (b"\t", b","):
            if header_columns(csv_rows(line, sep)[0][2]) is not None:
                return sep
        return None
    return None


def read_table(file, data, separator, report, books, names):
    g = Gathered(file, report, books, names)
    columns = None
    for number, raw, fields in csv_rows(data, separator):
        if all(trim(f) == b"" for f in fields):
            continue
        if columns is None:
            columns = header_columns(fields)
            if columns is None:
                report.warn(file, number, "skipped-line")
            continue
        if len(fields) <= max(columns):
            report.warn(file, number, "skipped-line")
            continue
        book, chapter, verse, text = (fields[c] for c in columns)
        c, v = plain_number(trim(chapter)), plain_number(trim(verse))
        if code_of_name(trim(book)) is None:
            g.verse(trim(book), 1, 1, b"", number)
            continue
        if c is None or v is None:
            report.warn(file, number, "skipped-line")
            continue
        g.verse(trim(book), c, v, text, number)


# ---------------------------------------------------------------------------------------------
# The run

class Options:
    def __init__(self, source_format=None, encoding="utf8", numbers="canon", name="h",
                 notes="drop", titles="drop", names_from=None):
        self.source_format = source_format   # None (told from the content), usfm, vpl, csv, tsv
        self.encoding = encoding
        self.numbers = numbers
        self.name = name
        self.notes = notes
        self.titles = titles
        self.names_from = names_from         # the bytes of a books file, or None


def format_of(data):
    """usfm, csv, tsv or vpl, as the content tells."""
    body = data[3:] if data.startswith(b"\xef\xbb\xbf") else data
    for _, line in split_source_lines(body):
        t = trim(line)
        if t == b"":
            continue
        # A file that begins with a marker is USFM even when the marker is not \\id: its
        # reader then reports the missing \\id rather than skipping every line.
        if t.startswith(b"\\"):
            return "usfm"
        break
    separator = table_separator(data)
    if separator == b"\t":
        return "tsv"
    if separator == b",":
        return "csv"
    return "vpl"


def given_names(data):
    """{code: (name, short name)} of a books file whose third fields are codes."""
    names = {}
    for line in data.split(b"\n"):
        line = line.rstrip(b"\r")
        if line.startswith(b"/") or not line.strip():
            continue
        i = 0
        while i < len(line) and zm.is_space(line[i]):
            i += 1
        while i < len(line) and zm.is_digit(line[i]):
            i += 1
        fields = line[i:].split(b"\t")
        if len(fields) < 3:
            continue
        code = bytes(b - 32 if 97 <= b <= 122 else b for b in fields[2].strip())
        if code in CODES and code not in names:
            names[code] = (fields[0].strip(), fields[1].strip())
    return names


NAME_ORDER = {"h": ["h", "toc2", "toc1"], "toc1": ["toc1", "h", "toc2"],
              "toc2": ["toc2", "h", "toc1"], "toc3": ["toc3", "h", "toc2", "toc1"]}


def taken(name, earlier):
    """Whether the headings of a book of this name would find an earlier book instead: an
    earlier name that begins it and is followed by a space there, ASCII case ignored."""
    heading = bytes(zm.upper(b) for b in decode(name)[0] + b" 1")
    for other in earlier:
        folded = bytes(zm.upper(b) for b in decode(other)[0])
        if heading.startswith(folded) and zm.is_space(heading[len(folded)]):
            return True
    return False


def book_names(book, options, report, earlier):
    """(name, short name) of a book: the chosen USFM line, the next ones, the English name,
    the code; a name line that cannot stand (or that an earlier book's headings would take) is
    told and the next source taken."""
    utf8 = options.encoding == "utf8"
    if hasattr(book, "given"):
        return book.given
    name = None
    for key in NAME_ORDER[options.name]:
        if key not in book.names:
            continue
        text, line = book.names[key]
        candidate = collapse(b"".join(p for p, _ in text.pieces), b" ")
        if name_stands(candidate, zm.MAX_NAME, utf8) and not taken(candidate, earlier):
            name = (candidate, text, line)
            break
        report.warn(book.file, line, "book-name")
    short = None
    if "toc3" in book.names:
        text, line = book.names["toc3"]
        candidate = collapse(b"".join(p for p, _ in text.pieces), b" ")
        if name_stands(candidate, zm.MAX_SHORTCUT, utf8):
            short = (candidate, text, line)
        else:
            report.warn(book.file, line, "book-name")
    # The English name, unless an earlier book's headings would take it; then the code.
    english = ENGLISH_NAMES[book.code]
    if name is None and taken(english, earlier):
        english = book.code
    result = []
    for chosen, fallback in ((name, english), (short, code_short_name(book.code))):
        if chosen is None:
            result.append(fallback)
            continue
        if decode(chosen[0])[1]:
            report.warn(book.file, chosen[2], "unconvertible")
        result.append(chosen[0] if utf8 else decode(chosen[0])[0])
    return result[0], result[1]


def run(sources, options):
    report = Report()
    books = []
    names = given_names(options.names_from) if options.names_from is not None else None
    for file, data in sources:
        kind = options.source_format or format_of(data)
        if kind == "usfm":
            UsfmReader(file, data, options, report, books).read()
        elif kind == "vpl":
            read_vpl(file, data, report, books, names)
        else:
            read_table(file, data, b"\t" if kind == "tsv" else b",", report, books, names)
    for name in report.markers_order:
        f, line = report.markers[name]
        report.warn(f, line, TAG["left_out"] if name.startswith("published ") else
                    TAG["unknown_marker"])
    # What the text will hold, as the checker would tell it, at the source's lines.
    written = []
    for book in books:
        if not book.valid or book.code is None:
            continue
        if not book.chapters:
            report.warn(book.file, book.line, TAG["left_out"])
            continue
        number = CODES.index(book.code) + 1 if options.numbers == "canon" else len(written) + 1
        written.append((number, book))
    books_out = bytearray()
    text_out = bytearray()
    earlier = []
    for number, book in sorted(written, key=lambda item: item[0]):
        name, short = book_names(book, options, report, earlier)
        earlier.append(name)
        books_out += b"%d %s\t%s\t%s\n" % (number, name, short, book.code)
        previous_chapter = None
        for chapter in book.chapters:
            expected = 1 if previous_chapter is None else previous_chapter + 1
            if chapter.number != expected:
                report.warn(book.file, chapter.line, "chapter-order")
            previous_chapter = chapter.number
            text_out += name + b" %d\n" % chapter.number
            next_verse = 1
            for verse, text, line in sorted(chapter.verses, key=lambda v: v[0]):
                if verse > next_verse:
                    report.warn(book.file, line, "verse-gap")
                next_verse = verse + 1
                data, empty = finish_text(text, book.file, report, options.encoding == "utf8", line)
                if empty:
                    report.warn(book.file, line, "empty-verse")
                    text_out += b"%d\n" % verse
                else:
                    text_out += b"%d %s\n" % (verse, data)
            text_out += b"\n"
    order = [f for f, _ in sources]
    diagnostics = sorted(report.found, key=lambda d: (order.index(d.file) if d.file in order
                                                      else len(order), d.line))
    if report.errors():
        return Result(1, None, None, diagnostics)
    return Result(0, bytes(books_out), bytes(text_out), diagnostics)


# ---------------------------------------------------------------------------------------------
# As a program

SOURCE_ENDINGS = (".usfm", ".sfm", ".SFM", ".ptx")
CHOICES = {"--from": ("usfm", "vpl", "csv", "tsv"), "--encoding": ("utf8", "latin1"),
           "--numbers": ("canon", "order"), "--name": ("h", "toc1", "toc2", "toc3"),
           "--notes": ("drop", "brackets"), "--titles": ("drop", "verse"),
           "--format": ("gnu", "json", "sarif")}


def read_sources(paths):
    sources = []
    for path in paths:
        if os.path.isdir(path):
            for entry in sorted(os.listdir(path)):
                if entry.endswith(SOURCE_ENDINGS):
                    full = os.path.join(path, entry)
                    with open(full, "rb") as f:
                        sources.append((full, f.read()))
        else:
            with open(path, "rb") as f:
                sources.append((path, f.read()))
    return sources


def main(argv):
    options = Options()
    settings = {}
    paths = []
    i = 0
    quiet = False
    while i < len(argv):
        arg = argv[i]
        if arg in CHOICES or arg in ("-b", "-o", "--names-from"):
            if i + 1 >= len(argv) or (arg in CHOICES and argv[i + 1] not in CHOICES[arg]):
                sys.stderr.write("import_model.py: bad %s\n" % arg)
                return 2
            settings[arg] = argv[i + 1]
            i += 2
            continue
        if arg == "-q":
            quiet = True
        elif arg == "--all":
            pass
        else:
            paths.append(arg)
        i += 1
    if "-b" not in settings or "-o" not in settings or not paths:
        sys.stderr.write("usage: import_model.py [OPTION]... -b BOOKSFILE -o TEXTFILE SOURCE...\n")
        return 2
    options.source_format = settings.get("--from")
    options.encoding = settings.get("--encoding", "utf8")
    options.numbers = settings.get("--numbers", "canon")
    options.name = settings.get("--name", "h")
    options.notes = settings.get("--notes", "drop")
    options.titles = settings.get("--titles", "drop")
    if "--names-from" in settings:
        with open(settings["--names-from"], "rb") as f:
            options.names_from = f.read()
    try:
        sources = read_sources(paths)
    except OSError as e:
        sys.stderr.write("import_model.py: %s\n" % e)
        return 2
    result = run(sources, options)
    for d in result.diagnostics:
        sys.stderr.write("%s:%d: %s: (model) [%s]\n" % (d.file, d.line, d.severity, d.tag))
    if result.status == 0:
        with open(settings["-b"], "wb") as f:
            f.write(result.books)
        if settings["-o"] == "-":
            sys.stdout.buffer.write(result.text)
        else:
            with open(settings["-o"], "wb") as f:
                f.write(result.text)
    if not quiet:
        sys.stderr.write("import_model.py: %d books\n" % (result.books or b"").count(b"\n"))
    return result.status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
