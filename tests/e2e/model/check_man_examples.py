#!/usr/bin/env python3
"""The examples of the zelbrim-check manual page give what the page says they give.

  check_man_examples.py CHECKER PAGE [GROFF]

Runs the checker, with --enable all, on the input of each example of the page's ERRORS and
WARNINGS and fails
when a diagnostic that the checker writes for it is not on the page, or not in the checker's
order, so that the page follows the messages when they change.
"""

import os
import subprocess
import sys
import tempfile

BOOKS = b"1 Genesis\tGen\t\n2 Exodus\tExo\t\n"

# (books file, text, the diagnostics of the run that the page shows[, options])
EXAMPLES = [
    (BOOKS + b"3 Leviticus    Lev\n", b"", "all"),
    (BOOKS, b"Genesis Chapter One\n", "all"),
    (BOOKS, b"Genesis 1\n1 In the beginning\n3 And the earth\n2 And God said\n"
            b"4 And God saw the light\n", "all"),
    (BOOKS, b"Gensis 1\n1 In the beginning\n2 And the earth\n\nGenesis 2\n1 Thus the heavens\n\n"
            b"2 And on the seventh day\n", "all"),
    (BOOKS, b"Genesis 1\n1 In the beginning\nAnd the earth was without form\nand void\n", "all",
     ["--all"]),
    (BOOKS, b"Genesis 1\n1 In the beginning\nAnd the earth was without form\n", "all"),
    (BOOKS, b"Genesis 1\n1 In the beginning\n4 And God saw the light\n", "all"),
    (BOOKS, b"Genesis 1\nThe Creation\n\nGenesis 2\n1 Thus the heavens\n", "all"),
    (BOOKS, b"Genesis 1\n1 In the beginning\n\nGenesis 3\n1 Now the serpent\n", "all"),
    (BOOKS, b"Genesis 1\n1 In the beginning\n\nExodus 1\n1 Now these are the names\n\n"
            b"Genesis 2\n1 Thus the heavens\n", "all"),
    (BOOKS, b"Genesis 4294967297\n1 In the beginning\n", "all"),
    (BOOKS, b"Genesis 1\n1 a\x1a\n2 b\n", "all"),
    (BOOKS, b"Genesis 1\n1 a\x00b\n", "all"),
    (BOOKS, b"Genesis 1\r1 a\r2 b\r", "line-ends"),
    (BOOKS, b"Genesis 1\n1 caf\xc3\xa9\n", "all"),
    (b"1 Genesis\tGen\t\n2 Exodus    Exo\tExo\t\n3 Leviticus <Vayikra>\tLev\t\n", b"", "all"),
    (BOOKS, b"Genesis 1\n1. In the beginning\n2. And the earth\n", "all"),
    (BOOKS, b"Genesis 1\n1 In the beginning\n2\n3 And God said\n", "all"),
    (BOOKS, b"Genesis 1\n1 In the beginning\n2 And the earth was without form, and void; and "
            b"darkness was upon the face of the de", "all"),
    (BOOKS, b"Genesis 1\n1 In the beginning\n2 And the c\x9cur of the \x93deep\x94\n", "all"),
    (b"22 Song\tSng\t\n22 Song of Songs\tSos\t\n", b"", "all"),
    (BOOKS, b"Genesis 1\n1 caf\xe9\n", "all", ["--utf8"]),
    (BOOKS, b"Genesis 1\n1 Dus\xcc\x8can\n", "all", ["--utf8"]),
    (b"1 Genesis\tGen\t\n2 Exodus\tEx\t\n", b"", "all", ["--versification", "eng"]),
    (BOOKS, b"Genesis 1\n1:1 In the beginning\n1:2 And the earth\n1:3 And God said\n\nGenesis 2\n"
            b"2:1 Thus the heavens\n", "all"),
    (BOOKS, b"Genesis 1\n1 In the beginning\n2-3 And the earth\n4 And God saw\n5a And God called\n"
            b"5b and the darkness\n", "all"),
    (BOOKS, "Genesis 1\n1 \u0395\u03bd \u03b1\u03c1\u03c7\u03b7 \u03b5\u03c0\u03bf\u03b9\u03b7\u03c3\u03b5\u03bd "
            "\u03bf \u03b8\u03b5\u03bf\u03c2\n".encode(), ("unconvertible", "% of the letters"), ["--utf8"]),
    (b"7 Jueces\tJue\t\n", b"".join(b"Jueces %d\n" % c + b"".join(b"%d a\n" % v for v in range(1, n + 1)) + b"\n"
                                     for c, n in enumerate([36, 23, 31, 24, 31, 40, 25, 35, 57, 18, 40, 20, 31, 25,
                                                            20, 31, 13, 31, 30, 48, 25], 1)),
     "book-code", ["--versification", "eng"]),
    (b"20 Proverbs\tPro\t\n", b"Proverbs 16\n26 He that laboureth laboureth for himself; for his "
     b"mouth craveth it of him.\n", "repeated-word"),
    (b"11 1 Kings\t1Ki\t\n", b"1 Kings 18\n3 And Ahab called Obadiah, which was the governor of his "
     b"house. (Now Obadiah feared the LORD greatly:\n4 For it was so, when Jezebel cut off the prophets "
     b"of the LORD, that Obadiah took an hundred prophets, and hid them by fifty in a cave, and fed "
     b"them with bread and water.)\n", "unmatched-pair"),
]


def main(argv):
    checker, page = os.path.abspath(argv[0]), argv[1]
    groff = argv[2] if len(argv) > 2 else "groff"
    # Plain text: no escape sequences, no overstriking for bold and underline.
    text = subprocess.run([groff, "-man", "-Tascii", "-P-cbou", page], capture_output=True,
                          check=True).stdout
    shown = [line.strip() for line in text.decode("ascii", "replace").splitlines()]
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        for books, text_bytes, which, *options in EXAMPLES:
            for name, data in (("books.txt", books), ("text.txt", text_bytes)):
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(data)
            flags = options[0] if options else []
            # The checks of the translation are on, and find nothing in the other examples.
            out = subprocess.run([checker, "-q", "--enable", "all"] + flags + ["books.txt", "text.txt"],
                                 cwd=folder,
                                 capture_output=True).stdout.decode("ascii", "replace")
            # The page shows an example's diagnostics in the order the checker writes them.
            at = -1
            # `which`: "all", a tag, or a tag and a part of the message that picks the lines.
            tag, part = which if isinstance(which, tuple) else (which, "")
            for line in out.splitlines():
                if which != "all" and not (line.endswith("[%s]" % tag) and part in line):
                    continue
                if line not in shown:
                    failures += 1
                    print("the page does not show: %s" % line)
                elif line not in shown[at + 1:]:
                    failures += 1
                    print("the page shows out of order: %s" % line)
                else:
                    at = shown.index(line, at + 1)
    print("%d examples: %d diagnostics not on the page" % (len(EXAMPLES), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
