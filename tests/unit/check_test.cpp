// zelbrim-check's findings, summary and command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "check/check_run.h"
#include "check/spelling.h"
#include "books/book_table.h"
#include "check/text_check.h"
#include "check_contract.h"

namespace zelbrim::testing {
namespace {

using namespace std::string_literals;

// Song of Songs stands before Song so that both can be reached; in the other order Song would take
// the headings of both.
const std::string books = "1 Genesis\tGen\t\n2 Exodus\tExo\t\n22 Song of Songs\tSos\t\n22 Song\tSng\t\n";

// The diagnostics as "FILE:LINE:severity:tag", one each.
std::vector<std::string> findings(const std::string& diagnostics) {
  std::vector<std::string> found;
  std::size_t begin = 0;
  while (begin < diagnostics.size()) {
    std::size_t end = diagnostics.find('\n', begin);
    std::string line = diagnostics.substr(begin, end - begin);
    // Relies on a line feed after each diagnostic, the last one included.
    begin = end + 1;
    // The first of the three marks ends the FILE:LINE part. A mark that is not in the line gives
    // npos, the largest value of the type, so std::min passes over it.
    std::size_t level = std::min({line.find(": error: "), line.find(": warning: "), line.find(": note: ")});
    std::string severity = line.compare(level, 9, ": error: ") == 0   ? "error"
                           : line.compare(level, 8, ": note: ") == 0 ? "note"
                                                                      : "warning";
    // Searched from the end, because a message may quote text that holds a space and a bracket
    // itself.
    std::size_t tag = line.rfind(" [");
    // The tag index points at the space before the bracket. In "x [abc]" it is 1 and the size is
    // 7, so the name starts at 3 and has 7 - 1 - 3 = 3 characters.
    found.push_back(line.substr(0, level) + ":" + severity + ":" + line.substr(tag + 2, line.size() - tag - 3));
  }
  return found;
}

// The expected findings stand in the order in which they are written, since the whole vectors are
// compared: a finding that is missing, extra or out of place fails the case.
struct finding_case {
  const char* name;
  std::string books;
  std::string text;
  bool rtl;
  std::vector<std::string> expected;
};
// Gives googletest the case name to print, instead of the raw bytes of the struct.
void PrintTo(const finding_case& c, std::ostream* os) { *os << c.name; }

class Findings : public ::testing::TestWithParam<finding_case> {};

TEST_P(Findings, ByFileLineAndTag) {
  const finding_case& c = GetParam();
  checker_result result = run_checker(c.books, c.text, c.rtl);
  // The diagnostics are streamed into the failure, because the shortened findings leave out the
  // wording that explains them. The same full text is then the measure for the runs with short
  // reads, where one-byte reads part every multi-byte sequence and every CR LF pair.
  EXPECT_EQ(findings(result.diagnostics), c.expected) << result.diagnostics;
  // Bytes the stream hides are seen wherever the reads cut the file.
  for (std::size_t max_read : {1, 2, 3, 7})
    EXPECT_EQ(run_checker(c.books, c.text, c.rtl, {}, {}, max_read).diagnostics, result.diagnostics)
        << "reads of " << max_read;
  // The expected status is derived from the expected findings: one error is enough for 1, while
  // warnings alone leave it at 0.
  bool errors = false;
  for (const std::string& f : c.expected) errors |= f.find(":error:") != std::string::npos;
  EXPECT_EQ(result.status, errors ? 1 : 0);
}

// Longer than the piece of 64,999 characters that the books file is read in. Its first piece is a
// comment, and the remaining 70,001 - 64,999 = 5,002 letters form a piece without a number, which
// is refused under the same line number, 2.
const std::string long_comment = "/" + std::string(70000, 'x') + "\n";

INSTANTIATE_TEST_SUITE_P(
    BooksFile, Findings,
    ::testing::Values(
        finding_case{"clean", books, "Genesis 1\n1 a\n", false, {}},
        finding_case{"blank_line_and_checking_goes_on", "1 Genesis\tGen\n\n2 Exodus Exo\n3 Lev\tLev\n",
                     "", false, {"books.txt:2:error:books-file", "books.txt:3:error:books-file"}},
        finding_case{"refused_forms", "1\n Genesis\tGen\n4 " + std::string(81, 'n') + "\tN\n5 Five\t" +
                         std::string(20, 's') + "\n",
                     "", false,
                     {"books.txt:1:error:books-file", "books.txt:2:error:books-file",
                      "books.txt:3:error:books-file", "books.txt:4:error:books-file"}},
        finding_case{"fits_exactly", "4 " + std::string(80, 'n') + "\tN\n5 Five\t" + std::string(19, 's') + "\n",
                     "", false, {}},
        finding_case{"byte_order_mark", "\xEF\xBB\xBF" "1 Genesis\tGen\n", "", false,
                     {"books.txt:1:warning:encoding", "books.txt:1:error:books-file"}},
        finding_case{"piece_keeps_its_line_number", "1 Genesis\tGen\t\n" + long_comment + "2 Exodus\tExo\n",
                     "", false, {"books.txt:2:error:books-file"}},
        finding_case{"row_past_the_hundredth", [] {
                       std::string many;
                       for (int i = 1; i <= 101; ++i) many += std::to_string(i) + " B" + std::to_string(i) + "\tb\t\n";
                       return many;
                     }(), "", false, {"books.txt:101:error:books-file"}},
        finding_case{"book_names", "1 Genesis \tGen\t\n2 Exodus    Exo\t\n3 Leviticus\t\t\n", "", false,
                     {"books.txt:1:warning:book-name", "books.txt:2:warning:book-name",
                      "books.txt:2:warning:book-name", "books.txt:3:warning:book-name"}},
        finding_case{"unreachable_books", "22 Song\tSng\t\n22 Song of Songs\tSos\t\n1 Genesis\tGen\t\n1 GENESIS\tG\t\n",
                     "", false, {"books.txt:2:warning:unreachable-book", "books.txt:4:warning:unreachable-book"}},
        finding_case{"comment_and_crlf", "/ comment\r\n1 Genesis\tGen\t\r\n", "", false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Text, Findings,
    ::testing::Values(
        finding_case{"heading_without_number_takes_its_verse_lines", books, "Genesis intro\n1 a\n", false,
                     {"<stdin>:1:error:heading-number"}},
        finding_case{"misspelt_heading_takes_its_verse_lines_up_to_a_blank", books,
                     "Gensis 1\n\n1 a\n2 b\n\n3 c\nTitle\n", false,
                     {"<stdin>:1:warning:skipped-line", "<stdin>:6:warning:skipped-line", "<stdin>:7:warning:skipped-line"}},
        finding_case{"run_of_lines_without_a_number", books, "Genesis 1\n1 a\nx\ny\nz\n2 b\nw\n", false,
                     {"<stdin>:3:warning:ignored-line", "<stdin>:7:warning:ignored-line"}},
        finding_case{"wrong_direction_is_one_cause", books, "Genesis 1\na 1\nb 2\n\nGenesis 2\nc\na 1\n", false,
                     // The first chapter is emptied by the direction alone and goes with it.
                     {"<stdin>:2:warning:ignored-line", "<stdin>:5:warning:empty-chapter", "<stdin>:6:warning:ignored-line"}},
        finding_case{"shorter_name_first_takes_the_heading", "22 Song\tS\t\n22 Song of Songs\tSos\t\n",
                     "Song of Songs 1\n", false,
                     {"books.txt:2:warning:unreachable-book", "<stdin>:1:error:heading-number"}},
        finding_case{"out_of_order_and_numbering_goes_on_from_the_highest", books,
                     "Genesis 1\n2 a\n1 b\n3 c\n3 d\n", false,
                     {"<stdin>:2:warning:verse-gap", "<stdin>:3:error:verse-order", "<stdin>:5:error:verse-order"}},
        finding_case{"swapped_verses_make_one_error_and_no_gap", books, "Genesis 1\n1 a\n3 c\n2 b\n4 d\n", false,
                     {"<stdin>:3:warning:verse-gap", "<stdin>:4:error:verse-order"}},
        finding_case{"skipped_and_ignored", books, "Intro\nGenesis 1\nTitle\n1 a\n\n2 b\n", false,
                     {"<stdin>:1:warning:skipped-line", "<stdin>:3:warning:ignored-line",
                      "<stdin>:5:warning:skipped-line"}},
        finding_case{"empty_chapters", books, "Genesis 1\nTitle\n\nGenesis 2\n1 a\n\nGenesis 3\n", false,
                     {"<stdin>:1:warning:empty-chapter", "<stdin>:2:warning:ignored-line",
                      "<stdin>:7:warning:empty-chapter"}},
        finding_case{"heading_after_heading_is_a_chapter_line", books, "Genesis 1\n\nGenesis 2\n1 a\n", false,
                     {"<stdin>:3:warning:ignored-line"}},
        finding_case{"chapter_and_book_order", books,
                     "Genesis 2\n1 a\n\nGenesis 4\n1 a\n\nExodus 1\n1 a\n\nGenesis 5\n1 a\n", false,
                     {"<stdin>:1:warning:chapter-order", "<stdin>:4:warning:chapter-order",
                      "<stdin>:10:warning:book-order"}},
        finding_case{"number_wrap", books, "Genesis 4294967297\n4294967298 a\n2147483647 b\n", false,
                     {"<stdin>:1:warning:number-wrap", "<stdin>:2:warning:verse-gap", "<stdin>:2:warning:number-wrap",
                      "<stdin>:3:warning:verse-gap"}},
        finding_case{"leading_zeros_do_not_wrap", books, "Genesis 00000000001\n0000000000002147483647 a\n", false,
                     {"<stdin>:2:warning:verse-gap"}},
        finding_case{"largest_then_any_is_out_of_order", books, "Genesis 1\n2147483647 a\n2147483648 b\n", false,
                     {"<stdin>:2:warning:verse-gap", "<stdin>:3:error:verse-order", "<stdin>:3:warning:number-wrap"}},
        finding_case{"ctrl_z_before_the_end", books, "Genesis 1\n1 a\x1a\n2 b\n", false,
                     {"<stdin>:2:warning:input-end"}},
        finding_case{"ctrl_z_as_the_last_byte", books, "Genesis 1\n1 a\n\x1a", false, {}},
        finding_case{"nul_bytes", books, "Genesis 1\n1 a\0b\n2 c\0\0d\0\n\0" "3 lost\n"s, false,
                     {"<stdin>:2:warning:nul-byte", "<stdin>:3:warning:nul-byte", "<stdin>:4:warning:nul-byte"}},
        finding_case{"lone_carriage_returns", books, "Genesis 1\n1 a\r2 b\r\n3 c\r", false,
                     {"<stdin>:2:warning:line-ends", "<stdin>:3:warning:verse-gap"}},
        finding_case{"crlf_is_fine", books, "Genesis 1\r\n1 a\r\n", false, {}},
        // What the stream tells and what the checker's own scan finds come in file order.
        finding_case{"utf8_then_lone_cr", books, "Genesis 1\n1 \xC3\xA9\r2 b\n", false,
                     {"<stdin>:2:warning:encoding", "<stdin>:2:warning:line-ends"}},
        finding_case{"lone_cr_then_utf8", books, "Genesis 1\n1 \r\xC3\xA9\n", false,
                     {"<stdin>:2:warning:line-ends", "<stdin>:2:warning:encoding"}},
        finding_case{"utf8_then_nul", books, "Genesis 1\n1 \xC3\xA9\0x\n"s, false,
                     {"<stdin>:2:warning:encoding", "<stdin>:2:warning:nul-byte"}},
        finding_case{"nul_then_utf8", books, "Genesis 1\n1 \0\xC3\xA9\n"s, false,
                     {"<stdin>:2:warning:nul-byte", "<stdin>:2:warning:encoding", "<stdin>:2:warning:empty-verse"}},
        finding_case{"utf8", books, "Genesis 1\n1 caf\xC3\xA9\n2 \xC3\xA9\n", false, {"<stdin>:2:warning:encoding"}},
        finding_case{"latin1_is_fine", books, "Genesis 1\n1 caf\xE9 \xC3\n", false, {}},
        finding_case{"windows_1252_once_beside_utf8", books, "Genesis 1\n1 \xC3\xA9\xC5\x93\n2 \xE2\x80 \x93" "a\x94\n3 \x80\n",
                     false, {"<stdin>:2:warning:encoding", "<stdin>:3:warning:encoding"}},
        // The bytes that began a broken sequence are no Windows-1252 byte; the byte that broke it
        // is looked at afresh.
        finding_case{"broken_sequences_then_windows_1252", books,
                     "Genesis 1\n1 \xF0\x9F\x98 a\n2 \xE0\x80\n3 \xF0\x9F\x98\x80\n", false,
                     {"<stdin>:3:warning:encoding", "<stdin>:4:warning:encoding"}},
        finding_case{"text_ends_inside_a_line", books, "Genesis 1\n1 a\n2 cut", false, {"<stdin>:3:warning:input-end"}},
        finding_case{"ctrl_z_ends_a_line_well_enough", books, "Genesis 1\n1 a\x1a", false, {}},
        finding_case{"verse_forms_once_each", books, "Genesis 1\n1. a\n2. b\n[3] c\n4-5 d\n6 e\n", false,
                     {"<stdin>:2:warning:verse-format", "<stdin>:4:warning:verse-format", "<stdin>:5:warning:verse-gap",
                      "<stdin>:5:warning:verse-format"}},
        // A chapter's first line numbered chapter:verse is read as the chapter's number: the
        // verses before it are missing for that reason, and told with the form.
        finding_case{"chapter_verse_gaps_go_with_the_form", books,
                     "Genesis 1\n1:1 a\n1:2 b\n\nGenesis 2\n2:1 c\n\nGenesis 3\n3:1 d\n3:2 e\n", false,
                     {"<stdin>:2:warning:verse-format", "<stdin>:3:error:verse-order"}},
        // Another chapter's number than the heading's, a gap inside a chapter and a gap in a
        // chapter numbered plainly have causes of their own.
        finding_case{"gaps_the_chapter_verse_form_does_not_explain", books,
                     "Genesis 1\n1:1 a\n\nGenesis 2\n3:1 b\n\nGenesis 3\n1 c\n3:1 d\n\nGenesis 4\n1 e\n3 f\n",
                     false,
                     {"<stdin>:2:warning:verse-format", "<stdin>:5:warning:verse-gap", "<stdin>:9:warning:verse-gap",
                      "<stdin>:13:warning:verse-gap"}},
        finding_case{"empty_verse", books, "Genesis 1\n1\n2 b\n", false, {"<stdin>:2:warning:empty-verse"}},
        finding_case{"byte_order_mark", books, "\xEF\xBB\xBFGenesis 1\n1 a\n", false,
                     {"<stdin>:1:warning:encoding", "<stdin>:1:warning:skipped-line"}},
        finding_case{"rtl_number_last", books, "Genesis 1\na 1\nb 3\n1 c\n", true,
                     {"<stdin>:3:warning:verse-gap", "<stdin>:4:warning:ignored-line"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Read as UTF-8 (--utf8): a byte-order mark and UTF-8 are no finding; what zelbrim with
// option u cannot decode is, a line at a time, before what the reader makes of the line.
class Utf8Findings : public ::testing::TestWithParam<finding_case> {};

// Runs like the test of Findings but with --utf8, and leaves the status out. The short reads
// matter more here: a character whose bytes arrive in separate reads must not be taken for a
// broken one.
TEST_P(Utf8Findings, ByFileLineAndTag) {
  const finding_case& c = GetParam();
  checker_result result = run_checker(c.books, c.text, c.rtl, {"--utf8"});
  EXPECT_EQ(findings(result.diagnostics), c.expected) << result.diagnostics;
  for (std::size_t max_read : {1, 2, 3, 7})
    EXPECT_EQ(run_checker(c.books, c.text, c.rtl, {"--utf8"}, {}, max_read).diagnostics, result.diagnostics)
        << "reads of " << max_read;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Findings,
    ::testing::Values(
        finding_case{"utf8_with_marks_is_fine", "\xEF\xBB\xBF" "1 G\xC3\xA9nesis\tG\xC3\xA9n\t\n",
                     "\xEF\xBB\xBFGe\xCC\x81nesis 1\n1 caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D \xE2\x82\xAC\n",
                     false, {}},
        // Names ISO-8859-1 cannot hold stay apart: they are matched as the file has them.
        finding_case{"greek_names_reach_their_headings",
                     "41 \xCE\x9A\xCE\xB1\xCF\x84\xE1\xBD\xB0 \xCE\x9C\xE1\xBE\xB6\xCF\x81\xCE\xBA\xCE\xBF\xCE\xBD\tMk\t\n"
                     "42 \xCE\x9A\xCE\xB1\xCF\x84\xE1\xBD\xB0 \xCE\x9B\xCE\xBF\xCF\x85\xCE\xBA\xE1\xBE\xB6\xCE\xBD\tLk\t\n"
                     "43 \xCE\x9A\xCE\xB1\xCF\x84\xE1\xBD\xB0 \xCE\x9B\xCE\xBF\xCF\x85\xCE\xBA\xE1\xBE\xB6\xCE\xBD\tLk\t\n",
                     "\xCE\x9A\xCE\xB1\xCF\x84\xE1\xBD\xB0 \xCE\x9B\xCE\xBF\xCF\x85\xCE\xBA\xE1\xBE\xB6\xCE\xBD 1\n1 a\n\n"
                     "\xCE\x9A\xCE\xB1\xCF\x84\xE1\xBD\xB0 \xCE\x9C\xE1\xBE\xB6\xCF\x81\xCE\xBA\xCE\xBF\xCE\xBD 1\n1 a\n",
                     false,
                     {"books.txt:1:warning:unconvertible", "books.txt:2:warning:unconvertible",
                      "books.txt:3:warning:unconvertible", "books.txt:3:warning:unreachable-book",
                      "<stdin>:1:warning:unconvertible", "<stdin>:4:warning:unconvertible",
                      // the text's letters are mostly Greek
                      "<stdin>:1:warning:unconvertible"}},
        finding_case{"unconvertible_and_not_utf8_by_line",
                     books + "3 Ex\xE9\tEx\n",
                     "Genesis 1\n1 \xD7\x90 \xE9\n2 \xD7\x90\xD7\x91 \xF0\x9F\x98\x80\nIntro \xD7\x90\n", false,
                     {"books.txt:5:warning:encoding", "<stdin>:2:warning:encoding", "<stdin>:2:warning:unconvertible",
                      "<stdin>:3:warning:unconvertible", "<stdin>:4:warning:unconvertible",
                      "<stdin>:4:warning:ignored-line"}},
        finding_case{"nul_line_ends_and_decoding_in_line_order", books,
                     "Genesis 1\n1 a\0\xD7\x90\n2 \xD7\x90\r3 \xE9\n"s, false,
                     {"<stdin>:2:warning:nul-byte", "<stdin>:3:warning:line-ends", "<stdin>:3:warning:encoding",
                      "<stdin>:3:warning:unconvertible"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Compares the full output. A character is named once per line even if it occurs twice, as U+05D0
// does, and the direction mark U+200F, which would not be visible, is given by its number without
// a quote. The bytes that are not UTF-8 get a diagnostic of their own, ahead of the characters.
TEST(Utf8Findings, NameTheCharactersAndTheBytes) {
  checker_result result = run_checker(books, "Genesis 1\n1 \xD7\x90\xE2\x80\x8F\xD7\x90 \xE9\xFC\n", false, {"--utf8"});
  EXPECT_EQ(result.diagnostics,
            "<stdin>:2: warning: bytes 0xE9 0xFC are not UTF-8: zelbrim with option u keeps them as they are, as "
            "ISO-8859-1 bytes; if the file is ISO-8859-1, leave out --utf8 here and option u in zelbrim [encoding]\n"
            "<stdin>:2: warning: U+05D0 \"\xD7\x90\", U+200F: not in ISO-8859-1, and without a fixed form: zelbrim "
            "with option u writes each as ? [unconvertible]\n");
}

// The books file is the common one for these cases, so a case is just a text, a piece of the
// message and, where needed, the reading direction.
struct message_case {
  const char* name;
  std::string text;
  std::string expected;  // a part of the diagnostics
  bool rtl = false;
};
void PrintTo(const message_case& c, std::ostream* os) { *os << c.name; }

class Messages : public ::testing::TestWithParam<message_case> {};

// Looks for a part of the output, so other diagnostics for the same text do not disturb a case. An
// expected string that runs up to the tag and its line feed also pins down that nothing more is
// said.
TEST_P(Messages, SayWhatIsWrong) {
  checker_result result = run_checker(books, GetParam().text, GetParam().rtl);
  EXPECT_NE(result.diagnostics.find(GetParam().expected), std::string::npos) << result.diagnostics;
}

// Quotes are cut at 60 bytes of the line, not of what is printed: Intro, two control bytes and 53
// letters make 60, though the escapes print longer. With 59 bytes before it, a two-byte character
// would end at 61 and is left out whole. Numbers are cut at 60 digits. In the right-to-left cases
// "Genesis 2" without a blank line before it, or right after a heading, ends in a number and is
// read as verse 2, which is why verse 3 is expected after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Messages,
    ::testing::Values(
        message_case{"did_you_mean", "Gensis 1\n", "no book \"Gensis\"; did you mean \"Genesis\"?"},
        message_case{"did_you_mean_case_blind", "EXODOS 1\n", "did you mean \"Exodus\"?"},
        message_case{"blank_line_ends_a_chapter", "Genesis 1\n1 a\n\n2 b\n3 c\n\n4 d\n",
                     "<stdin>:3: warning: a blank line inside chapter 1 of \"Genesis\" ends it; lines 4-5, 2 verse lines, "
                     "are skipped after it: remove the blank line, or put a heading after it [skipped-line]\n"
                     "<stdin>:7: warning: verse line after a blank line: a blank line ends a chapter"},
        message_case{"heading_without_number_stands_between", "Genesis 1\n1 a\n\nGenesis Two\n1 b\n",
                     "<stdin>:4: error: no chapter number after the book name \"Genesis\" in \"Genesis Two\"; zelbrim stops "
                     "here with \"Error parsing heading\"; line 5, a verse line, is skipped with it [heading-number]\n"},
        message_case{"run_names_its_extent", "Genesis 1\n1 a\nx\ny\nz\n",
                     "<stdin>:3: warning: no verse number at the start of the line inside a chapter: zelbrim leaves it "
                     "out, text and all: \"x\"; so are lines 4-5, 2 lines after it [ignored-line]\n"},
        message_case{"wrong_direction_counts_its_lines", "Genesis 1\na 1\nb 2\n\nGenesis 2\na 1\n",
                     "\"a 1\"; 3 lines in all end in a number: if the text is right-to-left, check it with --rtl; it "
                     "leaves 2 chapters with no verse line, which zelbrim writes with one empty verse each [ignored-line]\n"},
        message_case{"name_alone", "Genesis\n", "the book name \"Genesis\" without a chapter number"},
        message_case{"byte_order_mark_before_the_heading", "\xEF\xBB\xBFGenesis 1\n1 a\n",
                     "<stdin>:1: warning: a UTF-8 byte-order mark before the heading \"Genesis 1\" hides it"},
        message_case{"byte_order_mark_inside_the_file", "Genesis 1\n1 a\n\n\xEF\xBB\xBF" "Exodus 1\n1 b\n",
                     "<stdin>:4: warning: a UTF-8 byte-order mark inside the file before the heading \"Exodus 1\" hides it"},
        message_case{"name_glued_to_number", "Genesis1\n",
                     "no space between the book name \"Genesis\" and the chapter number"},
        message_case{"short_name_for_name", "exo 1\n", "no book \"exo\", which is the short name of \"Exodus\""},
        message_case{"heading_inside_a_chapter", "Genesis 1\n1 a\nGenesis 2\n1 b\n",
                     "<stdin>:3: warning: a heading inside a chapter, with no blank line before it, so zelbrim "
                     "leaves it out and reads the lines after it as part of chapter 1 of \"Genesis\""},
        message_case{"heading_right_after_a_heading", "Genesis 1\n\nGenesis 2\n1 a\n",
                     "<stdin>:3: warning: a heading right after another heading"},
        message_case{"number_last_without_rtl", "Genesis 1\nWords 1\n", "if the text is right-to-left, check it with --rtl"},
        message_case{"number_first_with_rtl", "Genesis 1\n1 Words\n", "if the text is left-to-right, check it without --rtl", true},
        message_case{"heading_read_as_verse", "Genesis 1\na 1\nb 2\nGenesis 2\n",
                     "<stdin>:4: error: verse 2 where verse 3 or a later one is expected; the line is a heading, "
                     "but without a blank line before it zelbrim reads it as a verse line", true},
        message_case{"heading_after_heading_read_as_verse", "Genesis 1\n\nGenesis 2\nb 1\n",
                     "<stdin>:4: error: verse 1 where verse 3 or a later one is expected; line 3 is a heading right "
                     "after another heading", true},
        message_case{"heading_read_as_verse_before", "Genesis 1\na 1\nGenesis 2\nb 1\n",
                     "<stdin>:4: error: verse 1 where verse 3 or a later one is expected; line 3 is a heading", true},
        message_case{"gap_names_the_missing", "Genesis 1\n1 a\n5 b\n", "verses 2 to 4 are missing"},
        message_case{"order_gives_both_numbers", "Genesis 1\n3 a\n2 b\n",
                     "verse 2 where verse 4 or a later one is expected; zelbrim stops here with \"Verses out of sequence.\""},
        message_case{"heading_error_names_the_message", "Genesis one\n", "\"Error parsing heading\""},
        message_case{"long_chapter_numbers_are_cut", "Genesis " + std::string(70, '9') + "\n",
                     "chapter number " + std::string(60, '9') + "... is above 2147483647"},
        message_case{"long_verse_numbers_are_cut", "Genesis 1\n" + std::string(70, '8') + " a\n",
                     "verse number " + std::string(60, '8') + "... is above 2147483647"},
        message_case{"bytes_after_ctrl_z", "Genesis 1\x1a" "12345", "the 5 bytes after it are not read"},
        message_case{"quote_is_cut_and_printable", "Intro\x01\x7f" + std::string(70, 'x') + "\n",
                     "\"Intro\\x01\\x7f" + std::string(53, 'x') + "...\""},
        message_case{"quote_of_exactly_the_limit_is_whole", "Intro" + std::string(55, 'x') + "\n",
                     "\"Intro" + std::string(55, 'x') + "\" [skipped-line]"},
        message_case{"quote_cut_keeps_a_utf8_sequence_whole", "Intro" + std::string(54, 'x') + "\xC3\xA9yy\n",
                     "\"Intro" + std::string(54, 'x') + "...\""},
        message_case{"quote_escapes_c1_controls", "Intro \x9B" "31m \x85 caf\xC3\xA9 \xC5\x93 \xE9\n",
                     "\"Intro \\x9b31m \\x85 caf\xC3\x83\xC2\xA9 \xC3\x85\\x93 \xC3\xA9\""},
        message_case{"digits_of_exactly_the_limit_are_whole", "Genesis " + std::string(60, '9') + "\n",
                     "chapter number " + std::string(60, '9') + " is above 2147483647"}),
    [](const auto& info) { return std::string(info.param.name); });

// With --all a refused books-file line is a note of the first line refused for its reason,
// even when a line refused for another reason stands between them, and a lost book's headings
// and their verse lines are notes of its finding, not of what the text reported in between.
TEST(Folding, NotesStayWithTheFindingTheyBelongTo) {
  checker_result result = run_checker("1\tGenesis\tGen\n2\tExodus    Exo\nx\tLev\tLev\n4\tNum    Num\n",
                                      "Genesis 1\n1 a\n\nExodus 1\n1 b\n\nGenesis 2\n2 c\n\nExodus 2\n1 d\n", false,
                                      {"--all"});
  EXPECT_EQ(findings(result.diagnostics),
            (std::vector<std::string>{"books.txt:2:error:books-file", "books.txt:4:note:books-file",
                                      "<stdin>:4:note:books-file", "<stdin>:5:note:books-file",
                                      "<stdin>:10:note:books-file", "<stdin>:11:note:books-file",
                                      "books.txt:3:error:books-file", "<stdin>:8:warning:verse-gap"}))
      << result.diagnostics;
}

// With --all every ignored line is told, as a note after the diagnostic at the run's first
// line, and a finding held for an earlier line still comes in reading order: the run is
// longer than a block of output.
TEST(Folding, AllShowsEveryLineInReadingOrder) {
  std::string text = "Genesis 1\n";
  for (int line = 0; line < 400; ++line) text += "no number here " + std::string(200, 'x') + "\n";
  text += "1 a\n\nGenesis 2\n";
  checker_result result = run_checker(books, text, false, {"--all"});
  std::vector<std::string> expected = {"<stdin>:2:warning:ignored-line"};
  for (int line = 3; line <= 401; ++line) expected.push_back("<stdin>:" + std::to_string(line) + ":note:ignored-line");
  expected.push_back("<stdin>:404:warning:empty-chapter");
  EXPECT_EQ(findings(result.diagnostics), expected);
  // Notes are not counted as warnings: the two are the run as a whole and the empty chapter.
  EXPECT_NE(result.summary.find("400 ignored lines; 0 errors, 2 warnings"), std::string::npos) << result.summary;
}

// The lookup ignores the case of A to Z only: a name that differs in the case of another
// letter is near, and the message says why it was not found. Signs and letters without a
// capital in ISO-8859-1 are no case pair.
TEST(Spelling, CaseBeyondAsciiIsNamed) {
  // In all four pairs the two letters differ by 0x20, the distance between capital and small
  // letters in ISO-8859-1. For the last two that is chance, as they are no case pair, so a test
  // that merely flipped this bit would give the hint wrongly.
  const struct {
    const char* what;
    std::string name, heading;
    bool hint;
  } cases[] = {
      {"E acute", "\xE9" "xode", "\xC9" "XODE", true},
      {"O stroke", "\xF8ster", "\xD8STER", true},
      {"sharp s and y diaeresis", "Stra\xDF" "e", "Stra\xFF" "e", false},
      {"times and divide", "A\xD7" "B", "A\xF7" "B", false},
  };
  for (const auto& c : cases) {
    checker_result result = run_checker("2 " + c.name + "\tExd\t\n", c.heading + " 1\n", false);
    // Just the sentence in brackets is looked for, so the rest of the suggestion can be reworded
    // without touching this test.
    bool hinted = result.diagnostics.find("(only the letters A to Z match without regard to case)") != std::string::npos;
    EXPECT_EQ(hinted, c.hint) << c.what << ": " << result.diagnostics;
  }
}

// A slip of two letters in a short name is still a slip: "Jhon" swaps two.
TEST(Spelling, SwappedLettersInAShortNameAreNear) {
  // By plain edit distance Jhon is two replacements away from John, half of a four-letter name, so
  // a limit that shrinks too fast with the length would miss it. Jude, at distance 3, is there as
  // a wrong candidate.
  checker_result result = run_checker("43 John\tJoh\t\n44 Jude\tJud\t\n", "Jhon 1\n1 a\n", false);
  EXPECT_NE(result.diagnostics.find("did you mean \"John\"?"), std::string::npos) << result.diagnostics;
}

// A file name is untrusted too: a line feed or an escape in it must not make a line of its own
// or reach the terminal.
TEST(FileNames, AreWrittenPrintable) {
  // The second file name tries to look like a finished diagnostic after its line feed and to clear
  // the screen after its escape byte. Its text starts at verse 2, so that a warning has to print
  // the name.
  memory_environment environment({{"books.txt", books}, {"a\nb:1: error: forged [x]\x1b[2J.txt", "Genesis 1\n2 a\n"}},
                                 "", {});
  std::vector<const char*> argv = {"zelbrim-check", "books.txt", "a\nb:1: error: forged [x]\x1b[2J.txt"};
  EXPECT_EQ(check::run_check(argv, environment), 0);
  // Must be found at position 0, so the output begins with the escaped name and the forged part
  // stays within that line. The status above is 0 because a verse gap is just a warning.
  EXPECT_EQ(environment.output().contents().find("a\\x0ab:1: error: forged [x]\\x1b[2J.txt:2: warning: "), 0u)
      << environment.output().contents();
  // The same rule for a name on standard error: the file does not exist, so the run ends with 2
  // and the message quotes the name with its high byte escaped.
  std::vector<const char*> missing = {"zelbrim-check", "books.txt", "gone\x9b.txt"};
  memory_environment empty({{"books.txt", books}}, "", {});
  EXPECT_EQ(check::run_check(missing, empty), 2);
  EXPECT_NE(empty.error().contents().find("cannot open gone\\x9b.txt"), std::string::npos) << empty.error().contents();
}

// Lines that each draw a warning, without end (up to a limit that stands for never); counts
// what was read.
class endless_warnings final : public byte_source {
 public:
  // Fills the whole request as long as the limit allows and then returns 0, which stands for the
  // end of the input. The running total picks the next character, so a line cut by one read goes
  // on in the next: the line has 14 bytes, and byte 14 is its first letter again.
  std::ptrdiff_t read(char* data, std::size_t size) override {
    static constexpr std::string_view line = "not a heading\n";
    std::size_t count = std::min(size, limit - served);
    for (std::size_t i = 0; i < count; ++i, ++served) data[i] = line[served % line.size()];
    return static_cast<std::ptrdiff_t>(count);
  }
  // 256 MiB: large enough to stand for no end, yet finite, so a checker that went on reading after
  // a failed write would fail the test instead of hanging it.
  static constexpr std::size_t limit = std::size_t{256} << 20;
  std::size_t served = 0;
};

// An environment whose standard output refuses writes while standard error still works, so that
// the message about the failure can be read back. The members are public because the test looks at
// how far the input was read.
class failing_output_environment final : public run_environment {
 public:
  byte_source& standard_input() override { return input; }
  byte_sink& standard_output() override { return output; }
  byte_sink& standard_error() override { return error; }
  // Gives the common books file whatever name is asked for, so the run gets past its first file
  // and fails at the output.
  std::unique_ptr<byte_source> open_books_file(const char*) override { return std::make_unique<memory_source>(books); }
  // A fixed reason in place of the system's own text, which lets the tests compare the entire
  // message.
  std::string failure_reason() const override { return "No space left on device"; }
  endless_warnings input;
  memory_sink output{false, 0};
  memory_sink error;
};

// A failed write ends the run at once with status 2 and one message, for the diagnostics as
// for --help and --version: nobody would see what follows, and an endless input never ends.
TEST(WriteFailure, EndsTheRunAtOnce) {
  failing_output_environment environment;
  // No text file is named, so the text comes from standard input, here the endless source.
  std::vector<const char*> argv = {"zelbrim-check", "--all", "books.txt"};
  EXPECT_EQ(check::run_check(argv, environment), 2);
  // A sixteenth of the limit is 16 MiB. That leaves ample room for what is read before a full
  // buffer is first written, and is still far below what a run that ignored the failure would
  // read.
  EXPECT_LT(environment.input.served, endless_warnings::limit / 16);
  EXPECT_EQ(environment.error.contents(), "zelbrim-check: cannot write the diagnostics: No space left on device\n");
  for (const char* option : {"--help", "--version"}) {
    // A fresh environment for each option: the error sink keeps what was written to it, and a
    // shared one would hold the message twice on the second turn.
    failing_output_environment again;
    std::vector<const char*> asked = {"zelbrim-check", option};
    EXPECT_EQ(check::run_check(asked, again), 2) << option;
    EXPECT_EQ(again.error.contents(), "zelbrim-check: cannot write to standard output: No space left on device\n");
  }
}

TEST(BooksFileMessages, InTheUsersTerms) {
  // The first string is a whole books file, usually of one line, and the second a part of the
  // message it must draw. A comment of exactly 64,999 slashes is refused because its line feed is
  // left over as a blank piece, and the message tells the user about the length rather than about
  // a blank line he cannot see.
  for (auto [line, expected] : std::vector<std::pair<std::string, std::string>>{
           {"\n", "blank line"}, {"   \n", "blank line"}, {"\xEF\xBB\xBF" "1 Genesis\tGen\n", "byte-order mark"},
           {"1 Genesis    Gen\n", "spaces where the TAB should be"}, {"1 Genesis\n", "no TAB after the name"},
           {"7\n", "nothing after the book number"},
           {std::string(books_piece_length, '/') + "\n", "the line has 64999 characters or more"},
           // Past the last row, a line's own fault comes before the full table.
           {[] {
              // Fills the table first, so that the blank line is number 101 and the surplus row
              // comes after it. The blank line has to be told as blank, not as one row too many.
              std::string many;
              for (int i = 1; i <= max_books; ++i) many += std::to_string(i) + " B" + std::to_string(i) + "\tb\t\n";
              return many + "\n101 B101\tb\n";
            }(),
            "books.txt:101: error: blank line"}}) {
    checker_result result = run_checker(line, "", false);
    EXPECT_NE(result.diagnostics.find(expected), std::string::npos) << result.diagnostics;
    // Whatever the cause, the message also gives the words with which the converter itself stops,
    // so a user who saw those can find the line.
    EXPECT_NE(result.diagnostics.find("zelbrim stops here with \"processing books file\""), std::string::npos);
  }
}

TEST(Summary, CountsWhatZelbrimWrites) {
  struct row {
    std::string text;
    std::string summary;
  };
  // A filler is counted as a verse: a chapter that starts at verse 2 has 2 verses, 1 of them
  // filler. In the third text x is skipped and t ignored. Exodus 1 stays without verses and gets a
  // filler, while "Genesis 2" right after it is read as one of its lines, which leaves 2 chapters
  // and 2 ignored lines. Its 4 warnings are the skipped line, the two ignored lines and the empty
  // chapter. The texts also cover singular and plural forms.
  for (const row& r : std::vector<row>{
           {"", "zelbrim-check: 0 books, 0 chapters, 0 verses (0 filler), 0 skipped lines, 0 ignored lines; 0 errors, 0 warnings\n"},
           {"Genesis 1\n2 a\n", "zelbrim-check: 1 book, 1 chapter, 2 verses (1 filler), 0 skipped lines, 0 ignored lines; 0 errors, 1 warning\n"},
           // The heading after a heading and a blank line is a chapter line.
           {"x\nGenesis 1\nt\n1 a\n\nExodus 1\n\nGenesis 2\n",
            "zelbrim-check: 2 books, 2 chapters, 2 verses (1 filler), 1 skipped line, 2 ignored lines; 0 errors, 4 warnings\n"},
           {"Genesis x\n", "zelbrim-check: 0 books, 0 chapters, 0 verses (0 filler), 0 skipped lines, 0 ignored lines; 1 error, 0 warnings\n"}}) {
    EXPECT_EQ(run_checker(books, r.text, false).summary, r.summary) << r.text;
  }
}

TEST(Spelling, EditDistanceWithoutRegardToCase) {
  // The third argument is the limit up to which the distance matters. Up to it the result is
  // exact, above it the result is the limit plus one.
  EXPECT_EQ(check::edit_distance("Gensis", "GENESIS", 5), 1);
  EXPECT_EQ(check::edit_distance("Exodos", "Exodus", 5), 1);
  EXPECT_EQ(check::edit_distance("", "abc", 5), 3);
  EXPECT_EQ(check::edit_distance("Leviticus", "Genesis", 2), 3);  // above the limit
  EXPECT_EQ(check::edit_distance("abcdefgh", "bcdefghi", 2), 2);  // along the edge of the band
  // Two letters dropped at the front and two added at the end make a true distance of 4, which is
  // also the limit plus one.
  EXPECT_EQ(check::edit_distance("abcdefgh", "cdefghij", 3), 4);
  EXPECT_EQ(check::edit_distance("ab", "abcd", 2), 2);
}

TEST(Spelling, BandedDistanceEqualsThePlainOne) {
  // The textbook method with the full table: d[i][j] is the distance between the first i letters
  // of a and the first j of b. It has no limit and no shortcuts, which makes it slow but easy to
  // trust as the measure for the banded version.
  auto plain = [](const std::string& a, const std::string& b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    std::vector<std::vector<int>> d(a.size() + 1, std::vector<int>(b.size() + 1));
    // Against an empty word the distance is the length of the other, since its letters must all be
    // dropped or added.
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = static_cast<int>(i);
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = static_cast<int>(j);
    for (std::size_t i = 1; i <= a.size(); ++i)
      for (std::size_t j = 1; j <= b.size(); ++j)
        d[i][j] = std::min({d[i - 1][j - 1] + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1),
                            d[i - 1][j] + 1, d[i][j - 1] + 1});
    return d[a.size()][b.size()];
  };
  // A fixed start value, so the words and limits are the same on each run and a failure can be
  // repeated.
  std::mt19937 random(7);
  auto word = [&random] {
    // A length of 0 to 10, so empty words take part too. With two letters in both cases, the words
    // share many runs and case pairs; random words over a full alphabet would nearly all lie
    // beyond the limit.
    std::string w(random() % 11, ' ');
    for (char& c : w) c = "abAB"[random() % 4];
    return w;
  };
  for (int i = 0; i < 3000; ++i) {
    std::string a = word(), b = word();
    int limit = static_cast<int>(random() % 5);
    // The plain distance is capped at the limit plus one, as the banded version does not tell
    // larger ones apart: a distance of 7 under limit 2 must give 3.
    ASSERT_EQ(check::edit_distance(a, b, limit), std::min(plain(a, b), limit + 1)) << a << " " << b << " " << limit;
  }
}

// An empty string for a stream demands that nothing was written to it; it does not mean that the
// stream goes unchecked.
struct command_case {
  const char* name;
  std::vector<std::string> args;  // after the program's name
  int status;
  std::string out;  // a part of standard output, or "" for none
  std::string err;  // a part of standard error, or "" for none
};
void PrintTo(const command_case& c, std::ostream* os) { *os << c.name; }

class CommandLine : public ::testing::TestWithParam<command_case> {};

TEST_P(CommandLine, StatusAndStreams) {
  const command_case& c = GetParam();
  // The files the cases choose from, with a short text as standard input. A dash is also the name
  // of a file here: as the books file it is opened by that name, while as the text it means
  // standard input. ref.txt and rtl.txt hold the same chapters and verse counts with the numbers
  // at opposite ends of the line, so that --against-rtl can be tried on its own.
  memory_environment environment({{"books.txt", books},
                                  {"-", books},
                                  {"text.txt", "Genesis 1\n2 a\n"},
                                  {"-text.txt", "Genesis 1\n1 a\n"},
                                  {"bad.txt", "Genesis 1\n2 a\n1 b\n"},
                                  {"ref.txt", "Moses 1\n1 a\n2 b\n3 c\n\nMoses 2\n1 a\n"},
                                  {"refbooks.txt", "1 Moses\tGen\t\n"},
                                  {"longer.txt", "Genesis 1\n1 a\n2 b\n3 c\n\nGenesis 3\n1 a\n"},
                                  {"rtl.txt", "Moses 1\na 1\nb 2\nc 3\n\nMoses 2\na 1\n"},
                                  {"repeated.txt", "Genesis 1\n1 (and and\n"}},
                                 "Genesis 1\n1 a\nx\n", {});
  std::vector<const char*> argv = {"zelbrim-check"};
  // The pointers refer into the strings of the case, which live longer than the run.
  for (const std::string& arg : c.args) argv.push_back(arg.c_str());
  EXPECT_EQ(check::run_check(argv, environment), c.status);
  const std::string& out = environment.output().contents();
  const std::string& err = environment.error().contents();
  // The empty case needs a test of its own: an empty string is found in any output, so a search
  // alone would let unwanted output pass.
  if (c.out.empty())
    EXPECT_EQ(out, "");
  else
    EXPECT_NE(out.find(c.out), std::string::npos) << out;
  if (c.err.empty())
    EXPECT_EQ(err, "");
  else
    EXPECT_NE(err.find(c.err), std::string::npos) << err;
}

// Expected on standard output with status 0 for --help, and on standard error with status 2 for a
// command line that does not fit.
const std::string usage =
    "Usage: zelbrim-check [--rtl] [--utf8] [--strict] [-q] [--all]\n"
    "       [--against REFBOOKS REFTEXT [--against-rtl] [--against-utf8]] [--versification SCHEME|auto]\n"
    "       [--enable TAG,...|all] [--ignore TAG,...] [--format gnu|json|sarif] [--inventory]\n"
    "       BOOKSFILE [TEXTFILE]\n";

// Status 0 means no error, 1 an error, or a warning under --strict, and 2 a command or file that
// could not be used. An ignored finding is not counted, so --strict gives 0 once the verse gap is
// ignored. In the against case Genesis 1 counts 2 verses because the filler for verse 1 is
// included, and the third warning is that gap. A reference with an error of its own is refused
// with 2. standard_input_twice fails because the reference text and the text would both be read
// from it.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(
        command_case{"help", {"--help"}, 0, usage, ""},
        command_case{"version", {"--version"}, 0, "zelbrim-check " ZELBRIM_TEST_VERSION "\n", ""},
        command_case{"no_file", {}, 2, "", usage},
        command_case{"unknown_option", {"--fast", "books.txt"}, 2, "", usage},
        command_case{"three_files", {"books.txt", "text.txt", "x"}, 2, "", usage},
        command_case{"against_without_files", {"books.txt", "--against", "refbooks.txt"}, 2, "", usage},
        command_case{"standard_input_twice", {"--against", "refbooks.txt", "-", "books.txt"}, 2, "", usage},
        command_case{"books_file_named_dash", {"-", "text.txt"}, 0, "text.txt:2: warning:", "1 warning"},
        command_case{"cannot_open", {"missing.txt"}, 2, "", "zelbrim-check: cannot open missing.txt\n"},
        command_case{"cannot_open_text", {"books.txt", "gone.txt"}, 2, "", "cannot open gone.txt"},
        command_case{"standard_input", {"books.txt"}, 0, "<stdin>:3: warning:", "1 ignored line"},
        command_case{"dash_is_standard_input", {"books.txt", "-"}, 0, "<stdin>:3:", "zelbrim-check: 1 book"},
        command_case{"text_file", {"books.txt", "text.txt"}, 0, "text.txt:2: warning:", "1 warning"},
        command_case{"dash_dash_ends_the_options", {"--", "books.txt", "-text.txt"}, 0, "", "0 warnings"},
        command_case{"quiet", {"-q", "books.txt", "text.txt"}, 0, "text.txt:2:", ""},
        command_case{"strict", {"--strict", "books.txt", "text.txt"}, 1, "text.txt:2:", "0 errors, 1 warning"},
        command_case{"error", {"books.txt", "bad.txt"}, 1, "bad.txt:3: error:", "1 error"},
        command_case{"against", {"--against", "refbooks.txt", "ref.txt", "books.txt", "text.txt"}, 0,
                     "text.txt:1: warning: Genesis 1: 2 verses, the reference has 3 [versification]\n"
                     "ref.txt:6: warning: Moses 2: 1 verse in the reference, a chapter the text does not have [versification]\n",
                     "0 errors, 3 warnings"},
        command_case{"against_chapter_only_in_the_text",
                     {"-q", "--against", "refbooks.txt", "rtl.txt", "--against-rtl", "books.txt", "longer.txt"}, 0,
                     "longer.txt:6: warning: Genesis 3: 1 verse, a chapter the reference does not have [versification]\n"
                     "rtl.txt:6: warning: Moses 2: 1 verse in the reference, a chapter the text does not have [versification]\n",
                     ""},
        command_case{"against_rtl_alone", {"--against-rtl", "books.txt"}, 2, "", usage},
        command_case{"ignore_leaves_out_and_does_not_count", {"--strict", "--ignore", "ignored-line,verse-gap", "books.txt", "text.txt"},
                     0, "", "0 errors, 0 warnings"},
        command_case{"ignore_an_error", {"--ignore", "verse-gap,verse-order", "books.txt"}, 2, "",
                     "zelbrim-check: verse-order is an error and cannot be ignored; the tags that can are skipped-line, "},
        command_case{"ignore_unknown_tag", {"--ignore", "verse-gap,gap", "books.txt"}, 2, "",
                     "zelbrim-check: unknown tag \"gap\" for --ignore; the tags are skipped-line, ignored-line, "},
        command_case{"enable_unknown_tag", {"--enable", "", "books.txt"}, 2, "",
                     "unknown tag \"\" for --enable; the tags are books-file, heading-number, "},
        command_case{"enable_lists_all", {"--enable", "x\x01", "books.txt"}, 2, "", "\"x\\x01\" for --enable; the tags are books-file"},
        command_case{"enable_without_tags", {"books.txt", "--enable"}, 2, "", "zelbrim-check: --enable needs TAG,...|all\n" + usage},
        command_case{"enable_then_ignore", {"--enable", "all", "--ignore", "repeated-word", "books.txt", "repeated.txt"}, 0,
                     "repeated.txt:2: warning: \"(\" not closed within the verse: \"(and and\" [unmatched-pair]\n", "1 warning"},
        command_case{"unknown_format", {"--format", "xml", "books.txt"}, 2, "",
                     "unknown format \"xml\" for --format; the formats are gnu, json, sarif\n"},
        command_case{"inventory_with_a_format", {"--inventory", "--format", "json", "books.txt"}, 2, "",
                     "--inventory writes lines of its own: no --format with it\n"},
        command_case{"inventory_instead_of_diagnostics", {"--inventory", "books.txt", "text.txt"}, 0,
                     "61 \"a\" 1 text.txt:2\n", "0 ignored lines; 0 errors, 1 warning"},
        command_case{"against_utf8_alone", {"--against-utf8", "books.txt"}, 2, "", usage},
        command_case{"versification", {"--versification", "kjv", "books.txt", "text.txt"}, 0,
                     "text.txt:1: warning: Genesis 1: 2 verses, kjv has 31 [versification]\n", "0 errors, 4 warnings; 1 of 1 book compared with kjv\n"},
        command_case{"versification_unknown", {"--versification", "KJV", "books.txt"}, 2, "",
                     "zelbrim-check: --versification needs auto or a scheme: org eng kjv lxx vul rsc rso\n"},
        command_case{"versification_without_scheme", {"books.txt", "--versification"}, 2, "", usage},
        command_case{"versification_and_against",
                     {"--versification", "auto", "--against", "refbooks.txt", "ref.txt", "books.txt"}, 2, "", usage},
        command_case{"against_erroneous_reference", {"--against", "books.txt", "bad.txt", "books.txt", "text.txt"}, 2,
                     "", "the reference books.txt bad.txt has 1 error"}),
    [](const auto& info) { return std::string(info.param.name); });


// More than one output block of diagnostics: each line is written once, in order.
TEST(LongOutput, ManyBlocksOfDiagnosticsEachOnce) {
  std::string text = "Genesis 1\n";
  std::vector<std::string> expected;
  for (int verse = 1; verse <= 1500; ++verse) {
    text += std::to_string(verse) + " a\nno number here\n";
    expected.push_back("<stdin>:" + std::to_string(2 * verse + 1) + ":warning:ignored-line");
  }
  checker_result result = run_checker(books, text, false, {"--all"});
  // Checks the test's own premise: with less than 3 times 64 KiB, or 196,608 bytes, the output
  // might not cross enough block ends to show a line lost or doubled there.
  ASSERT_GT(result.diagnostics.size(), 3u * 64 * 1024);
  EXPECT_EQ(findings(result.diagnostics), expected);
  EXPECT_NE(result.summary.find("0 errors, 1500 warnings"), std::string::npos) << result.summary;
}

TEST(Inventory, ListsTheHighestByteToo) {
  // Bytes are listed by value with the character in UTF-8, the count and the place, whatever their
  // order in the text. 0xFF is the last value there is, so a loop over the values that stopped one
  // early would drop its line. The heading and the verse number are not part of the verse text and
  // do not appear.
  checker_result result = run_checker(books, "Genesis 1\n1 a\xff\xfe\n", false, {"--inventory"});
  EXPECT_EQ(result.diagnostics, "61 \"a\" 1 <stdin>:2\nfe \"\xc3\xbe\" 1 <stdin>:2\nff \"\xc3\xbf\" 1 <stdin>:2\n");
  EXPECT_EQ(result.status, 0);
}

// With --utf8 a quote shows the line as the file holds it: each character as itself, also one
// that the decoding writes as "?", and a byte that is not UTF-8 escaped; cut at 60 bytes of the
// file, before a character that would run past them.
TEST(Quote, Utf8ShowsTheTextAsTheFileHoldsIt) {
  struct {
    std::string line, quoted;
  } cases[] = {
      {"foo \xc3\xa9 \xe9 \xe4\xb8\xad \\x01", "\"foo \xc3\xa9 \\xe9 \xe4\xb8\xad \\\\x01\""},
      {std::string(58, 'x') + "\xe4\xb8\xad", "\"" + std::string(58, 'x') + "...\""},
  };
  for (const auto& c : cases) {
    // The line stands inside a chapter and has no verse number, so it is quoted in the message for
    // an ignored line.
    checker_result result = run_checker(books, "Genesis 1\n1 a\n" + c.line + "\n", false, {"--utf8"});
    EXPECT_NE(result.diagnostics.find("text and all: " + c.quoted), std::string::npos) << result.diagnostics;
  }
  // The quotes in the messages for a skipped heading and for a refused books-file line must follow
  // the same rule, so both are tried with letters that ISO-8859-1 does not have.
  checker_result heading = run_checker(books, "\xce\x9a\xce\xb1\xcf\x84\xce\xb1 1\n1 a\n", false, {"--utf8"});
  checker_result books_line =
      run_checker("1\tGenesis\tGen\t\n2\t\xce\x9a\xce\xb1\xcf\x84\xce\xb1 M\xe9\n", "Genesis 1\n1 a\n", false, {"--utf8"});
  EXPECT_NE(books_line.diagnostics.find("no TAB after the name \"\xce\x9a\xce\xb1\xcf\x84\xce\xb1 M\\xe9\""), std::string::npos)
      << books_line.diagnostics;
  EXPECT_NE(heading.diagnostics.find("skips the line: \"\xce\x9a\xce\xb1\xcf\x84\xce\xb1 1\""), std::string::npos)
      << heading.diagnostics;
}

// With --utf8 the inventory lists characters as the file holds them, by code point with their
// bytes, even those that the decoding writes as "?", and then each byte that is not UTF-8.
TEST(Inventory, Utf8ListsCharactersThenStrayBytes) {
  checker_result result = run_checker(books, "Genesis 1\n1 a\xc3\xa9\xd7\x90\xe9?\n2 \xc3\xa9\n", false, {"--utf8", "--inventory"});
  EXPECT_EQ(result.diagnostics,
            "U+003F 3f \"?\" 1 <stdin>:2\nU+0061 61 \"a\" 1 <stdin>:2\nU+00E9 c3a9 \"\xc3\xa9\" 2 <stdin>:2\n"
            "U+05D0 d790 \"\xd7\x90\" 1 <stdin>:2\nnot-utf8 e9 \"\\xe9\" 1 <stdin>:2\n");
}

// A quote is cut at 60 bytes, never inside a UTF-8 character: one that would run past the cut
// is left out whole, one that ends on it is kept (in a Latin-1 text, each byte as its
// character, a C1 control escaped).
TEST(Quote, CutBeforeACharacterThatRunsPastIt) {
  struct cut_case {
    std::size_t before;     // bytes before the character
    std::string character;  // in UTF-8
    std::string kept;       // what the quote shows of it
  };
  // The sums decide: 59 + 2, 58 + 3 and 57 + 4 make 61 and drop the character, while 56 + 4 and 57
  // + 3 make exactly 60 and keep it. What is kept shows byte by byte, since the text is read as
  // Latin-1.
  for (const cut_case& c : {cut_case{59, "\xc3\xa9", ""}, cut_case{58, "\xe2\x82\xac", ""},
                            cut_case{57, "\xf0\x9f\x98\x80", ""}, cut_case{56, "\xf0\x9f\x98\x80", "\xc3\xb0\\x9f\\x98\\x80"},
                            cut_case{57, "\xe2\x82\xac", "\xc3\xa2\\x82\xc2\xac"}}) {
    // The letters at the end make sure that something is cut in each case, so the three dots are
    // due even where the character itself fits.
    std::string line = std::string(c.before, 'x') + c.character + "yyyy";
    checker_result result = run_checker(books, "Genesis 1\n1 a\n" + line + "\n2 b\n", false);
    // Built up to the closing tag, so the quote has to end right after the kept bytes and the
    // dots.
    std::string quoted = "\"" + std::string(c.before, 'x') + c.kept + "...\" [ignored-line]\n";
    EXPECT_NE(result.diagnostics.find(quoted), std::string::npos)
        << c.before << " bytes before " << c.character.size() << ": " << result.diagnostics;
  }
}

// With both kinds of guillemet open since one line, the value names the first of the line.
TEST(Guillemets, OpenOnOneLineNamedByTheFirst) {
  // The verse opens and closes a single guillemet first, then opens a double one and a single one
  // that both stay open. The closed pair must not count, so the first one still open is the double
  // guillemet.
  checker_result result = run_checker(books, "Genesis 1\n1 \xe2\x80\xb9\xe2\x80\xba \xab a \xe2\x80\xb9 b\n", false,
                                      {"-q", "--enable", "unmatched-pair", "--format", "json"});
  std::size_t pair = result.diagnostics.find("\"tag\":\"unmatched-pair\"");
  // Stops here if the tag is missing, since the substr below would throw for a start of npos.
  ASSERT_NE(pair, std::string::npos) << result.diagnostics;
  // The JSON form has one record to a line, so the part from the tag to the line feed belongs to
  // this finding alone.
  std::string record = result.diagnostics.substr(pair, result.diagnostics.find('\n', pair) - pair);
  EXPECT_TRUE(record.ends_with(",\"character\":\"\xc2\xab\"}")) << record;
  // The message gives the line of the first opening and then the number of the other kind, here 1.
  EXPECT_NE(record.find("the first on line 2, and 1 "), std::string::npos) << record;
}

struct output_case {
  const char* name;
  std::vector<std::string> args;  // before the books file
  std::string text;
  std::string expected;  // the whole standard output
};
void PrintTo(const output_case& c, std::ostream* os) { *os << c.name; }

class WholeOutput : public ::testing::TestWithParam<output_case> {};

// Compares the output as a whole, unlike the tests that search for a part: the wording, the order
// and the absence of further diagnostics all count.
TEST_P(WholeOutput, IsExactly) {
  const output_case& c = GetParam();
  EXPECT_EQ(run_checker(books, c.text, false, c.args).diagnostics, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WholeOutput,
    ::testing::Values(
        // The range's end is read in full, so the next number follows it without a gap.
        output_case{"nine_digit_bridge_end", {"-q"}, "Genesis 1\n1-100000000 a\n100000001 b\n",
                    "<stdin>:2: warning: verse range \"1-100000000\": zelbrim writes the whole text under verse 1 and an "
                    "empty verse for each number after it; give each verse a line of its own [verse-format]\n"},
        // The division sign is no letter; Z and z are one letter.
        output_case{"repeated_words_by_letter_and_case", {"-q", "--enable", "repeated-word"},
                    "Genesis 1\n1 \xf7 \xf7 \xd7 \xd7\n2 Zion zion\n",
                    "<stdin>:3: warning: the word \"zion\" twice in a row: \"Zion zion\" [repeated-word]\n"},
        // The context begins at the word that begins the 20 bytes before the bracket.
        output_case{"pair_context_from_a_word_start", {"-q", "--enable", "unmatched-pair"},
                    "Genesis 1\n1 zz abcdefghi klmnopqrst(x\n",
                    "<stdin>:2: warning: \"(\" not closed within the verse: \"abcdefghi klmnopqrst(x\" [unmatched-pair]\n"},
        // Until every guillemet is closed, later findings wait behind the one at the first
        // opening, whichever of the two kinds closes in between.
        output_case{"guillemets_hold_later_findings_while_one_is_open", {"-q", "--enable", "all"},
                    "Genesis 1\n1 \xab a \xab b \xbb\n2 and and\n3 \xab c \xe2\x80\xb9 d \xe2\x80\xba\n4 the the\n",
                    "<stdin>:2: warning: 2 \"\xc2\xab\" not closed by the end of chapter 1 of \"Genesis\", the first on line 2 "
                    "[unmatched-pair]\n"
                    "<stdin>:3: warning: the word \"and\" twice in a row: \"and and\" [repeated-word]\n"
                    "<stdin>:4: warning: UTF-8 multi-byte sequence, but the document declares ISO-8859-1 and zelbrim "
                    "copies bytes as they are: convert with option u (check with --utf8), or convert the file first, for "
                    "instance with iconv -f UTF-8 -t ISO-8859-1//TRANSLIT, and check that iconv ends with status 0: without "
                    "//TRANSLIT it stops at the first character ISO-8859-1 lacks [encoding]\n"
                    "<stdin>:5: warning: the word \"the\" twice in a row: \"the the\" [repeated-word]\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Only a byte-order mark at the start of a file is the stream's; one after it (files joined)
// is a UTF-8 sequence in a Latin-1 text like any other.
INSTANTIATE_TEST_SUITE_P(
    JoinedFiles, Findings,
    ::testing::Values(finding_case{"byte_order_mark_inside_the_text", books,
                                   "\xef\xbb\xbfGenesis 1\n1 a\n\xef\xbb\xbfGenesis 2\n1 b\n", false,
                                   {"<stdin>:1:warning:encoding", "<stdin>:1:warning:skipped-line",
                                    "<stdin>:3:warning:encoding", "<stdin>:3:warning:skipped-line"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zelbrim::testing
