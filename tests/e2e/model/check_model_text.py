"""The model of zelbrim-check's checks of a translation (--enable): a word twice in a row, and
brackets and guillemets that do not pair. Written from their description, a character at a
time; used by check_model.py.

A character is a well-formed UTF-8 multi-byte sequence, or else one byte read as ISO-8859-1.
"""

ON_REQUEST = ("repeated-word", "unmatched-pair")
GUILLEMETS = ((0xAB, 0xBB), (0x2039, 0x203A))   # « », then ‹ ›


def chars(text):
    """The (code point, bytes) of each character of `text`, in order."""
    out = []
    i = 0
    while i < len(text):
        seq = None
        for size in (2, 3, 4):
            piece = text[i:i + size]
            if len(piece) < size or piece[0] < 0xC2:
                continue
            try:
                decoded = piece.decode("utf-8")
            except UnicodeDecodeError:
                continue
            if len(decoded) == 1:
                seq = (ord(decoded), piece)
                break
        if seq is None:
            seq = (text[i], text[i:i + 1])
        out.append(seq)
        i += len(seq[1])
    return out


def is_word_char(code):
    if code < 0x80:
        return 0x41 <= code <= 0x5A or 0x61 <= code <= 0x7A
    if code < 0xC0:
        return code in (0xAA, 0xB5, 0xBA)
    if code in (0xD7, 0xF7):
        return False
    return not (0x2000 <= code <= 0x206F or 0x3000 <= code <= 0x303F)


def folded(code):
    if 0x41 <= code <= 0x5A or (0xC0 <= code <= 0xDE and code != 0xD7):
        return code + 32
    return code


def repeated_words(text):
    """How many times a word follows the same word with only space characters between."""
    found = 0
    previous = None     # the word before, while only spaces follow it
    word = None
    seq = chars(text) + [(0x2E, b".")]
    for at, (code, raw) in enumerate(seq):
        # A hyphen between letters joins the parts of a compound into one word.
        joins = code == 0x2D and word is not None and at + 1 < len(seq) and is_word_char(seq[at + 1][0])
        if is_word_char(code) or joins:
            word = (word or []) + [folded(code)]
            continue
        if word is not None:
            if previous == word:
                found += 1
            previous = word
            word = None
        if raw not in (b" ", b"\t", b"\n", b"\v", b"\f", b"\r"):
            previous = None
    return found


def unmatched_brackets(text):
    """How many brackets ( [ { ) ] } do not pair within the verse, nested properly."""
    found = 0
    stack = []
    for b in text:
        c = chr(b)
        if c in "([{":
            stack.append(c)
        elif c in ")]}":
            want = "([{"[")]}".index(c)]
            if want in stack:
                at = len(stack) - 1 - stack[::-1].index(want)
                found += len(stack) - at - 1    # the ones inside it, not closed
                del stack[at:]
            else:
                found += 1
    return found + len(stack)


class Chapter:
    """The guillemets of one chapter."""

    def __init__(self):
        self.open = [0, 0]
        self.first_line = [0, 0]

    def verse(self, text, line):
        """The lines of the closing ones that no opening one comes before."""
        found = []
        for code, _ in chars(text):
            for pair, (opening, closing) in enumerate(GUILLEMETS):
                if code == opening:
                    if self.open[pair] == 0:
                        self.first_line[pair] = line
                    self.open[pair] += 1
                elif code == closing:
                    if self.open[pair] == 0:
                        found.append(line)
                    else:
                        self.open[pair] -= 1
        return found

    def end(self):
        """The line of the one finding for the guillemets still open, or None."""
        lines = [self.first_line[p] for p in range(2) if self.open[p]]
        return min(lines) if lines else None
