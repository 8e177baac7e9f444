#!/usr/bin/env python3
"""Writes the zelbrim-check case folders under tests/e2e/check_cases from the table below.

  make_check_cases.py --record PROGRAM   write every folder's inputs, and its expected files
                                         from a run of PROGRAM (read them before committing)
  make_check_cases.py --check            write nothing; fail when a folder's inputs differ from
                                         the table, or its expected files disagree with the
                                         model (check_model.py) on the exit status, each
                                         diagnostic's file, line, severity and tag, the numbers
                                         its message must give, and the summary line

The expected messages come from the program, since the model does not model their wording;
cases the model does not cover (usage, files that cannot be read, --help, --version) are
marked model=False and checked only by the runner.
"""

import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True
import check_model  # noqa: E402

CASES_DIR = os.path.join(os.path.dirname(HERE), "check_cases")
DIAGNOSTIC = re.compile(rb"^(.+?):([0-9]+): (error|warning|note): (.*) \[([a-z-]+)\]$")

BOOKS = b"1 Genesis\tGen\t\n2 Exodus\tExo\t\n"
CLEAN = (b"Genesis 1\n1 In the beginning God created the heaven and the earth.\n"
         b"2 And the earth was without form.\n\nGenesis 2\n1 Thus the heavens were finished.\n"
         b"\nExodus 1\n1 Now these are the names.\n")
CASES = []


def case(name, args, files=None, stdin=None, model=True, books=BOOKS):
    all_files = {"books.txt": books} if books is not None else {}
    all_files.update(files or {})
    CASES.append(dict(name=name, args=args, files=all_files, stdin=stdin, model=model))


def text_case(name, text, flags=(), books=BOOKS, **more):
    case(name, list(flags) + ["books.txt", "text.txt"], {"text.txt": text}, books=books, **more)


# --- Clean texts, and where the text comes from ---------------------------------------------
text_case("clean_text", CLEAN)
case("text_from_stdin_dash", ["books.txt", "-"], stdin=CLEAN + b"Exodus 2\n")
case("text_from_stdin_when_omitted", ["books.txt"], stdin=b"Genesis 1\n1 x\n2\n")
text_case("crlf_line_ends_are_fine", CLEAN.replace(b"\n", b"\r\n"))
text_case("summary_singular", b"Title\nGenesis 1\n[note]\n2 x\n", books=b"1 Genesis\tGen\t\n")
text_case("quiet", b"Gensis 1\nGenesis 1\n1 x\n", flags=["-q"])
text_case("strict_warning_fails", b"Genesis 1\n1 x\n3 y\n", flags=["--strict"])
text_case("strict_clean_passes", CLEAN, flags=["--strict"])

# --- Errors: where zelbrim stops, and the ones after it -------------------------------------
text_case("books_file_errors", b"Genesis 1\n1 x\n", books=(
    b"/ books\n1 Genesis\tGen\t\n\n2 Exodus    Exo\n3\n  \nLeviticus\tLev\n"
    b"4 " + b"N" * 81 + b"\tNum\n5 Deuteronomy\tDeuteronomy-Longer12\t\n6 Joshua\tJos\t\n"
    b"7 Judges\tJudgesJudgesJudgesJu\n8 Ruth\tRuthRuthRuthRuthRut\n"))
text_case("books_file_byte_order_mark", b"Genesis 1\n1 x\n",
          books=b"\xef\xbb\xbf1 Genesis\tGen\t\n2 Exodus\tExo\t\n")
text_case("books_file_101_books", b"Book100 1\n1 x\n",
          books=b"".join(b"%d Book%d\tB%d\t\n" % (i, i, i) for i in range(1, 102)))
text_case("books_file_long_line_keeps_its_number", b"Genesis 1\n1 x\n",
          books=b"1 Genesis\tGen\t\n/" + b"-" * 70000 + b"\n2 Exodus\tExo\t\n")
text_case("books_file_space_before_comment", b"", books=b"1 Genesis\tGen\t\n / comment\n")
text_case("heading_without_number", b"Genesis 1\n1 x\n\nGenesis Chapter Two\n1 y\n\n"
          b"Exodus\n\nExodus 1\n1 z\n")
text_case("verse_order", b"Genesis 1\n1 a\n3 c\n2 b\n4 d\n4 again\n\nGenesis 2\n0 zero\n1 one\n")
text_case("errors_in_books_file_and_text", b"Genesis 1\n2 b\n1 a\n",
          books=b"1 Genesis\tGen\t\n2 Exodus Exo\n")

# --- Warnings ------------------------------------------------------------------------------
text_case("skipped_line_misspelt_heading", b"The First Book\nGensis 1\n1 x\n2 y\n\n"
          b"Exodsu 1\n1 z\nGenesis 1\n1 x\n")
text_case("skipped_line_after_blank_in_chapter", b"Genesis 1\n1 a\n2 b\n\n3 c\n4 d\n\n"
          b"Genesis 2\n1 e\n")
text_case("ignored_line", b"Genesis 1\nThe Creation\n1 In the beginning\n"
          b"And the earth was without form\n3 And God said\n-4 minus\n")
text_case("verse_gap", b"Genesis 1\n1 a\n4 d\n5 e\n\nGenesis 2\n3 c\n\nGenesis 3\n1 a\n"
          b"2147483647 last\n")
text_case("empty_chapter", b"Genesis 1\n\nGenesis 2\n\n\nGenesis 3\nno verse here\n\n"
          b"Exodus 1\n")
text_case("chapter_order", b"Genesis 1\n1 a\n\nGenesis 3\n1 c\n\nGenesis 3\n1 c\n\n"
          b"Exodus 2\n1 b\n\nExodus 0\n1 z\n")
text_case("book_order", b"Genesis 1\n1 a\n\nExodus 1\n1 b\n\nGenesis 2\n1 c\n\nGenesis 3\n1 d\n")
text_case("number_wrap", b"Genesis 4294967297\n1 a\n4294967298 b\n\nExodus 1\n2147483648 x\n")
text_case("input_end_ctrl_z", b"Genesis 1\n1 a\n2 b\x1a\n3 never read\n4 nor this\n")
text_case("ctrl_z_as_last_byte_is_fine", b"Genesis 1\n1 a\n\x1a")
text_case("nul_byte", b"Genesis 1\n1 a\x00 dropped\n2 b\n\x003 dropped\n4 d\n")
text_case("line_ends_lone_cr", b"Genesis 1\n1 a\n2 b\r3 c\r4 d\n5 e\r6 f\n")
text_case("encoding_utf8", b"Genesis 1\n1 plain\n2 caf\xc3\xa9\n3 \xc3\xa9t\xc3\xa9\n")
text_case("encoding_byte_order_mark", b"\xef\xbb\xbfGenesis 1\n1 a\n")
text_case("latin1_bytes_are_fine", b"Genesis 1\n1 caf\xe9 \xc9sa\xefe\n")
# Read as UTF-8 (--utf8), as zelbrim's option u reads the files.
UTF8_BOOKS = "\ufeff1 G\u00e9nesis\tG\u00e9n\t\n2 \u00c9xodo\t\u00c9x\t\n".encode()
text_case("utf8_clean", "\ufeffG\u00e9nesis 1\n1 caf\u00e9 \u201cq\u201d \u2026\n2 Ge\u0301nesis\n\n"
          "\u00c9xodo 1\n1 \u20ac\n".encode(), flags=["--utf8"], books=UTF8_BOOKS)
# Mostly letters ISO-8859-1 lacks: one finding names the script's share; for Hebrew, option h.
text_case("utf8_script_greek_strict",
          "Genesis 1\n1 \u1f18\u03bd \u1f00\u03c1\u03c7\u1fc7 \u1f10\u03c0\u03bf\u03af\u03b7\u03c3\u03b5\u03bd\n"
          "2 \u03b7 \u03b4\u03b5 \u03b3\u03b7\n".encode(), flags=["--utf8", "--strict"])
text_case("utf8_script_hebrew",
          "Genesis 1\n1 \u05d1\u05b0\u05bc\u05e8\u05b5\u05d0\u05e9\u05c1\u05b4\u05d9\u05ea \u05d1\u05b8\u05bc\u05e8\u05b8\u05d0\n".encode(),
          flags=["--utf8"])
text_case("utf8_unconvertible_and_not_utf8",
          "G\u00e9nesis 1\n1 \u05d0\u05d1\u05d0 \U0001f600 a\u0304\n2 \u200f\u2020\n".encode()
          + b"3 caf\xe9 \xe2\x82\n4 \xc3\xa9\xff\n\nIntro \xe4\xb8\xad\n",
          flags=["--utf8"], books=UTF8_BOOKS + b"3 Lev\xedtico\tLv\t\n4 \xe4\xb8\xad\tZh\t\n")
# The diagnostics are UTF-8: ISO-8859-1 letters as their characters, controls and a backslash
# escaped; under --utf8 each character written once, in every format.
text_case("quoted_latin1_text_in_utf8", b"Jon\xe1s 1\nGenesis 1\n1 a\nJon\xe1s \\x01 \x85\x01\n",
          books=BOOKS + b"3 Jon\xe1s\tJon\t\n")
text_case("format_json_utf8_characters_once", "G\u00e9nesis 1\n1 \u05d0 \U0001f600\nfoo \u00e9\n".encode(),
          flags=["--utf8", "--format", "json"], books=UTF8_BOOKS, model=False)
case("format_sarif_file_name_escaped", ["--format", "sarif", "books.txt", "a#1 [x].txt"],
     {"a#1 [x].txt": b"Genesis 1\n1 a\n3 c\n"}, model=False)
text_case("utf8_books_file_byte_order_mark_without_utf8", b"Genesis 1\n1 a\n",
          books=b"\xef\xbb\xbf" + BOOKS)
text_case("books_file_notes_stay_with_their_error", b"Genesis 1\n1 a\n\nExodus 1\n1 b\n", flags=["--all"],
          books=b"1\tGenesis\tGen\n2\tExodus    Exo\nx\tLev\tLev\n4\tNum    Num\n")
text_case("book_name", b"Genesis  1\n1 a\n\nExodus    Exo 1\n1 b\n\nLeviticus 1\n1 c\n",
          books=b"1 Genesis \tGen\t\n2 Exodus    Exo\tExo\t\n3 Leviticus\t\t\n")
text_case("unreachable_book", b"Song 1\n1 a\n\nSong of Songs 1\n1 b\n",
          books=b"22 Song\tSng\t\n22 Song of Songs\tSos\t\n1 Genesis\tGen\t\n"
                b"1 GENESIS\tGEN\t\n43 John\tJoh\t\n44 John's\tJos\t\n")
text_case("quoted_text_cut_and_escaped",
          b"Genesis 1\n1 a\n\x01\x1b[31m red \x7f" + b"w" * 100 + b"\n\n\tGenesis 2\n")
text_case("rtl", b"Genesis 1\nIn the beginning 1\n3 And God said\nAnd he saw 4\n\nGenesis 2\n"
          b"Thus 1\nAnd 1\n", flags=["--rtl"])

# --- One diagnostic per cause ------------------------------------------------------------------
text_case("fold_misspelt_heading_and_blank_line", b"Gensis 1\n1 a\n2 b\n3 c\n\nGenesis 2\n1 d\n\n"
          b"2 e\n3 f\n\nExodus 1\n1 g\n", flags=["--all"])
text_case("fold_run_of_lines_without_number", b"Genesis 1\n1 a\nb\nc\nd\n2 e\nf\n")
text_case("fold_wrong_direction", b"Genesis 1\nIn the beginning 1\nAnd the earth 2\n\nGenesis 2\n"
          b"Thus 1\n")
text_case("fold_heading_without_number_and_its_verses", b"Genesis one\n1 a\n2 b\n\nGenesis 1\n1 a\n")
text_case("fold_books_file_without_books", b"Genesis 1\n1 a\n\nGenesis 2\n1 b\n", books=b"/ none\n")
text_case("fold_headings_of_lost_books", b"Genesis 1\n1 a\n2 b\n\nExodus 1\n1 c\n\nGenesis 2\n1 d\n\n"
          b"Leviticus 1\n1 e\n\nNumbers 1\n1 f\n",
          books=b"1 Genesis    Gen\n2 Exodus    Exo\n3 Leviticus\tLev\t\n4 Numbers \tNum\t\n")
text_case("cap_per_tag_then_a_note",
          b"Genesis 1\n1 a\n" + b"".join(b"%d x\n%d y\n" % (2 * i + 3, 2 * i + 3)
                                          for i in range(24)))
text_case("verse_format", b"Genesis 1\n1. a\n2. b\n3) c\n\nGenesis 2\n[1] a\n(2) b\n\nGenesis 3\n"
          b"3:1 a\n3:2 b\n\nGenesis 4\n1 a\n2-3 b\n4 d\n5\x966 e\n7a f\n7b g\n")
# Each chapter:verse line after a chapter's first meets the same verse-order error: one error.
text_case("fold_chapter_verse_order", b"Genesis 1\n1:1 a\n1:2 b\n1:3 c\n1:4 d\n\nGenesis 2\n2:1 e\n2:2 f\n",
          flags=["--all"])
# A chapter's first verse numbered chapter:verse is read as the chapter's number: the verses
# before it go with that form. A line whose chapter is not its heading's, and a gap in a chapter
# numbered plainly, are gaps of their own.
text_case("fold_chapter_verse_gaps", b"Genesis 1\n1:1 In the beginning\n1:2 And the earth\n\nGenesis 2\n"
          b"2:1 Thus the heavens\n2:2 And on the seventh\n\nGenesis 3\n3:1 Now the serpent\n\nGenesis 4\n"
          b"5:1 And Adam knew Eve\n\nGenesis 5\n1 This is the book\n3 And Adam lived\n")
text_case("empty_verse", b"Genesis 1\n1 a\n2\n3 c\n")
text_case("encoding_windows_1252", b"Genesis 1\n1 plain\n2 c\x9cur \x93said\x94\n3 \x96\n")
text_case("input_end_inside_a_line", b"Genesis 1\n1 a\n2 cut sh")
text_case("book_name_markup", b"Genesis 1\n1 a\n",
          books=b"1 Genesis\tGen\t\n2 Ex<od>us\tExo\t\n3 Leviticus\tLe\"v\t\n4 Numbers\tNum\n")

# The example that README shows.
with open(os.path.join(HERE, "..", "..", "..", "examples", "typo.txt"), "rb") as example:
    text_case("readme_example", example.read())

# --- Checks of the translation, choosing what is reported, other forms ----------------------
TRANSLATION = (b"Genesis 1\n1 In the the beginning (God created [the heaven) and the earth.\n"
               b"2 And the earth was \xabwithout form\n3 and void\xbb; and darkness\xbb was.\n"
               b"4 And God said, \xabLet there be light: and there was light.\n\n"
               b"Genesis 2\n1 Thus the heavens (and the earth) were finished.\n")
text_case("translation_checks", TRANSLATION, flags=["--enable", "all"])
text_case("translation_checks_off_by_default", TRANSLATION)
text_case("enable_one_check", TRANSLATION, flags=["--enable", "repeated-word"])
text_case("ignore_warnings", b"Genesis 1\n1 a\n3 c\nno number\n\nGenesis 3\n1 a\n",
          flags=["--strict", "--ignore", "verse-gap,ignored-line"])
EXAMPLES = os.path.join(HERE, "..", "..", "..", "examples")
with open(os.path.join(EXAMPLES, "sample.txt"), "rb") as example, \
        open(os.path.join(EXAMPLES, "books.txt"), "rb") as example_books:
    text_case("ignore_chapter_order_sample_strict", example.read(),
              flags=["--strict", "--ignore", "chapter-order"], books=example_books.read())
text_case("inventory", b"Genesis 1\n1 Caf\xe9\tau lait\n2 x\n\nGenesis 3\n1 \x7f\xe9\n",
          flags=["--inventory"])
text_case("inventory_utf8_characters", "\ufeffGenesis 1\n1 Caf\u00e9 \u05d0\u05d1 \U0001f600\n2 e\u0301\\x\n".encode()
          + b"3 caf\xe9\n", flags=["--utf8", "--inventory"])
text_case("format_json", b"Genesis 1\n1 a\n4 d\ncaf\xe9 \"\x01\"\n", flags=["--format", "json"], model=False)
text_case("format_sarif", b"Genesis 1\n1 a\n4 d\nno number\n", flags=["--format", "sarif"], model=False)
case("usage_unknown_tag", ["--ignore", "verse-gap,verse-gaps", "books.txt"], model=False)
case("usage_error_ignored", ["--ignore", "verse-order", "books.txt"], model=False)

# --- Command line and files ----------------------------------------------------------------
case("usage_no_arguments", [], model=False)
case("usage_unknown_option", ["--frobnicate", "books.txt", "-"], stdin=CLEAN, model=False)
case("usage_too_many_files", ["books.txt", "text.txt", "more.txt"], {"text.txt": CLEAN},
     model=False)
case("usage_against_without_files", ["--against", "books.txt"], model=False)
case("help", ["--help"], model=False)
case("version", ["--version"], model=False)
case("missing_books_file", ["absent.txt", "-"], stdin=CLEAN, model=False, books=None)
# A books file "-" is the file of that name, as zelbrim opens it, never standard input.
case("books_file_named_dash", ["-", "text.txt"], {"-": BOOKS, "text.txt": CLEAN},
     stdin=b"no books file\n", books=None)
case("missing_text_file", ["books.txt", "absent.txt"], model=False)
case("text_file_is_a_folder", ["books.txt", "."], model=False)

# --- Against a reference -------------------------------------------------------------------
REF_BOOKS = b"1 GEN\tGen\t\n2 EXO\tExo\t\n3 LEV\tLev\t\n"
REF = (b"GEN 1\n1 a\n2 b\n\nGEN 2\n1 a\n\nEXO 1\n1 a\n2 b\n3 c\n\nLEV 1\n1 a\n")
case("against_same_structure", ["--against", "ref-books.txt", "ref.txt", "books.txt", "text.txt"],
     {"ref-books.txt": REF_BOOKS, "ref.txt": REF,
      "text.txt": b"Genesis 1\n1 x\n2 y\n\nGenesis 2\n1 x\n\nExodus 1\n1 x\n2 y\n3 z\n\n"
                  b"Leviticus 1\n1 x\n"}, books=BOOKS + b"3 Leviticus\tLev\t\n")
case("against_versification", ["--against", "ref-books.txt", "ref.txt", "books.txt", "text.txt"],
     {"ref-books.txt": REF_BOOKS, "ref.txt": REF,
      "text.txt": b"Genesis 1\n1 x\n2 y\n3 z\n\nGenesis 3\n1 x\n\nExodus 1\n1 x\n3 z\n"})
case("against_reference_with_error",
     ["--against", "ref-books.txt", "ref.txt", "books.txt", "text.txt"],
     {"ref-books.txt": REF_BOOKS, "ref.txt": b"GEN 1\n2 b\n1 a\n", "text.txt": CLEAN})
case("against_rtl_reference", ["--against", "ref-books.txt", "-", "--against-rtl", "books.txt",
                               "text.txt"],
     {"ref-books.txt": REF_BOOKS, "text.txt": b"Genesis 1\n1 x\n2 y\n"},
     stdin=b"GEN 1\na 1\nb 2\nc 3\n")
case("against_utf8_reference", ["--against", "ref-books.txt", "ref.txt", "--against-utf8", "books.txt",
                                "text.txt"],
     {"ref-books.txt": b"\xef\xbb\xbf" + REF_BOOKS.replace(b"GEN", "G\u00c9N".encode()),
      "ref.txt": REF.replace(b"GEN", "G\u00c9N".encode()),
      "text.txt": b"Genesis 1\n1 x\n2 y\n\nGenesis 2\n1 x\n2 y\n"})

case("against_matches_books_by_code",
     ["--against", "ref-books.txt", "ref.txt", "books.txt", "text.txt"],
     {"ref-books.txt": b"10 GEN\tGen\t\n20 EXO\tExo\t\n", "ref.txt": REF,
      "text.txt": b"Genesis 1\n1 x\n2 y\n\nGenesis 2\n1 x\n\nExodus 1\n1 x\n2 y\n"})

# --- Against a built-in versification scheme ------------------------------------------------
text_case("versification_scheme",
          b"Genesis 1\n" + b"".join(b"%d x\n" % v for v in range(1, 32)) +
          b"\nGenesis 2\n1 x\n2 y\n\nGenesis 51\n1 x\n\nPsalms 1\n1 x\n\nTobit 1\n1 x\n",
          flags=["--versification", "eng"],
          books=b"1 Genesis\tGn\tGEN\n19 Psalms\tPs\t\n67 Tobit\tTob\tanything\n")
text_case("versification_auto", open(os.path.join(HERE, "..", "..", "..", "examples", "sample.txt"),
                                     "rb").read(), flags=["--versification", "auto"],
          books=open(os.path.join(HERE, "..", "..", "..", "examples", "books.txt"), "rb").read())
case("usage_versification_unknown", ["--versification", "nrsv", "books.txt", "-"], stdin=CLEAN,
     model=False)


def folder_files(c):
    files = dict(c["files"])
    files["args"] = b"".join(a.encode() + b"\n" for a in c["args"])
    if c["stdin"] is not None:
        files["stdin"] = c["stdin"]
    return files


def write_inputs(c):
    folder = os.path.join(CASES_DIR, c["name"])
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name, data in folder_files(c).items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    return folder


def record(program, c):
    folder = write_inputs(c)
    stdin = open(os.path.join(folder, "stdin"), "rb") if c["stdin"] is not None else \
        subprocess.DEVNULL
    proc = subprocess.run([program] + c["args"], cwd=folder, stdin=stdin, capture_output=True,
                          timeout=60)
    for name, data in (("expected_stdout", proc.stdout), ("expected_stderr", proc.stderr),
                       ("expected_status", b"%d\n" % proc.returncode)):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def read(folder, name):
    path = os.path.join(folder, name)
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def model_problems(c, folder):
    """Where the expected files disagree with the model."""
    args = list(c["args"])
    against = None
    if "--against" in args:
        at = args.index("--against")
        ref_books, ref_text = args[at + 1], args[at + 2]
        del args[at:at + 3]
        ref_name = ref_text if ref_text != "-" else "<stdin>"
        against = (c["files"][ref_books], c["files"].get(ref_text, c["stdin"] or b""),
                   "--against-rtl" in args, ref_books, ref_name, "--against-utf8" in args)
    versification = None
    if "--versification" in args:
        at = args.index("--versification")
        versification = args[at + 1]
        del args[at:at + 2]
    tags = {"--enable": [], "--ignore": []}
    for option in tags:
        while option in args:
            at = args.index(option)
            tags[option] += args[at + 1].split(",")
            del args[at:at + 2]
    enabled = check_model.translation.ON_REQUEST if "all" in tags["--enable"] else tags["--enable"]
    flags = [a for a in args if a.startswith("-") and a != "-"]
    names = [a for a in args if a not in flags]
    books = c["files"][names[0]]
    text_name = names[1] if len(names) > 1 and names[1] != "-" else "<stdin>"
    text = c["files"][names[1]] if text_name != "<stdin>" else (c["stdin"] or b"")
    model = check_model.check(books, text, "--rtl" in flags, names[0], text_name,
                              "--strict" in flags, against, "--utf8" in flags, "--all" in flags,
                              versification, enabled=enabled, ignored=tags["--ignore"])
    problems = []
    if model.reference_failed:
        if read(folder, "expected_status") != b"2\n" or read(folder, "expected_stdout") or \
                (read(folder, "expected_stderr") or b"").count(b"\n") != 1:
            problems.append("a reference with an error: not one line and status 2")
        return problems
    status = int(read(folder, "expected_status") or b"-1")
    if status != model.status:
        problems.append("status %d, model %d" % (status, model.status))
    got = []
    stdout = read(folder, "expected_stdout") or b""
    if "--inventory" in flags:
        want = check_model.inventory_lines(model, "--utf8" in flags)
        if stdout.splitlines() != want:
            problems.append("inventory %r, model %r" % (stdout, want))
        stdout = b""
        model.diagnostics_shown = []
    for line in stdout.splitlines():
        m = DIAGNOSTIC.match(line)
        if not m:
            problems.append("not a diagnostic: %r" % line)
            continue
        got.append((m.group(1).decode("latin-1"), int(m.group(2)), m.group(3).decode(),
                    m.group(5).decode()))
        numbers = [] if got[-1][2] == "note" else model.facts.get((got[-1][0], got[-1][1], got[-1][3]), [])
        given = set(int(w) for w in re.findall(rb"(?<![0-9])-?[0-9]+", m.group(4)))
        if any(n not in given for n in numbers):
            problems.append("%r does not give %r" % (line, numbers))
    want = [tuple(d) for d in getattr(model, "diagnostics_shown", model.diagnostics)]
    if sorted(got) != sorted(want):
        problems.append("diagnostics %r, model %r"
                        % (sorted(set(got) - set(want)), sorted(set(want) - set(got))))
    summary = b"" if "-q" in flags else model.summary().encode() + b"\n"
    if read(folder, "expected_stderr") != summary:
        problems.append("summary %r, model %r" % (read(folder, "expected_stderr"), summary))
    return problems


def check():
    failures = 0
    names = set()
    for c in CASES:
        names.add(c["name"])
        folder = os.path.join(CASES_DIR, c["name"])
        problems = []
        for name, data in folder_files(c).items():
            if read(folder, name) != data:
                problems.append("%s differs from the table" % name)
        if read(folder, "expected_status") is None:
            problems.append("no expected_status")
        elif c["model"]:
            problems += model_problems(c, folder)
        if problems:
            failures += 1
            print("%s:" % c["name"])
            for p in problems:
                print("   " + p)
    for extra in sorted(set(os.listdir(CASES_DIR)) - names):
        failures += 1
        print("%s: a folder that the table does not hold" % extra)
    print("%d check cases: %d disagree" % (len(CASES), failures))
    return 1 if failures else 0


def main(argv):
    if argv[:1] == ["--check"]:
        return check()
    if len(argv) == 2 and argv[0] == "--record":
        program = os.path.abspath(argv[1])
        for c in CASES:
            record(program, c)
        print("%d cases recorded from %s; read them before committing" % (len(CASES), program))
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
