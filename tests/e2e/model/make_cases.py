#!/usr/bin/env python3
"""Writes the end-to-end case folders under tests/e2e/cases from the table below, with the
expected outputs computed by the reference model (zelbrim_model.py).

  make_cases.py            (re)write every generated case folder
  make_cases.py --check    write nothing; fail when a case folder on disk differs from what
                           the table and the model give (also checks the hand-written cases
                           against the model)

Hand-written cases (HAND) have their expected files written by hand; this script writes only
their inputs and never touches their expected files.
"""

import os
import shutil
import sys
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True
import zelbrim_model  # noqa: E402

CASES_DIR = os.path.join(os.path.dirname(HERE), "cases")

GEN_EXO = b"1 Genesis\tGen\t\n2 Exodus\tExo\t\n"
STD = ["books.txt", "Sample", "A sample text"]
HEAD_TEXT = b"Genesis 1\n1 x\n"

CASES = []
HAND = set()


def case(name, args=None, books=GEN_EXO, stdin=b"", files=None, hand=False, stdin_dir=False):
    """One case: `args` after the program's name; `books` lands in books.txt (None: no
    books.txt); `stdin` the standard input (stdin_dir: standard input is a directory)."""
    if args is None:
        args = STD
    all_files = {}
    if books is not None:
        all_files["books.txt"] = books
    if files:
        all_files.update(files)
    CASES.append(dict(name=name, args=[a if isinstance(a, bytes) else a.encode() for a in args],
                      files=all_files, stdin=None if stdin_dir else stdin))
    if hand:
        HAND.add(name)


# --- Command line -------------------------------------------------------------------------
case("usage_no_args", args=[])
case("usage_one_arg", args=["books.txt"])
case("usage_two_args", args=["books.txt", "Sample"], stdin=HEAD_TEXT)
case("three_args_complete_run", stdin=HEAD_TEXT)
case("missing_books_file", args=["absent.txt", "Sample", "Info"], books=None, stdin=HEAD_TEXT)
case("missing_books_file_with_options", args=["absent.txt", "Sample", "Info", "h", "d"],
     books=None, stdin=HEAD_TEXT)
case("books_file_is_directory", args=[".", "Sample", "Info"], stdin=HEAD_TEXT)

# Each option argument by its first character. The text shows both flags: right-to-left mode
# takes the number from the end of the line; hyphen mode keeps well-known together.
OPTION_TEXT = b"Genesis 1\n1 well-known 2\n"
for name, options in [
    ("h", ["h"]), ("d", ["d"]), ("h_then_d", ["h", "d"]), ("d_then_h", ["d", "h"]),
    ("hd_one_arg", ["hd"]), ("dh_one_arg", ["dh"]), ("hebrew", ["hebrew"]),
    ("h_twice", ["h", "h"]), ("upper_H_and_D", ["H", "D"]), ("dash_h_slash_d", ["-h", "/d"]),
    ("empty_and_x", ["", "x"]), ("empty_then_h", ["", "h"]),
]:
    case("option_" + name, args=STD + options, stdin=OPTION_TEXT)

case("empty_name_and_info", args=["books.txt", "", ""], stdin=HEAD_TEXT)
case("name_and_info_unescaped",
     args=["books.txt", 'Name "with" <quotes>', "Info & more\nsecond line"], stdin=HEAD_TEXT)

# --- Books file ---------------------------------------------------------------------------
# Each malformed line stops the run after the document's first two lines.
for name, books in [
    ("letter_first", b"Genesis\tGen\t\n"),
    ("empty_line", b"1 Genesis\tGen\t\n\n2 Exodus\tExo\t\n"),
    ("blank_last_line", b"1 Genesis\tGen\t\n\n"),
    ("spaces_only_line", b"1 Genesis\tGen\t\n \t \n"),
    ("space_then_slash", b" / not a comment\n1 Genesis\tGen\t\n"),
    ("sign_before_number", b"+1 Genesis\tGen\t\n"),
    ("byte_order_mark", b"\xef\xbb\xbf1 Genesis\tGen\t\n"),
    ("number_alone", b"1 Genesis\tGen\t\n2\n"),
    ("number_and_spaces", b"1   \t \n"),
    ("number_alone_no_line_feed", b"1"),
    ("name_without_tab", b"1 Genesis Gen\n"),
    ("tab_then_single_word", b"1\tGenesis\n"),
    ("two_tabs_then_word", b"1\t\tGen\n"),
    ("nul_cuts_before_tab", b"1 Gen\x00esis\tGen\t\n"),
    ("nul_at_line_start", b"\x00/ comment\n"),
    ("101_books", b"".join(b"%d Book%d\tB%d\t\n" % (i, i, i) for i in range(1, 102))),
    ("name_81_chars", b"1 " + b"N" * 81 + b"\tGen\t\n"),
    ("shortcut_20_chars", b"1 Genesis\t" + b"S" * 20 + b"\t\n"),
    ("shortcut_20_chars_no_tab", b"1 Genesis\t" + b"S" * 20 + b"\n"),
    ("line_of_64999_chars", b"1 Genesis\tGen\t" + b"x" * (64999 - 14) + b"\n"),
    ("comment_over_64999_chars", b"/" + b"x" * 70000 + b"\n1 Genesis\tGen\t\n"),
]:
    case("books_fail_" + name, books=books, stdin=HEAD_TEXT)

# The forms of a good book line, each shown by a heading of its book.
case("books_line_forms",
     books=b"/ comment line\n"
           b"1 Genesis\tGen\t\n"
           b"2\tExodus\tExo\n"
           b"3 Leviticus\tLev\tany text\there\n"
           b"/\n"
           b"9 1 Samuel\t1Sa\t\n"
           b"4294967297 Numbers\tNum\r\n"
           b"2147483648\t \tDeuteronomy\t\t\n"
           b"0006Joshua\t\n"
           b"10 Ju dges\tJ g\x00ignored\n"
           b"007Obadiah\tOba",
     stdin=b"Genesis 1\n1 a\n\nExodus 2\n1 b\n\nLeviticus 3\n1 c\n\n1 Samuel 4\n1 d\n\n"
           b"Numbers 5\n1 e\n\nDeuteronomy 6\n1 f\n\nJoshua 7\n1 g\n\nJu dges 8\n1 h\n\n"
           b"OBADIAH 9\n1 i\n")
case("books_capacity_limits_fit",
     books=b"".join(b"%d Book%d\tB%d\t\n" % (i, i, i) for i in range(1, 98))
           + b"98 " + b"N" * 80 + b"\tLongName\t\n"
           + b"99 Short\t" + b"S" * 19 + b"\n"
           + b"100 Last\t" + b"L" * 19 + b"\t\n",
     stdin=b"Book1 1\n1 a\n\n" + b"n" * 80 + b" 2\n1 b\n\nShort 3\n1 c\n\nLast 4\n1 d\n")
case("books_line_of_64998_chars",
     books=b"1 Genesis\tGen\t" + b"x" * (64998 - 14) + b"\n2 Exodus\tExo\t\n",
     stdin=b"Genesis 1\n1 a\n\nExodus 2\n1 b\n")
case("books_long_comment_of_slashes", books=b"/" * 70000 + b"\n1 Genesis\tGen\t\n",
     stdin=HEAD_TEXT)
case("books_empty_file", books=b"", stdin=b"Genesis 1\n1 x\n\n")
case("books_comments_only", books=b"/ one\n/two\n//\n", stdin=b"Genesis 1\n1 x\n")
case("books_ctrl_z_ends_file", books=b"1 Genesis\tGen\t\n\x1agarbage\n\n",
     stdin=b"Genesis 1\n1 x\n")
case("books_ctrl_z_ends_row", books=b"1 Genesis\tGen\t\n2 Exodus\tEx\x1ao\t\n",
     stdin=b"Exodus 1\n1 x\n")
case("books_cr_dropped_everywhere", books=b"1 Gen\resis\tG\ren\r\t\r\n2 Exodus\tExo\r\n",
     stdin=b"Genesis 1\n1 x\n\nExodus 2\n1 y\n")
case("books_name_trailing_space", books=b"1 Genesis \tGen\t\n",
     stdin=b"Genesis 1\n1 x\n\nGenesis  2\n1 y\n")
case("books_high_bytes_match_only_themselves", books=b"1 \xc9sa\xefe\t\xc9s\t\n",
     stdin=b"\xe9sa\xefe 1\n\xc9SA\xefE 2\n1 x\n")

# --- Worked examples (expected files written by hand) --------------------------------------
case("worked_example_sixteen_lines",
     stdin=b"Genesis 1\n1 In the beginning, God created.\n3 And God said, <Let there be light>\n"
           b"\nExodus 2\n1 And there went a man.\n", hand=True)
case("worked_example_walk_through",
     stdin=b"Introduction\nGenesis 1\n\n1 First words.\n2 Second words.\n5 Fifth words.  \n"
           b"   \ngenesis 2\nA note line.\n1 Only words.\n\nExodus  3\n2 Late start.", hand=True)

# --- Reading the text ---------------------------------------------------------------------
case("empty_input")
case("empty_input_option_h", args=STD + ["h"])
case("no_heading_recognised", stdin=b"Title\n\n1 A verse before any heading\n  Genesis 1\n")
case("empty_book_table_skips_everything", books=b"/ none\n", stdin=b"Genesis 1\n1 x\n\n2 y\n")
case("blank_line_handling",
     stdin=b"\n \t\nGenesis 1\n\n\t\n1 a\n2 b\n \x0b\x0c \n\n\nGenesis 2\n\n1 c\n\t\n"
           b"Genesis 3\n1 d\n")
case("heading_forms",
     books=b"1 Genesis\tGen\t\n2 Exodus\tExo\t\n43 John\tJoh\t\n44 John's\tJos\t\n",
     stdin=b"Exodus\t3\n1 a\n\nGENESIS 007\n1 b\n\ngenesis 1 part two\n1 c\n\n"
           b"Genesis 0\n1 d\n\nGenesis 0\n1 e\n\n"
           b" Genesis 4\nGenesis\nGenesis \t \nGenesis1\nGen 1\nJohn's 5\n1 f\n\n"
           b"John 6\n1 g\n\nExodus  \t  12 more\n1 h\n")
case("heading_error_after_chapters",
     stdin=b"Genesis 1\n1 a\n\nExodus 2\n1 b\n\nSkipped\nGenesis intro\n1 c\n")
case("heading_error_sign", stdin=b"Genesis -1\n1 a\n")
case("heading_error_song_before_song_of_songs",
     books=b"22 Song\tSon\t\n23 Song of Songs\tSos\t\n",
     stdin=b"Song 1\n1 a\n\nSong of Songs 2\n1 b\n")
case("heading_song_of_songs_before_song",
     books=b"23 Song of Songs\tSos\t\n22 Song\tSon\t\n",
     stdin=b"Song of Songs 2\n1 b\n\nSong 1\n1 a\n\nsong OF songs 3\n1 c\n")
case("heading_after_heading",
     stdin=b"Genesis 1\n\nGenesis 2\n1 a\n2 b\n\nExodus 3\n\n\nExodus 4\n")
case("heading_inside_chapter_ignored", stdin=b"Genesis 1\n1 a\nExodus 1\n2 b\n")
case("heading_inside_chapter_with_digit_name",
     books=b"9 1 Samuel\t1Sa\t\n10 2 Samuel\t2Sa\t\n",
     stdin=b"1 Samuel 31\n1 a\n2 Samuel 1\n1 b\n")
case("same_book_twice_with_other_between",
     stdin=b"Genesis 1\n1 a\n\nSkipped line\nGenesis 2\n1 b\n\nExodus 1\n1 c\n\n"
           b"Genesis 3\n1 d\n")
case("verses_out_of_sequence_repeat", stdin=b"Genesis 1\n1 a\n2 b\n2 c\n3 d\n")
case("verses_out_of_sequence_lower", stdin=b"Genesis 1\n1 a\n5 b\n3 c\n")
case("verses_out_of_sequence_zero_first", stdin=b"Genesis 1\n0 a\n")
case("verses_out_of_sequence_wrapped_negative",
     stdin=b"Genesis 1\n1 a\n2147483648 wraps below zero\n")
case("verse_number_wraps_to_small", stdin=b"Genesis 1\n4294967297 one\n4294967298 two\n")
case("gaps_and_fillers",
     stdin=b"Genesis 1\n3 c\n4\n8 h\n\nGenesis 2\n007 x\n\nGenesis 3\n2\n")
case("glued_numbers_and_non_verse_lines",
     stdin=b"Genesis 1\nA title line\n1In\n2\tTab first\nWords 5\n-4 Words\n+5 Words\n"
           b"  3   Spaced\n04five\n")
case("chapter_without_verse_line_at_blank", stdin=b"Genesis 1\nA note\n\nGenesis 2\n1 a\n")
case("chapter_without_verse_line_at_end", stdin=b"Genesis 1\n1 a\n\nGenesis 2\nA note\n")
case("chapter_ends_right_after_heading_at_blank",
     stdin=b"Genesis 1\n\n\nGenesis 2\n\nExodus 1\n1 a\n")
case("input_ends_right_after_heading", stdin=b"Genesis 1\n1 a\n\nExodus 1\n\n \n")
case("last_line_without_line_feed", stdin=b"Genesis 1\n1 a\n2 last")
case("last_heading_without_line_feed", stdin=b"Genesis 1")
case("crlf_input", stdin=b"Genesis 1\r\n1 a b\r\n2 c\r\n\r\nExodus 2\r\n1 d\r\n")
case("cr_alone_dropped", stdin=b"Gene\rsis 1\r1 a\rb\n\r\n2 c\n")
case("ctrl_z_ends_input", stdin=b"Genesis 1\n1 a\n2 b\x1a c\n3 d\n\nExodus 1\n1 e\n")
case("ctrl_z_first_byte", stdin=b"\x1aGenesis 1\n1 a\n")
case("nul_ends_line",
     stdin=b"Genesis 1\x00 junk\n1 a\x00b c\n2 \x00x\n\x00 a NUL line is blank\n"
           b"Skip\x00me\nExodus 1\n1 d\n")
case("bytes_128_to_255",
     stdin=b"\xe9tude\n\xffGenesis 1\nGenesis 1\n1 caf\xe9 \xe0 la\xa0\n\xe92 not a verse\n"
           b"2 \x80\x81\x82 \xff\n")
case("verse_text_spacing",
     stdin=b"Genesis 1\n1 end...\n2 a<b\n3 3:16\n4 3rd\n5 well-known\n6 \"Quoted,\" he said.\n"
           b"7 tab\there\x0bvt\x0cff   three\n8 x\n9 <start> and >\n10 -lead trail- a--b\n"
           b"11 <<>>\n")
case("verse_text_spacing_hyphen_mode", args=STD + ["d"],
     stdin=b"Genesis 1\n1 well-known\n2 -lead trail- a--b\n3 - -- x-\n4 a-<b>-c\n")
case("long_line_70000_chars",
     stdin=b"Introduction " + b"i" * 70000 + b"\nGenesis 1\n1 " + b"ab, " * 17500 + b"end\n"
           b"2 " + b"w" * 70000 + b"\n\n")
case("fatal_after_more_than_512_bytes",
     stdin=b"Genesis 1\n" + b"".join(b"%d Verse number %d has some words.\n" % (i, i)
                                   for i in range(1, 40)) + b"Skipped\n39 again\n")
case("skip_reports_between_blocks",
     stdin=b"Genesis 1\n" + b"".join(b"%d Verse %d with words.\n" % (i, i) for i in range(1, 30))
           + b"\nBetween chapters\n\nExodus 1\n"
           + b"".join(b"%d More %d.\n" % (i, i) for i in range(1, 30)))
case("stdin_is_directory", stdin_dir=True)

# --- Right-to-left mode --------------------------------------------------------------------
RTL = STD + ["h"]
case("rtl_worked_example", args=RTL, stdin=b"Genesis 1\n1\n2\nab gd. 3\n")
case("rtl_recognition_table", args=RTL,
     stdin=b"Genesis 1\nWords 5\n\nGenesis 2\nWords5\n\nGenesis 3\n  Words  \t 12\n\n"
           b"Genesis 4\n42\n\nGenesis 5\n3 Words 12\n\nGenesis 6\na -7\n\n"
           b"Genesis 7\n12 Words\n1 x\n\nGenesis 8\nends high\xe9\n2 y\n")
case("rtl_letter_map", args=RTL,
     stdin=b"Genesis 1\nabgdhwzxjyKklMmNnoePpUuqrsvt 1\ncfi ABCDEFGHIJKLMNOPQRSTUVWXYZ 2\n"
           b"09 .,;:!?\"'()[] \xe0\xff\x80 <a>b 3\n")
case("rtl_heading_fillers_escapes", args=RTL,
     books=b"1 Genesis\tGen\t\n2 Ex<od>us\tExo\t\n",
     stdin=b"Intro\nGenesis 12\n3 ab<cd> 3\n5\nGenesis 6\n\nEx<od>us 1\nA note\n\n"
           b"Genesis 2147483648\n\n")
case("rtl_long_heading_not_cut", args=RTL,
     books=b"1 " + b"Abcdefghij" * 8 + b"\tLong\t\n",
     stdin=b"abcdefghij" * 8 + b" 2147483648\nx 1\n")
case("rtl_with_hyphen_mode", args=STD + ["d", "h"],
     stdin=b"Genesis 1\nwell-known words- 1\n-a b-c 2\n")
case("rtl_out_of_sequence", args=RTL, stdin=b"Genesis 1\nab 2\ncd 2\n")

# --- Latin letters (option l) --------------------------------------------------------------
LATIN = STD + ["l"]
# Each byte from 128 to 255 between two ASCII letters: the Latin-1 letters join them into one
# word, every other byte stands alone.
EVERY_HIGH_BYTE = b" ".join(b"a%cb" % c for c in range(128, 256))
case("latin_every_high_byte", args=LATIN, stdin=b"Genesis 1\n1 " + EVERY_HIGH_BYTE + b"\n")
case("latin_every_high_byte_rtl", args=STD + ["h", "l"],
     stdin=b"Genesis 1\n" + EVERY_HIGH_BYTE + b" 1\n")
# A few verses of Spanish: accented words stay whole, the marks around them stand alone.
SPANISH = (b"G\xe9nesis 1\n"
           b"1 En el principio cre\xf3 Dios los cielos y la tierra.\n"
           b"2 \xbfQui\xe9n es \xe9l? \xa1Jes\xfas, el ni\xf1o!\n"
           b"3 Y dijo: \xabHaya luz\xbb;\xa0y hubo luz \xe1 la ma\xf1ana.\n"
           b"4 El 1\xaa y el 2\xba d\xeda; 5\xb5m; 3\xd74\xf72 = 6; ping\xfcino.\n")
SPANISH_BOOKS = b"1 G\xe9nesis\tG\xe9n\t\n"
case("latin_spanish_verses", args=LATIN, books=SPANISH_BOOKS, stdin=SPANISH)
case("latin_with_hyphen_mode", args=STD + ["d", "l"],
     stdin=b"Genesis 1\n1 ni\xf1o-rey \xe9-a -\xe1 \xfa- a-\xbf-b \xc9-\xd7-\xf6\n")
# In right-to-left mode the test is on the bytes before the letter map: q is a word character
# though it becomes the division sign, and a Latin-1 letter is not mapped.
case("latin_with_rtl", args=STD + ["h", "l"],
     stdin=b"Genesis 1\naqua caf\xe9 q\xf7q \xbfs\xed? 1\nq\xe9t\xf7 \xe0\xbfb 2\n")
# Books file, headings, letter case and reports stay as they are: only a verse's spacing changes.
case("latin_books_and_headings_unchanged", args=LATIN,
     books=b"1 G\xe9nesis\tG\xe9n\t\n2 \xc9xodo\t\xc9x\xf3\t\n",
     stdin=b"G\xe9NESIS 1\n1 \xe9l\n\n\xe9xodo 2\n1 no\n\nG\xc9NESIS 3\n\xc9xodo 4\n1 s\xed\n")
# Told by the first character of an argument, in any position, any number of times.
LATIN_OPTION_TEXT = b"Genesis 1\n1 ni\xf1o well-known 2\n"
for name, options in [
    ("l", ["l"]), ("latin", ["latin"]), ("upper_L", ["L"]), ("dash_l", ["-l"]),
    ("x_l_l", ["x", "l", "l"]), ("l_d_h", ["l", "d", "h"]), ("h_d_l", ["h", "d", "l"]),
    ("hl_one_arg", ["hl"]), ("lh_one_arg", ["lh"]), ("dl_one_arg", ["dl"]),
    ("ld_one_arg", ["ld"]),
]:
    case("option_latin_" + name, args=STD + options, stdin=LATIN_OPTION_TEXT)

# --- UTF-8 (option u) ---------------------------------------------------------------------
UTF8 = STD + ["u"]


def utf8(text):
    """A Latin-1 file saved as UTF-8."""
    return text.decode("latin-1").encode()


# A Latin-1 text saved as UTF-8 converts with u to the bytes the Latin-1 text gives without
# it: composed, decomposed (as some editors write it), with byte-order marks.
case("utf8_latin1_text_reencoded", args=STD + ["l", "u"], books=utf8(SPANISH_BOOKS),
     stdin=utf8(SPANISH))
case("utf8_decomposed_with_byte_order_marks", args=STD + ["u", "l"],
     books=b"\xef\xbb\xbf" + "1 Ge\u0301nesis\tGe\u0301n\t\n".encode(),
     stdin=b"\xef\xbb\xbf" + unicodedata.normalize("NFD", SPANISH.decode("latin-1")).encode())
case("utf8_every_latin1_character", args=STD + ["u", "l"],
     stdin=b"Genesis 1\n1 " + utf8(EVERY_HIGH_BYTE) + b"\n")
# The fixed forms, each where it shows: quotes and dashes in verse text, angle quotes escaped,
# spaces trimmed at the end of a line and taken as separators in a heading, dropped
# characters gone, and a heading found through them.
case("utf8_fixed_forms", args=UTF8,
     books="1 G\u200benesis\tGen\u2122\t\n2 \u0160ir\u2026\t\u0152\u20ac\t\n".encode(),
     stdin="Genesis\u2003 1\u2009\u200a\n"
           "1 \u2018one\u2019 \u201atwo\u201b \u2032\u2033 \u201cthree\u201d \u201efour\u201f\n"
           "2 \u2039in\u203a a\u2010b\u2011c\u2012d\u2013e\u2014f\u2015g\u2212h and\u2026\n"
           "3 \u2022 \u20ac5 \u0152\u0153 \u0160\u0161\u017d\u017e\u0178\u0192 \u02c6\u02dc \u2122\n"
           "4 a\u2000b\u2001c\u2002d\u2004e\u2005f\u2006g\u2007h\u2008i\u202fj\u205fk\n"
           "5 w\u200bo\u200cr\u200dd\u2060s\ufeff!\u2003\u2003\n"
           "\nGene\u200dsis 2\n1 x\n\n\u0160ir\u2026 3\n1 y\n".encode())
# Characters beyond: "?" and one report a line naming each once, with the line of the file on
# disk (CR LF, a lone CR and a NUL line counted as they stand), before what the line makes.
case("utf8_unconvertible_reported", args=UTF8,
     stdin="Intro \u05d0\u05d1\u05d0 \u4e2d\n"
           "Genesis 1\r\n"
           "1 \u05e9\u05dc\u05d5\u05dd \U0001f600 \u05e9\r\n"
           "2 \u2020\u2021\u2030 a\u0304 \u0301x 1\u0301 \u00e9\u0301 e\u0301\u0301 \u0152\u0301\rmore\n"
           "3 plain\n"
           "4 cut\x00 \u4e2d not read\n"
           "5 \u0100\u017f\u0250\u0370\u0400\u2100\u3000\uffff\U00010000\U0010ffff "
           "\u0101\u0102\u0103\u0104\u0105\u0106\u0107\u0108\u0109\u010a\u010b\u010c\u0101\n".encode())
# Bytes that are not UTF-8 stay as they are, reported a line at a time: a Latin-1 text given u
# by mistake converts as before.
case("utf8_not_utf8_bytes_kept", args=UTF8,
     books=b"1 G\xe9nesis\tG\xe9n\t\n2 Exodus\tExo\t\n",
     stdin=b"G\xe9nesis 1\n1 caf\xe9 na\xefve \xe9t\xe9\n"
           b"2 lead \xc3 alone, \xe2\x82 cut, \x80 \xbf stray, \xc0\xaf \xc1\xbf overlong\n"
           b"3 \xe0\x80\xaf \xf0\x80\x80\xaf overlong, \xed\xa0\x80 surrogate, \xf4\x90\x80\x80 \xf5\x80 beyond\n"
           b"4 \xff\xfe and \xe2\x82\xac valid and \xe2\x82A \xd7\x90\n"
           b"5 \xf0\x9f\x98 at the end \xf0\x9f\x98")
case("utf8_latin1_text_given_u_by_mistake", args=STD + ["l", "u"], books=SPANISH_BOOKS,
     stdin=SPANISH)
# The books file: its reports name its lines; the limits count the decoded bytes.
case("utf8_books_file_limits_and_reports", args=UTF8,
     books=("\ufeff/ Die B\u00fccher\n"
            "1 " + "\u00c9" * 80 + "\t" + "\u00e9" * 19 + "\t\n"
            "2 Exo\u05d0dus\tEx\u2122\t\n"
            "3 Lev\u2026\t\u0152\u20ac\r\n").encode() + b"4 Num\xe9ri\tNum\n",
     stdin=("\u00c9" * 80 + " 1\n1 a\n\nExo?dus 2\n1 b\n\nLev... 3\n1 c\n\nNum\u00e9ri 4\n"
            "1 d\n").encode())
case("utf8_books_file_name_81_decoded", args=UTF8,
     books=("1 " + "\u00e9" * 81 + "\tGen\t\n").encode(), stdin=HEAD_TEXT)
case("utf8_books_file_shortcut_20_decoded", args=UTF8,
     books=("1 Genesis\t" + "\u2122" * 10 + "\t\n").encode(), stdin=HEAD_TEXT)
case("utf8_books_file_report_then_failure", args=UTF8,
     books="1 Genesis\tGen\t\n\u4e2d\tnot a book line\n".encode(), stdin=HEAD_TEXT)
# Names in a script that ISO-8859-1 lacks: each heading finds its own book by the name as the
# file has it, the document gets the "?" form, and the reports quote the files as they stand.
GREEK_BOOKS = ("40 \u039a\u03b1\u03c4\u1f70 \u039c\u03b1\u03c4\u03b8\u03b1\u1fd6\u03bf\u03bd\t\u039c\u03c4\u03b8\t\n"
               "41 \u039a\u03b1\u03c4\u1f70 \u039c\u1fb6\u03c1\u03ba\u03bf\u03bd\t\u039c\u03ac\u03c1\t\n"
               "42 \u039a\u03b1\u03c4\u1f70 \u039b\u03bf\u03c5\u03ba\u1fb6\u03bd\t\u039b\u03bf\u03c5\t\n")
case("utf8_books_in_greek_script", args=UTF8, books=GREEK_BOOKS.encode(),
     stdin=("\u039a\u03b1\u03c4\u1f70 \u039b\u03bf\u03c5\u03ba\u1fb6\u03bd 1\n1 a\n\n"
            "\u039a\u03b1\u03c4\u1f70 \u039c\u1fb6\u03c1\u03ba\u03bf\u03bd 2\n1 b\n\n"
            "\u039a\u03b1\u03c4\u1f70 \u039c\u1fb6\u03c1\u03ba\u03bf\u03c2 3\n1 c\n\n"
            "\ufeff\u039a\u03b1\u03c4\u1f70 \u039b\u03bf\u03c5\u03ba\u1fb6\u03bd 4\n1 d\n").encode())
# A heading spelt with a combining mark, a fixed form or letter case still finds its book.
case("utf8_heading_spelt_otherwise", args=UTF8,
     books="1 G\u00e9nesis\u2026\tG\u00e9n\t\n2 \u00c9xodo\tEx\u02bc\t\n".encode(),
     stdin="ge\u0301nesis... 1\n1 a\n\n\u00c9xodo\u3000 2\n1 b\n\n\u00c9XODO 3\n1 c\n\n\u00e9xodo 4\n".encode())
# Twenty reports of each kind, then one closing line for the rest; a text that is mostly not
# UTF-8 is told to leave out u.
case("utf8_reports_capped", args=UTF8 + ["l"], books=SPANISH_BOOKS,
     stdin=b"G\xe9nesis 1\n" + b"".join(b"%d ni\xf1o \xe9l" % n + ("\u05d0 \u4e2d" if n % 2 else "").encode()
                                       + b"\n" for n in range(1, 46)))
case("utf8_reports_capped_text_mostly_utf8", args=UTF8,
     stdin=b"Genesis 1\n" + b"".join(("%d \u00e9 \u4e2d\n" % n).encode() for n in range(1, 24))
           + b"24 caf\xe9\n")
# A text in a script that ISO-8859-1 cannot hold: one closing line says so; for Hebrew it
# points at option h.
case("utf8_greek_text_mostly_unconvertible", args=UTF8,
     stdin=("Genesis 1\n1 \u1f18\u03bd \u1f00\u03c1\u03c7\u1fc7 \u1f26\u03bd \u1f41 \u03bb\u03cc\u03b3\u03bf\u03c2\n"
            "2 \u03ba\u03b1\u1f76 \u1f41 \u03bb\u03cc\u03b3\u03bf\u03c2 Logos\n").encode())
case("utf8_hebrew_text_mostly_unconvertible", args=UTF8,
     stdin="Genesis 1\n1 \u05d1\u05b0\u05bc\u05e8\u05b5\u05d0\u05e9\u05b4\u05c1\u05d9\u05ea \u05d1\u05b8\u05bc\u05e8\u05b8\u05d0\n".encode())
case("utf8_apostrophe_letters_and_ideographic_space", args=UTF8,
     stdin="Genesis 1\n1 man\u02bcs Hawai\u02bbi \u02b9x\u02b9 \u02bamid\u02ba a\u3000b\n".encode())
# The stream's rules come first: CRs inside a sequence are dropped, and a Ctrl-Z ends the text
# in the middle of one.
case("utf8_stream_rules_first", args=UTF8,
     stdin=b"Genesis 1\n1 caf\xc3\r\xa9 \xe2\r\x82\r\xac\n2 end \xe2\x80\x1a\xa6\n")
case("utf8_with_rtl", args=STD + ["h", "u"],
     stdin="Genesis 1\nab \u2039gd\u203a \u00e9\u05d0 1\n\u2018ab\u2019\u2003 2\u2003\n".encode())
# Told by its first character, like the other options; an ASCII text is the same either way.
UTF8_OPTION_TEXT = "Genesis 1\n1 ni\u00f1o \u2019s well-known\n".encode()
for name, options in [
    ("u", ["u"]), ("utf8", ["utf8"]), ("upper_U", ["U"]), ("dash_u", ["-u"]), ("ud_one_arg", ["ud"]),
    ("du_one_arg", ["du"]), ("u_twice_with_h_d_l", ["u", "h", "u", "d", "l"]),
]:
    case("option_utf8_" + name, args=STD + options, stdin=UTF8_OPTION_TEXT)
case("utf8_ascii_text_unchanged", args=UTF8,
     stdin=b"Intro\nGenesis 1\n1 In the beginning, <God> created.\n3 well-known 3:16\n\nExodus 2\n1 x\n")

# --- The bundled sample -------------------------------------------------------------------
EXAMPLES = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(HERE))), "examples")
with open(os.path.join(EXAMPLES, "books.txt"), "rb") as f:
    _sample_books = f.read()
with open(os.path.join(EXAMPLES, "sample.txt"), "rb") as f:
    _sample_text = f.read()
case("bundled_sample", args=["books.txt", "King James Version", "The sample text"],
     books=_sample_books, stdin=_sample_text)


def expected_files(c):
    """The expected_* files of a case, as the model gives them."""
    folder = os.path.join(CASES_DIR, c["name"])
    result = zelbrim_model.run(c["args"], folder, c["stdin"])
    out = {
        "expected_stdout": result.stdout,
        "expected_stderr": result.stderr,
        "expected_status": b"%d\n" % result.status,
    }
    if result.stdout and result.stderr:
        out["expected_merged"] = result.merged
    return out


def input_files(c):
    files = dict(c["files"])
    if any(b"\n" in a for a in c["args"]):
        files["args_nul"] = b"".join(a + b"\x00" for a in c["args"])
    else:
        files["args"] = b"".join(a + b"\n" for a in c["args"])
    if c["stdin"] is None:
        files["stdin/.keep"] = b""
    elif c["stdin"]:
        files["stdin"] = c["stdin"]
    return files


def read(path):
    with open(path, "rb") as f:
        return f.read()


def on_disk(folder):
    found = {}
    for root, _, names in os.walk(folder):
        for n in names:
            p = os.path.join(root, n)
            found[os.path.relpath(p, folder)] = read(p)
    return found


def write_files(folder, files):
    for k, v in files.items():
        p = os.path.join(folder, k)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, "wb") as f:
            f.write(v)


def main():
    check = "--check" in sys.argv[1:]
    names = [c["name"] for c in CASES]
    assert len(names) == len(set(names)), "case names repeat"
    problems = []
    for c in CASES:
        folder = os.path.join(CASES_DIR, c["name"])
        inputs = input_files(c)
        if check:
            wanted = dict(inputs)
            wanted.update(expected_files(c))
            have = on_disk(folder) if os.path.isdir(folder) else {}
            differing = [k for k in sorted(set(wanted) | set(have)) if wanted.get(k) != have.get(k)]
            if differing:
                problems.append("%s: %s differ from the table and the model"
                                % (c["name"], ", ".join(differing)))
            continue
        if c["name"] in HAND:
            # Keep the hand-written expected files; rewrite only the inputs.
            for k in list(on_disk(folder)) if os.path.isdir(folder) else []:
                if not k.startswith("expected_") and k not in inputs:
                    os.remove(os.path.join(folder, k))
        elif os.path.isdir(folder):
            shutil.rmtree(folder)
        write_files(folder, inputs)
        if c["name"] not in HAND:
            # The model reads the books file from the case folder, so the inputs come first.
            write_files(folder, expected_files(c))
    if check:
        extra = set(os.listdir(CASES_DIR)) - set(names)
        for e in sorted(extra):
            problems.append("%s: case folder not in the table" % e)
        for p in problems:
            print(p)
        if problems:
            print("%d problem(s); run make_cases.py to rewrite the cases" % len(problems))
            return 1
        print("%d cases agree with the table and the model" % len(CASES))
    return 0


if __name__ == "__main__":
    sys.exit(main())
