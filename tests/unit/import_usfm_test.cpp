// The USFM reader: what each marker family leaves in the verse text, and what is reported.
#include <gtest/gtest.h>

#include <string>

#include "import/book_names.h"
#include "import_support.h"

namespace zelbrim::testing {
namespace {

using import::import_settings;

// One chapter body and the verse lines it must leave. Some literals are split after a hex escape
// because the escape takes in every hex digit that follows: written in one piece, \x01 and the
// letter b would be a single escape.
struct text_case {
  const char* name;
  const char* body;      // after "\id GEN\n\c 1\n"
  const char* verses;    // the verse lines written for chapter 1
  const char* findings = "";  // "LINE tag" lines
};
void PrintTo(const text_case& c, std::ostream* os) { *os << c.name; }

class VerseText : public ::testing::TestWithParam<text_case> {};

// The expected text is never empty, as it holds at least the chapter heading. A case whose source
// gives an error therefore cannot pass here, and every finding listed below is one that lets the
// text be written. Sources with errors belong to SourceErrors.
TEST_P(VerseText, IsWhatAReaderSees) {
  imported result = import_source(std::string("\\id GEN\n\\c 1\n") + GetParam().body);
  // The writer puts the book name and chapter number on a line of their own and ends the chapter
  // with a blank line; the cases give only what stands between.
  EXPECT_EQ(result.text, std::string("Genesis 1\n") + GetParam().verses + "\n");
  EXPECT_EQ(result.findings, GetParam().findings);
}

INSTANTIATE_TEST_SUITE_P(
    Markers, VerseText,
    ::testing::Values(
        text_case{"paragraphs_and_line_ends_as_one_space", "\\p\n\\v 1 In the\nbeginning  \\q1 God\n\\q2\tcreated \\b\n\\v 2 x",
                  "1 In the beginning God created\n2 x\n"},
        text_case{"marker_owns_one_space_and_stands_anywhere", "\\p\\v 17 text\\v 18 more", "17 text\n18 more\n",
                  "3 verse-gap\n"},
        text_case{"character_markup_keeps_its_text", "\\v 1 the \\nd Lord\\nd* said \\wj go\\wj*, \\add and \\+nd he\\+nd*\\add*.",
                  "1 the Lord said go, and he.\n"},
        text_case{"word_attributes_left_out", "\\v 1 \\w In|strong=\"H1\"\\w* \\w the|x-occurrence=\"1\"\\w* beginning",
                  "1 In the beginning\n"},
        text_case{"aligned_milestones_keep_the_punctuation_against_the_word",
                  "\\v 1 \\zaln-s |x-strong=\"G1\"\\*\\w Jude|x-occurrence=\"1\"\\w*\\zaln-e\\*,\n\\zaln-s |x=\"2\"\\*\\w a|x=\"1\"\\w*\n\\w servant|x=\"1\"\\w*\\zaln-e\\*\\ts\\*",
                  "1 Jude, a servant\n"},
        text_case{"footnotes_and_cross_references_left_out",
                  "\\v 1 light\\f + \\fr 1:3 \\ft Or \\fqa day\\f*, and\\x - \\xo 1:1 \\xt John 1:1\\x* dark",
                  "1 light, and dark\n"},
        text_case{"headings_run_across_lines_to_the_next_paragraph",
                  "\\v 1 one\n\\s1 A heading\nwrapped on\n\\r (John 1)\n\\p two\n\\v 2 three", "1 one two\n2 three\n"},
        text_case{"published_numbers_and_figures_left_out",
                  "\\v 1 \\va 2\\va* one \\vp 1a\\vp*\\fig A|src=\"a.jpg\"\\fig* two", "1 one two\n",
                  "3 left-out\n3 left-out\n"},
        text_case{"project_marker_left_out_to_its_close_or_the_line_end",
                  "\\v 1 one \\zfoo x\\zfoo* two\n\\zbar y z\n\\p three", "1 one two three\n", "3 unknown-marker\n4 unknown-marker\n"},
        text_case{"unknown_marker_keeps_its_text", "\\v 1 one \\xyz two\\xyz* three", "1 one two three\n",
                  "3 unknown-marker\n"},
        text_case{"bridge_writes_its_last_number", "\\v 1 a\n\\v 2-4 b\n\\v 5 c",
                  "1 a\n2 b\n4\n5 c\n", "4 verse-gap\n4 empty-verse\n"},
        text_case{"bridge_with_en_dash_ending_the_chapter", "\\v 1\xE2\x80\x93" "2 a", "1 a\n2\n", "3 empty-verse\n"},
        text_case{"segments_join_into_their_verse", "\\v 1a one\n\\v 1b two\n\\v 2 three", "1 one two\n2 three\n"},
        text_case{"segments_told_once_as_their_verse",
                  "\\v 1a\n\\v 1b \xCE\xB1\n\\v 2a \xCE\xB2\n\\v 2b \xCE\xB3\n\\v 3a\n\\v 3b",
                  "1 \xCE\xB1\n2 \xCE\xB2 \xCE\xB3\n3\n", "3 unconvertible\n5 unconvertible\n7 empty-verse\n"},
        text_case{"omitted_verse_stays_empty", "\\v 1 a\n\\v 2\n\\v 3 \\f + \\ft not in all\\f*\n\\v 4 d",
                  "1 a\n2\n3\n4 d\n", "4 empty-verse\n5 empty-verse\n"},
        text_case{"control_bytes_become_spaces_once_a_line", "\\v 1 a\x01" "b\x1A" "c\n\\v 2 d\x7F" "e",
                  "1 a b c\n2 d e\n", "3 encoding\n4 encoding\n"},
        text_case{"not_utf8_kept_with_a_warning", "\\v 1 caf\xE9 au lait", "1 caf\xE9 au lait\n", "3 encoding\n"},
        text_case{"unclosed_character_marker_closed_at_the_verse_end", "\\v 1 \\wj Come\n\\v 2 go",
                  "1 Come\n2 go\n", "3 unclosed-marker\n"},
        text_case{"unclosed_note_closed_at_the_verse_end", "\\v 1 a\\f + \\ft note\n\\v 2 b\\x - \\xt c\\x*",
                  "1 a\n2 b\n", "3 unclosed-marker\n"},
        text_case{"sidebar_ends_the_heading_before_it", "\\v 1 a\n\\s1 Heading\n\\esb\n\\p aside\n\\esbe\nb\n\\v 2 c",
                  "1 a b\n2 c\n"},
        text_case{"markup_opened_in_a_heading_ends_with_it", "\\v 1 a\n\\s1 The \\nd Lord\n\\p b\n\\v 2 c",
                  "1 a b\n2 c\n"},
        text_case{"control_byte_beside_a_space_is_one_space", "\\v 1 a \xC2\x81 let \x01 go \xC2\x85",
                  "1 a let go\n", "3 encoding\n"},
        text_case{"lone_backslash_is_text", "\\v 1 a \\ b \\+ c", "1 a \\ b \\+ c\n"},
        text_case{"unconvertible_characters_reported", "\\v 1 \xCE\xB1\xCE\xB2 x", "1 \xCE\xB1\xCE\xB2 x\n",
                  "3 unconvertible\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A whole source, with its own book and chapter lines, imported under given settings. The source
// must import without errors, whatever the case compares.
struct option_case {
  const char* name;
  import_settings settings;
  const char* source;
  const char* text;
  const char* findings = nullptr;  // "LINE tag" lines, when they matter
};
void PrintTo(const option_case& c, std::ostream* os) { *os << c.name; }

class Options : public ::testing::TestWithParam<option_case> {};

TEST_P(Options, ChangeTheText) {
  // The settings go in as they stand in the case, and the format stays at its default, USFM.
  imported result = import_source(GetParam().source, GetParam().settings);
  EXPECT_EQ(result.text, GetParam().text);
  // An error leaves the text empty, so the findings are printed here to show why the comparison
  // above failed.
  EXPECT_EQ(result.errors, 0u) << result.findings;
  // A null pointer means that the findings are not compared. An empty string would be a stricter
  // case: it demands that nothing was told.
  if (GetParam().findings) {
    EXPECT_EQ(result.findings, GetParam().findings);
  }
}

// Starts from the default settings and sets these three, so a setting not named here keeps its
// default in each case. The notes mode has no default argument and has to be chosen at every call.
import_settings with(import::notes_mode notes, import::titles_mode titles = import::titles_mode::drop,
                     import::output_encoding encoding = import::output_encoding::utf8) {
  import_settings s;
  s.notes = notes;
  s.titles = titles;
  s.encoding = encoding;
  return s;
}

// Shared by the two cases that differ only in the titles mode. It has two \d titles before verse
// 1, the first wrapped onto a second line, and one between the verses. In verse mode the first two
// join in front of the text of verse 1, as "A Psalm of David. When he fled. O LORD,"; the one
// after verse 1 has started is left out in both modes.
constexpr const char* psalm = "\\id PSA\n\\c 3\n\\d A Psalm\nof David.\n\\d When he fled.\n\\q1\n\\v 1 O LORD,\n\\d Selah\n\\v 2 Many\n";

INSTANTIATE_TEST_SUITE_P(
    , Options,
    ::testing::Values(
        option_case{"notes_in_brackets", with(import::notes_mode::brackets),
                    "\\id GEN\n\\c 1\n\\v 1 light\\f + \\fr 1:3 \\ft Or \\fqa day\\f*, and\\f + \\fr 1:4\\f* dark",
                    "Genesis 1\n1 light [Or day], and dark\n\n"},
        option_case{"nested_verse_number_left_out_of_its_note_part", with(import::notes_mode::brackets),
                    "\\id GEN\n\\c 1\n\\v 1 a\\f + \\fr 1:1 \\fq x \\+fv 12\\+fv* y \\ft z\\f* b",
                    "Genesis 1\n1 a [x y z] b\n\n"},
        option_case{"attributes_of_a_nested_part_left_out_of_its_note", with(import::notes_mode::brackets),
                    "\\id GEN\n\\c 1\n\\v 1 a\\f + \\ft See \\+xt Gen 1:1|link-href=\"GEN 1:1\"\\+xt*.\\f* b",
                    "Genesis 1\n1 a [See Gen 1:1.] b\n\n"},
        option_case{"notes_in_brackets_in_a_title", with(import::notes_mode::brackets, import::titles_mode::verse),
                    "\\id PSA\n\\c 3\n\\d A Psalm\\f + \\ft Or song\\f*.\n\\v 1 O LORD,",
                    "Psalms 3\n1 A Psalm [Or song]. O LORD,\n\n"},
        option_case{"word_attributes_left_out_of_a_title", with(import::notes_mode::drop, import::titles_mode::verse),
                    "\\id PSA\n\\c 3\n\\d A \\w song|strong=\"H7892\"\\w* of David.\n\\v 1 O LORD,",
                    "Psalms 3\n1 A song of David. O LORD,\n\n"},
        option_case{"title_of_a_chapter_with_no_verse_is_not_written_nor_its_bytes_told",
                    with(import::notes_mode::drop, import::titles_mode::verse),
                    "\\id PSA\n\\c 1\n\\d A\x01 Psalm\n\\c 2\n\\d Of\x01 David\n\\v 1 O", "Psalms 1\n1\n\nPsalms 2\n1 Of David O\n\n",
                    "2 empty-verse\n5 encoding\n"},
        option_case{"latin1_fixed_form_spaces_trimmed_at_the_verse_ends",
                    with(import::notes_mode::drop, import::titles_mode::drop, import::output_encoding::latin1),
                    "\\id GEN\n\\c 1\n\\v 1 \xE3\x80\x80In the\xE3\x80\x80" "beginning\xE3\x80\x80\n\\v 2 b",
                    "Genesis 1\n1 In the beginning\n2 b\n\n"},
        option_case{"latin1_title_decoded_in_verse_one",
                    with(import::notes_mode::drop, import::titles_mode::verse, import::output_encoding::latin1),
                    "\\id PSA\n\\c 3\n\\d \xE2\x80\x9C" "Caf\xC3\xA9\xE2\x80\x9D\n\\v 1 O",
                    "Psalms 3\n1 \"Caf\xE9\" O\n\n"},
        option_case{"cp1252_bridge_with_an_en_dash", with(import::notes_mode::drop),
                    "\\id GEN\n\\ide CP-1252\n\\c 1\n\\v 1\x96" "2 a", "Genesis 1\n1 a\n2\n\n"},
        option_case{"titles_dropped", with(import::notes_mode::drop), psalm, "Psalms 3\n1 O LORD,\n2 Many\n\n"},
        option_case{"titles_in_verse_one", with(import::notes_mode::drop, import::titles_mode::verse), psalm,
                    "Psalms 3\n1 A Psalm of David. When he fled. O LORD,\n2 Many\n\n"},
        option_case{"latin1_output", with(import::notes_mode::drop, import::titles_mode::drop, import::output_encoding::latin1),
                    "\\id GEN\n\\h G\xC3\xA9nesis\n\\c 1\n\\v 1 \xE2\x80\x9C" "caf\xC3\xA9\xE2\x80\x9D",
                    "G\xE9nesis 1\n1 \"caf\xE9\"\n\n"},
        option_case{"cp1252_source", with(import::notes_mode::drop),
                    "\\id GEN\n\\ide CP-1252\n\\c 1\n\\v 1 \x93" "caf\xE9\x94",
                    "Genesis 1\n1 \xE2\x80\x9C" "caf\xC3\xA9\xE2\x80\x9D\n\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// There is no field for the text, since the test expects none for any case here.
struct error_case {
  const char* name;
  const char* source;
  const char* findings;
};
void PrintTo(const error_case& c, std::ostream* os) { *os << c.name; }

class SourceErrors : public ::testing::TestWithParam<error_case> {};

// Each error is told at its line, the reading goes on to the next one, and nothing is written.
TEST_P(SourceErrors, AreToldAtTheirLines) {
  imported result = import_source(GetParam().source);
  EXPECT_EQ(result.findings, GetParam().findings);
  // Findings alone do not prove an error, because warnings appear in the same list with the same
  // form; the count does.
  EXPECT_GT(result.errors, 0u);
  EXPECT_EQ(result.text, "");
}

INSTANTIATE_TEST_SUITE_P(
    , SourceErrors,
    ::testing::Values(
        error_case{"text_before_id", "\\c 1\n\\v 1 a\n\\id GEN\n\\c 1\n\\v 1 a\n", "1 source-book\n"},
        error_case{"unknown_code", "\\id GNX text\n\\c 1\n\\v 1 a\n\\id EXO\n\\c 1\n\\v 1 b\n\\v 1 c\n",
                   "1 source-book\n7 source-number\n"},
        error_case{"verse_before_chapter", "\\id GEN\n\\v 1 a\n\\c 1\n\\v 1 b\n", "2 source-number\n"},
        error_case{"numbers_that_are_none", "\\id GEN\n\\c 1x\n\\v 1 a\n\\c 2\n\\v 1 b\n\\v x c\n\\v 0 d\n",
                   "2 source-number\n4 chapter-order\n6 source-number\n7 source-number\n"},
        error_case{"numbers_backwards_or_again",
                   "\\id GEN\n\\c 2\n\\v 2 a\n\\v 1 b\n\\v 2 c\n\\c 2\n\\v 1 d\n\\c 1\n",
                   "2 chapter-order\n3 verse-gap\n4 source-number\n5 source-number\n6 source-number\n8 source-number\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Source text in a message stands as the file holds it: a UTF-8 character as itself, a byte
// that is not UTF-8, a control and a C1 control escaped; a marker keeps its one backslash.
TEST(Messages, QuoteTheSourceAsTheFileHoldsIt) {
  // Takes the place of the "LINE tag" formatter, which would drop the very message text that this
  // test is about.
  diagnostics::gnu_formatter gnu;
  imported result = import_source(
      "\\id GEN\n\\c 1\n\\v 1 a \\zq b\n\\c x\xC3\xA9\xE2\x80\x9C\x01\xE9\xC2\x85\n\\v 1 c\n", {},
      import::source_format::usfm, &gnu);
  EXPECT_EQ(result.findings,
            "t:4: error: the chapter number \"x\xC3\xA9\xE2\x80\x9C\\x01\\xe9\\xc2\\x85\" of GEN is no number "
            "[source-number]\n"
            "t:3: warning: \\zq, a project's own marker, is left out with its text (1 time) [unknown-marker]\n");
}

TEST(Books, EmptyChapterGetsAnEmptyVerseAndLaterChaptersFollowOrder) {
  imported result = import_source("\\id GEN\n\\c 1\n\\s1 Nothing here\n\\c 3\n\\v 1 a\n");
  EXPECT_EQ(result.text, "Genesis 1\n1\n\nGenesis 3\n1 a\n\n");
  EXPECT_EQ(result.findings, "2 empty-verse\n4 chapter-order\n");
}

// The name in \h is in Greek letters, which Latin-1 cannot hold. The built-in name takes its place
// under UTF-8 output too, so the list of books does not change with the encoding.
TEST(Books, NamesFallBackAlikeInBothEncodingsAndShortNamesKeepTheFirstLetter) {
  for (import::output_encoding encoding : {import::output_encoding::utf8, import::output_encoding::latin1}) {
    imported result = import_source("\\id 1SA\n\\h \xCE\x9B\xCF\x8C\n\\c 1\n\\v 1 a\n",
                                    with(import::notes_mode::drop, import::titles_mode::drop, encoding));
    // A row holds the book number counted from 1, the name, the short name and the code.
    EXPECT_EQ(result.books_file, "9 1 Samuel\t1Sa\t1SA\n");
    EXPECT_EQ(result.findings, "2 book-name\n");
  }
}

// The second GEN has no chapter, and a book without chapters is otherwise just left out. The
// repeat must still be seen, so the check cannot rest on the books that have text.
TEST(Books, ABookTwiceIsAnErrorEvenWithoutChapters) {
  imported result = import_source("\\id GEN\n\\c 1\n\\v 1 a\n\\id GEN\n\\h Genesis\n");
  EXPECT_EQ(result.findings, "4 source-book\n");
  // The tag in the findings does not say how grave a finding is, so the count is checked as well.
  EXPECT_GT(result.errors, 0u);
}

// FRT and GLO are left out for their codes, TOB because it has a name but no chapter. Each is told
// once at its \id line, and the lines under it give no findings. None of this is an error, or the
// list of books would be empty.
TEST(Books, PeripheralAndChapterlessBooksLeftOut) {
  imported result = import_source("\\id FRT\n\\is Preface\n\\ip Text\n\\id GLO\n\\id TOB\n\\h Tobit\n\\id JUD\n\\c 1\n\\v 1 a\n");
  EXPECT_EQ(result.books_file, "65 Jude\tJud\tJUD\n");
  EXPECT_EQ(result.findings, "1 left-out\n4 left-out\n5 left-out\n");
}

// A peripheral code must stay unknown to both lookups, by code and by name, or its text would be
// taken for a book. Codes match in either letter case, and the indexes count from 0.
TEST(Books, PeripheralCodesNameNoBookOfScripture) {
  EXPECT_TRUE(import::is_peripheral_code("glo"));
  EXPECT_FALSE(import::find_code("GLO"));
  EXPECT_FALSE(import::find_book_by_name("Glossary"));
  EXPECT_EQ(import::find_code("mal"), 38);
  // Ties the last code to the size of the table: a book added after it, or a count not raised with
  // it, fails here.
  EXPECT_EQ(import::find_code("lao"), static_cast<int>(scripture_book_count) - 1);
}

}  // namespace
}  // namespace zelbrim::testing
