#!/usr/bin/env python3
"""Random sources for zelbrim-import's differential test and fuzz corpus: USFM books with every
marker family the import reads (paragraphs and poetry, character markup nested with \\+, \\w with
attributes, milestones, \\ts\\*, \\z markers, notes with their content, \\d titles, the kinds left
out, \\va \\vp \\ca \\cp, bridges, segments, unknown markers) and the mistakes real files hold (no
\\id, an unknown code, a repeated book, \\v before \\c, numbers that are no numbers or go back,
control bytes, bytes that are not UTF-8, CR LF, CR, a byte-order mark, no final line feed), and
verse-per-line files and CSV and TSV tables made the same way.

  sources(r) -> (list of (file name, bytes), list of option arguments)

As a program:  import_sources.py DIR [COUNT] [START]  writes COUNT cases into DIR/<n>/.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True
import import_model  # noqa: E402

WORDS = [b"In", b"the", b"beginning", b"God", b"created", b"heavens", b"and", b"earth.",
         b"light,", b"\xe2\x80\x9clet", b"be\xe2\x80\x9d", b"man\xca\xbcs", b"caf\xc3\xa9",
         b"\xce\xbb\xcf\x8c\xce\xb3\xce\xbf\xcf\x82", b"\xe5\xa4\xaa\xe5\x88\x9d", b"3:16",
         b"<said>", b"\"quoted\"", b"well-known", b"e\xcc\x81t\xc3\xa9", b"\xe2\x80\x94", b"|",
         b"12", b"a\xe3\x80\x80b", b"\xe2\x80\xa6"]
CHARACTER = [b"wj", b"add", b"nd", b"k", b"tl", b"qs", b"qac", b"sc", b"bd", b"it", b"em",
             b"bdit", b"no", b"sup", b"bk", b"pn", b"png", b"ord", b"sls", b"dc", b"jmp"]
PARAGRAPH = [b"p", b"m", b"pi", b"pi1", b"pi2", b"mi", b"nb", b"pc", b"pm", b"pmo", b"pmc",
             b"pmr", b"q", b"q1", b"q2", b"q3", b"qr", b"qc", b"qm", b"qm1", b"qd", b"li",
             b"li1", b"li2", b"lim", b"lim1", b"b"]
HEADINGS = [b"s", b"s1", b"s2", b"s3", b"s4", b"ms", b"ms1", b"mr", b"r", b"sr", b"sp", b"sd",
            b"cl", b"cd", b"qa"]
INTRODUCTIONS = [b"imt", b"imt1", b"is", b"is1", b"ip", b"ipi", b"im", b"ipr", b"iq", b"iq1",
                 b"ili", b"io", b"io1", b"iot", b"ie"]
CODES = [b"GEN", b"EXO", b"RUT", b"1SA", b"PSA", b"SNG", b"MAT", b"JHN", b"1CO", b"JUD",
         b"REV", b"TOB", b"SIR", b"1MA", b"PS2", b"LAO"]
ENGLISH = [b"Genesis", b"GENESIS", b"exodus", b"Ruth", b"1 Samuel", b"I Samuel", b"Psalms",
           b"Song of Solomon", b"Matthew", b"John", b"1 Corinthians", b"I Corinthians", b"Jude",
           b"Revelation", b"Revelation of John", b"Tobit", b"III John", b"Gen", b"Exod",
           b"1Cor", b"Matt", b"Phlm", b"jhn", b"Sir"]


def line_end(r):
    return r.choice([b"\n"] * 10 + [b"\r\n", b"\r"])


def word(r):
    w = r.choice(WORDS)
    roll = r.random()
    if roll < 0.01:
        return w + bytes([r.choice([0, 1, 9, 11, 26, 27, 127])])
    if roll < 0.02:
        return w + r.choice([b"\xe9", b"\xff", b"\xc3", b"\xed\xa0\x80", b"\xf4\x90\x80\x80"])
    return w


def words(r, low=1, high=6):
    return b" ".join(word(r) for _ in range(r.randint(low, high)))


def note(r):
    kind = r.choice([b"f", b"f", b"fe", b"x"])
    caller = r.choice([b"+", b"-", b"a", b"*"])
    parts = []
    if kind == b"x":
        parts.append(b"\\xo 1:%d " % r.randint(1, 9))
        parts.append(b"\\xt " + words(r, 1, 3))
        if r.random() < 0.3:
            parts.append(b"\\xq " + words(r, 1, 2))
    else:
        if r.random() < 0.7:
            parts.append(b"\\fr %d:%d " % (r.randint(1, 9), r.randint(1, 9)))
        for _ in range(r.randint(1, 3)):
            marker = r.choice([b"ft", b"fq", b"fqa", b"fk", b"fl", b"fw", b"fp"])
            text = words(r, 1, 3)
            if r.random() < 0.2:
                text += b" \\+xt " + words(r, 1, 2) + b"\\+xt*"
            if r.random() < 0.2:
                text += b" \\+fv %d\\+fv*" % r.randint(1, 9)
            if r.random() < 0.1:
                text += b"\\" + marker + b"*"
            parts.append(b"\\" + marker + b" " + text + r.choice([b"", b" "]))
    closer = b"\\" + kind + b"*" if r.random() < 0.95 else b""
    return b"\\" + kind + b" " + caller + b" " + b"".join(parts) + closer


def character(r, depth=0):
    name = r.choice(CHARACTER)
    plus = b"+" if depth else b""
    inner = words(r, 1, 3)
    if depth == 0 and r.random() < 0.3:
        inner += b" " + character(r, 1)
    closed = r.random() < 0.95
    return b"\\" + plus + name + b" " + inner + (b"\\" + plus + name + b"*" if closed else b"")


def aligned_word(r):
    w = r.choice([b"Jude", b"a", b"servant", b"of", b"Jesus", b"Christ", b"and"])
    milestone = (b'\\zaln-s |x-strong="G24550" x-lemma="\xe1\xbc\xb8\xce\xbf\xcf\x8d\xce\xb4\xce'
                 b'\xb1\xcf\x82" x-occurrence="1" x-occurrences="1"\\*')
    return (milestone + b"\\w " + w + b'|x-occurrence="1" x-occurrences="1"\\w*\\zaln-e\\*'
            + r.choice([b"", b"", b",", b".", b":"]))


def piece(r):
    """One piece of verse text: words, markup, a note, a milestone or a marker of another kind."""
    roll = r.random()
    if roll < 0.35:
        return words(r)
    if roll < 0.45:
        return character(r)
    if roll < 0.52:
        return note(r)
    if roll < 0.6:
        return aligned_word(r)
    if roll < 0.63:
        return b"\\w " + word(r) + b'|strong="H7225" lemma="x"\\w*'
    if roll < 0.65:
        return b"\\ts\\*"
    if roll < 0.67:
        return b"\\qt-s |who=\"Jesus\"\\*" + words(r, 1, 2) + b"\\qt-e\\*"
    if roll < 0.7:
        return r.choice([b"\\zfoo " + words(r, 1, 2) + b"\\zfoo*", b"\\zbar " + words(r, 1, 2),
                         b"\\zx\\*"])
    if roll < 0.73:
        return r.choice([b"\\va %d\\va*" % r.randint(1, 9), b"\\vp %db\\vp*" % r.randint(1, 9),
                         b"\\ca %d\\ca*" % r.randint(1, 9)])
    if roll < 0.75:
        return r.choice([b"\\fig A picture|src=\"a.jpg\"\\fig*", b"\\rq Gen 1:1\\rq*"])
    if roll < 0.78:
        return r.choice([b"\\xyz " + words(r, 1, 2), b"\\abc1 " + words(r, 1, 2) + b"\\abc1*",
                         b"\\po " + words(r, 1, 2)])
    if roll < 0.82:
        return line_end(r) + b"\\" + r.choice(PARAGRAPH) + r.choice([b" ", line_end(r)]) \
            + words(r)
    if roll < 0.85:
        return line_end(r) + b"\\" + r.choice(HEADINGS) + b" " + words(r, 1, 3) + line_end(r) \
            + r.choice([b"", words(r, 1, 2) + line_end(r)]) + b"\\" + r.choice(PARAGRAPH) + b" "
    if roll < 0.87:
        return line_end(r) + words(r)   # wrapped onto a line with no marker
    if roll < 0.88:
        return line_end(r) + b"\\d " + words(r, 1, 3) + line_end(r)
    if roll < 0.89:
        return line_end(r) + b"\\esb" + line_end(r) + b"\\p " + words(r) + line_end(r) + \
            b"\\esbe" + line_end(r)
    if roll < 0.9:
        return b"\\" if r.random() < 0.5 else b"\\+"
    return words(r)


def verse_token(r, number):
    roll = r.random()
    if roll < 0.05:
        return b"%d-%d" % (number, number + r.randint(1, 3)), number + 4
    if roll < 0.07:
        return b"%d\xe2\x80\x93%d" % (number, number + 1), number + 2
    if roll < 0.1:
        return b"%da" % number, number
    if roll < 0.12:
        return b"%db" % number, number + 1
    if roll < 0.14:
        return b"%d" % (number + r.randint(1, 3)), number + 5
    if roll < 0.16:
        return r.choice([b"x", b"0", b"%d" % max(1, number - 2), b"4294967296", b""]), number + 1
    return b"%d" % number, number + 1


def name_line(r, marker, code):
    value = r.choice([b"Genesis", b"The Book of " + code, b"Ps\xe2\x80\x8alm", b"  Two   spaces ",
                      b"Quote\"d", b"<angled>", b"Tab\there", b"N" * 81, b"\xce\x9b\xcf\x8c",
                      b"Short", b"S" * 20, b"", b"1 Kings", b"Cafe\xcc\x81"])
    return b"\\" + marker + b" " + value + line_end(r)


def usfm_book(r, code):
    out = bytearray()
    if r.random() < 0.05:
        out += b"\xef\xbb\xbf"
    if r.random() < 0.1:
        out += line_end(r) * r.randint(1, 2)
    if r.random() < 0.03:
        out += b"Some text before the id" + line_end(r)
    out += b"\\id " + code + r.choice([b"", b" - Berean Study Bible", b" EN_ULT en tc"]) + \
        line_end(r)
    single_byte = r.random() < 0.05
    if r.random() < 0.3:
        out += b"\\usfm 3.0" + line_end(r)
    if single_byte:
        out += r.choice([b"\\ide CP-1252", b"\\ide ISO-8859-1", b"\\ide latin1"]) + line_end(r)
    elif r.random() < 0.2:
        out += b"\\ide UTF-8" + line_end(r)
    for marker in (b"h", b"toc1", b"toc2", b"toc3"):
        if r.random() < 0.6:
            out += name_line(r, marker, code)
    if r.random() < 0.1:
        out += name_line(r, b"h", code)   # the first of repeated lines wins
    if r.random() < 0.5:
        out += b"\\mt1 " + words(r, 1, 3) + line_end(r)
    if r.random() < 0.2:
        out += b"\\" + r.choice(INTRODUCTIONS) + b" " + words(r) + line_end(r) + words(r) + \
            line_end(r)
    if r.random() < 0.1:
        out += b"\\rem " + words(r) + line_end(r)
    if r.random() < 0.03:
        out += b"\\v 1 " + words(r) + line_end(r)   # before any \c
    chapters = r.choice([0, 1, 1, 2, 2, 3, 4]) if r.random() < 0.97 else 0
    chapter = 1 if r.random() < 0.9 else r.choice([2, 10, 151])
    for _ in range(chapters):
        token = b"%d" % chapter
        if r.random() < 0.03:
            token = r.choice([b"x", b"%d" % max(1, chapter - 1), b"1a", b""])
        prefix = b"\\ts\\*" if r.random() < 0.1 else b""
        out += prefix + b"\\c " + token + line_end(r)
        chapter += 1 if r.random() < 0.9 else 2
        if r.random() < 0.2:
            out += b"\\cl " + words(r, 1, 2) + line_end(r)
        if r.random() < 0.1:
            out += b"\\cp " + b"B" + line_end(r)
        if r.random() < 0.3:
            out += b"\\s1 " + words(r, 1, 4) + line_end(r)
            if r.random() < 0.5:
                out += b"\\r (" + words(r, 1, 2) + b")" + line_end(r)
        if r.random() < 0.2:
            out += b"\\d " + words(r, 1, 4) + (note(r) if r.random() < 0.2 else b"") + \
                line_end(r)
            if r.random() < 0.3:
                out += words(r, 1, 2) + line_end(r)
        verses = r.choice([0, 1, 2, 3, 4, 6]) if r.random() < 0.95 else 0
        number = 1 if r.random() < 0.95 else 3
        for _ in range(verses):
            out += b"\\" + r.choice(PARAGRAPH) + r.choice([b"", b" ", line_end(r)])
            token, number = verse_token(r, number)
            out += b"\\v " + token + b" "
            if r.random() < 0.08:
                out += line_end(r)   # a verse with no text
                continue
            for _ in range(r.randint(1, 4)):
                out += piece(r) + r.choice([b" ", b"", b"  "])
            out += line_end(r)
    data = bytes(out)
    if single_byte:
        data = data.decode("utf-8", "surrogateescape").encode("cp1252", "replace")
    if r.random() < 0.2:
        data = data.rstrip(b"\r\n")
    return data


def vpl_file(r):
    lines = []
    sections = r.random() < 0.4
    for _ in range(r.randint(1, 3)):
        book = r.choice(ENGLISH + CODES) if r.random() < 0.95 else b"Nobook"
        chapters = r.randint(1, 3)
        if sections:
            lines.append(b"### " + book)
        for chapter in range(1, chapters + 1):
            order = list(range(1, r.randint(1, 5) + 1))
            if r.random() < 0.15 and len(order) > 1:
                order[0], order[1] = order[1], order[0]
            if r.random() < 0.05:
                order.append(order[-1])
            if r.random() < 0.1:
                order = [v for v in order if v != 2]
            for verse in order:
                text = words(r) if r.random() < 0.9 else b""
                if sections:
                    lines.append(b"[%d:%d] " % (chapter, verse) + text)
                else:
                    lines.append(book + r.choice([b" ", b"\t"]) + b"%d:%d " % (chapter, verse) + text)
            if r.random() < 0.1:
                lines.append(b"")
    if r.random() < 0.2:
        lines.insert(r.randint(0, len(lines)), r.choice([b"A line of no verse", b"Gen 1-1 x",
                                                          b"[1:1] outside", b"# comment"]))
    data = b"".join(line + line_end(r) for line in lines)
    if r.random() < 0.05:
        data = b"\xef\xbb\xbf" + data
    return data


def table_file(r, separator):
    columns = [b"book", b"chapter", b"verse", b"text"]
    r.shuffle(columns)
    header = [c.upper() if r.random() < 0.3 else c for c in columns]
    if r.random() < 0.2:
        header.append(b"notes")
    if r.random() < 0.03:
        header = header[:2]
    rows = [separator.join(header)]
    for _ in range(r.randint(1, 2)):
        book = r.choice(ENGLISH + CODES) if r.random() < 0.95 else b"Nobook"
        for chapter in range(1, r.randint(1, 3) + 1):
            order = list(range(1, r.randint(1, 4) + 1))
            if r.random() < 0.15 and len(order) > 1:
                order.reverse()
            for verse in order:
                text = words(r) if r.random() < 0.9 else b""
                if separator == b"," and r.random() < 0.4:
                    text = b'"' + text.replace(b'"', b'""') + r.choice([b"", b", more", b"\nwrapped"]) + b'"'
                elif separator == b",":
                    text = text.replace(b",", b" ").replace(b'"', b"")
                else:
                    text = text.replace(b"\t", b" ")
                values = {b"book": book, b"chapter": b"%d" % chapter, b"verse": b"%d" % verse,
                          b"text": text}
                if r.random() < 0.02:
                    values[b"verse"] = b"x"
                row = [values[c] for c in columns]
                if len(header) > 4:
                    row.append(b"n")
                rows.append(separator.join(row))
    if r.random() < 0.1:
        rows.insert(r.randint(1, len(rows)), b"")
    if r.random() < 0.05:
        rows.insert(r.randint(1, len(rows)), b"short" + separator + b"row")
    return b"".join(row + line_end(r) for row in rows)


OPTION_VALUES = [("--encoding", ["utf8", "latin1"]), ("--numbers", ["canon", "order"]),
                 ("--name", ["h", "toc1", "toc2", "toc3"]), ("--notes", ["drop", "brackets"]),
                 ("--titles", ["drop", "verse"])]


def sources(r):
    """A few sources of one kind or another, and the options to read them with."""
    kind = r.choice(["usfm"] * 6 + ["vpl", "csv", "tsv"])
    files = []
    if kind == "usfm":
        codes = r.sample(CODES, r.randint(1, 3))
        if r.random() < 0.05:
            codes.append(codes[0])   # the same book twice
        if r.random() < 0.03:
            codes[0] = r.choice([b"XYZ", b"gen", b"FRT", b"GLO", b""])
        for index, code in enumerate(codes):
            files.append(("%d-%s.usfm" % (index, code.decode() or "none"), usfm_book(r, code)))
    elif kind == "vpl":
        files.append(("bible.txt", vpl_file(r)))
    else:
        separator = b"," if kind == "csv" else b"\t"
        files.append(("bible.%s" % kind, table_file(r, separator)))
    args = []
    for option, values in OPTION_VALUES:
        if r.random() < 0.5:
            args += [option, r.choice(values)]
    if r.random() < 0.1:
        args += ["--from", kind]
    return files, args


def main(argv):
    import random
    folder = argv[0]
    count = int(argv[1]) if len(argv) > 1 else 20
    r = random.Random(int(argv[2]) if len(argv) > 2 else 1)
    for n in range(count):
        files, args = sources(r)
        case = os.path.join(folder, str(n))
        os.makedirs(case, exist_ok=True)
        for name, data in files:
            with open(os.path.join(case, name), "wb") as f:
                f.write(data)
        with open(os.path.join(case, "args"), "w") as f:
            f.write("\n".join(args + [name for name, _ in files]) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
