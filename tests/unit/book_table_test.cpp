/*
 * Checks the books-file parser, the table loader and the book lookup, from single lines up to
 * whole tables. Line cases go through read_book_line, or through parse_book_line where the fields
 * of a refused line matter. File cases go through load, which feeds a string from memory through a
 * text_input into load_book_table and turns a thrown fatal_error into a returned message. Lookup
 * cases get their rows from table_of, which itself relies on load, so a fault in loading shows up
 * in them too.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "book_rows.h"
#include "books/book_table.h"
#include "memory_streams.h"
#include "platform/fatal.h"

namespace zelbrim {
namespace {

using testing::memory_source;
using testing::read_book_line;

// One line and the row it must give. The last three fields keep their defaults for a line that
// must be refused, since the test returns before it reads them.
struct line_case {
  const char* name;
  std::string line;
  bool valid;
  std::int32_t number = 0;
  std::string book_name = "";
  std::string shortcut = "";
};
// googletest finds this overload by argument-dependent lookup and prints the case name instead of
// the bytes of the struct.
void PrintTo(const line_case& c, std::ostream* os) { *os << c.name; }


class BookLine : public ::testing::TestWithParam<line_case> {};

// Here a status is either ok or not; which refusal a line gets is checked in BookLineFields.
TEST_P(BookLine, ParsesToRowOrFails) {
  const line_case& c = GetParam();
  book_entry entry;
  ASSERT_EQ(read_book_line(c.line, entry) == book_line_status::ok, c.valid);
  if (!c.valid) return;
  EXPECT_EQ(entry.number, c.number);
  EXPECT_EQ(entry.name_view(), c.book_name);
  EXPECT_EQ(entry.shortcut_view(), c.shortcut);
  // Reads up to the terminating NUL, so a name of the full 80 characters that was stored without
  // its terminator fails here.
  EXPECT_STREQ(entry.name, c.book_name.c_str());
}

// The longest name and shortcut that are accepted; one character more makes the two too_long
// cases.
const std::string name80(80, 'N');
const std::string shortcut19(19, 'S');

// Numbers wrap modulo 2^32 into a signed value: 4294967297 is 2^32 + 1 and gives 1, 2147483648
// gives the smallest int, written as -2147483647 - 1 because its plain literal does not fit an
// int. In tabs_skipped_as_separators both TABs belong to the gap after the number, so Gen is the
// name and lacks its TAB. The byte-order-mark literal is split because a hex escape would swallow
// the digit 1 after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, BookLine,
    ::testing::Values(
        line_case{"tab_after_shortcut", "1 Genesis\tGen\t\n", true, 1, "Genesis", "Gen"},
        line_case{"line_feed_ends_shortcut", "40 Matthew\tMat\n", true, 40, "Matthew", "Mat"},
        line_case{"rest_ignored", "19\tPsalms\tPsa\tany text\n", true, 19, "Psalms", "Psa"},
        line_case{"name_with_space", "9 1 Samuel\t1Sa\t\n", true, 9, "1 Samuel", "1Sa"},
        line_case{"leading_zeros_no_line_feed", "007Obadiah\tOba", true, 7, "Obadiah", "Oba"},
        line_case{"leading_space", "  \t3 Lev\tLev\t\n", true, 3, "Lev", "Lev"},
        line_case{"trailing_space_kept_in_name", "1 Genesis \tGen\t\n", true, 1, "Genesis ", "Gen"},
        line_case{"empty_shortcut", "1 Genesis\t\t\n", true, 1, "Genesis", ""},
        line_case{"line_feed_alone_is_empty_shortcut", "1 Genesis\t\n", true, 1, "Genesis", ""},
        line_case{"number_wraps", "4294967297 X\tx\t", true, 1, "X", "x"},
        line_case{"number_wraps_negative", "2147483648 X\tx\t", true, -2147483647 - 1, "X", "x"},
        line_case{"high_bytes_in_name", "5 Caf\xe9\tC\t", true, 5, "Caf\xe9", "C"},
        line_case{"longest_name_and_shortcut", "1 " + name80 + "\t" + shortcut19 + "\n", true, 1,
                  name80, shortcut19},
        line_case{"empty_line", "", false},
        line_case{"line_feed_only", "\n", false},
        line_case{"spaces_only", " \t \n", false},
        line_case{"letter_first", "Genesis\tGen\t\n", false},
        line_case{"sign_first", "+1 Genesis\tGen\t\n", false},
        line_case{"space_then_slash", " / comment\n", false},
        line_case{"byte_order_mark", "\xef\xbb\xbf" "1 Genesis\tGen\t\n", false},
        line_case{"number_alone", "12  \n", false},
        line_case{"no_tab_after_name", "1 Genesis Gen\n", false},
        line_case{"tabs_skipped_as_separators", "1\t\tGen\n", false},
        line_case{"name_too_long", "1 " + name80 + "N\tx\t\n", false},
        line_case{"shortcut_too_long", "1 G\t" + shortcut19 + "S\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

// What a refused line still gives: the fields that explain why it was refused.
TEST(BookLineFields, AsFarAsTheLineHasThem) {
  struct fields_case {
    std::string line;
    book_line_status status;
    std::string name, shortcut, rest;
  };
  // A field that is too long is still given whole, and parsing goes on behind it: the name of 81
  // characters is followed by its shortcut x. Without a TAB the name runs to the end of the line,
  // line feed included. A line feed that ends the shortcut is dropped, but one after a second TAB
  // belongs to the rest.
  for (const fields_case& c : std::initializer_list<fields_case>{
           {"1 Genesis\tGen\tGEN extra\n", book_line_status::ok, "Genesis", "Gen", "GEN extra\n"},
           {"1 Genesis\tGen\n", book_line_status::ok, "Genesis", "Gen", ""},
           {"1 Genesis    Gen\n", book_line_status::no_tab, "Genesis    Gen\n", "", ""},
           {"7  \n", book_line_status::number_alone, "", "", ""},
           {"x\tGen\n", book_line_status::no_number, "", "", ""},
           {"1 " + name80 + "N\tx\t\n", book_line_status::name_too_long, name80 + "N", "x", "\n"},
           {"1 G\t" + shortcut19 + "S\n", book_line_status::shortcut_too_long, "G", shortcut19 + "S", ""}}) {
    book_line fields = parse_book_line(c.line);
    EXPECT_EQ(fields.status, c.status) << c.line;
    EXPECT_EQ(fields.name, c.name) << c.line;
    EXPECT_EQ(fields.shortcut, c.shortcut) << c.line;
    EXPECT_EQ(fields.rest, c.rest) << c.line;
  }
}

// Loads `text`; the message of the fatal error, or nothing.
std::optional<std::string> load(const std::string& text, book_table& table) {
  memory_source source(text, 5);
  text_input input(source);
  // The loader reports a bad file by throwing; catching it here lets a test compare both outcomes
  // as one value.
  try {
    load_book_table(input, table);
    return std::nullopt;
  } catch (const fatal_error& error) {
    // Becomes a string, so that comparing it with a message compares characters and not pointers.
    return error.text;
  }
}

// Comment lines take no row, and rows keep the order of the file, not of their numbers: Exodus is
// row 0. The carriage return stands behind its second TAB, in the ignored rest.
TEST(LoadBookTable, CommentsAndRowsInFileOrder) {
  book_table table;
  ASSERT_EQ(load("/ header\n2 Exodus\tExo\t\r\n/x\n1 Genesis\tGen\n", table), std::nullopt);
  ASSERT_EQ(table.book_count, 2);
  EXPECT_EQ(table[0].name_view(), "Exodus");
  EXPECT_EQ(table[0].shortcut_view(), "Exo");
  EXPECT_EQ(table[1].number, 1);
}

TEST(LoadBookTable, EmptyOrCommentsOnlyGiveNoRows) {
  book_table table;
  EXPECT_EQ(load("", table), std::nullopt);
  EXPECT_EQ(table.book_count, 0);
  EXPECT_EQ(load("/a\n/b", table), std::nullopt);
  EXPECT_EQ(table.book_count, 0);
}

// A blank line is refused even at the end of the file, while the end right after a row's line feed
// is no line at all.
TEST(LoadBookTable, MalformedLinesEndTheRun) {
  book_table table;
  EXPECT_EQ(load("1 Genesis\tGen\t\n\n", table), message::bad_books_file) << "blank last line";
  EXPECT_EQ(load("1 Genesis\tGen\t\n \n2 Exodus\tExo\n", table), message::bad_books_file);
  // The length is passed because the string begins with a NUL: 1 for it and 14 for the line. The
  // literal is split so that the digit 1 does not join the octal escape.
  EXPECT_EQ(load(std::string("\0" "1 Genesis\tGen\n", 15), table), message::bad_books_file)
      << "a NUL ends the line, leaving it empty";
}

// Both the garbage and the blank line after it would be refused if they were read, so success
// proves that reading stopped.
TEST(LoadBookTable, CtrlZEndsTheFile) {
  book_table table;
  EXPECT_EQ(load("1 Genesis\tGen\t\n\x1a" "garbage\n\n", table), std::nullopt);
  EXPECT_EQ(table.book_count, 1);
}

TEST(LoadBookTable, NulEndsTheLineForItsFields) {
  book_table table;
  // 24 counts the bytes behind the NUL too; without it the string would end at Gen and the test
  // would prove nothing.
  EXPECT_EQ(load(std::string("1 Genesis\tGen\0junk\tmore\n", 24), table), std::nullopt);
  EXPECT_EQ(table[0].shortcut_view(), "Gen");
}

TEST(LoadBookTable, HundredRowsFitAndOneMoreFails) {
  std::string text;
  for (int i = 1; i <= 100; ++i) text += std::to_string(i) + " Book" + std::to_string(i) + "\tB\t\n";
  book_table table;
  EXPECT_EQ(load(text, table), std::nullopt);
  EXPECT_EQ(table.book_count, 100);
  // The same table is loaded again: this passes only because a load starts from no rows, as 100
  // more would not fit.
  EXPECT_EQ(load(text + "/ a comment is no row\n", table), std::nullopt);
  EXPECT_EQ(load(text + "101 Extra\tE\t\n", table), message::bad_books_file);
}

TEST(LoadBookTable, LongLinesAreReadInPieces) {
  book_table table;
  // A line of exactly 64,999 characters is followed by a blank piece.
  std::string full = "/" + std::string(books_piece_length - 1, 'c');
  // The slash and 64,998 letters fill the piece, so the line feed alone is left for the next one
  // and counts as a blank line.
  EXPECT_EQ(load(full + "\n", table), message::bad_books_file);
  // One character more: the rest is a piece of its own, here a valid book line.
  EXPECT_EQ(load(full + "1 Genesis\tGen\t\n", table), std::nullopt);
  ASSERT_EQ(table.book_count, 1);
  EXPECT_EQ(table[0].name_view(), "Genesis");
  // A book line whose ignored rest runs on: the next piece must stand as a line of its own.
  std::string long_rest = "1 Genesis\tGen\t" + std::string(books_piece_length, 'x') + "\n";
  // The row takes 14 characters of the first piece, so 14 letters x run over into the next one,
  // which has no number and is refused.
  EXPECT_EQ(load(long_rest, table), message::bad_books_file);
}

// The text itself is valid, so the failure can come only from the source, which is told to fail
// where its text ends.
TEST(LoadBookTable, ReadErrorEndsTheRun) {
  memory_source source("1 Genesis\tGen\t\n");
  source.fail_at_end();
  text_input input(source);
  book_table table;
  try {
    load_book_table(input, table);
    // Without this a load that returned normally would pass the test.
    FAIL() << "a read error must end the run";
  } catch (const fatal_error& error) {
    EXPECT_STREQ(error.text, message::bad_books_file);
  }
}

book_table table_of(const std::string& text) {
  book_table table;
  // EXPECT and not ASSERT, which needs a function that returns void; after a failed load the table
  // is still returned.
  EXPECT_EQ(load(text, table), std::nullopt);
  return table;
}

// The row counts from 0, so it is one less than the book number in the table below. The length is
// that of the matched name in bytes.
struct find_case {
  const char* name;
  std::string line;
  int row;  // -1: no row
  std::size_t length = 0;
};
void PrintTo(const find_case& c, std::ostream* os) { *os << c.name; }


class FindBook : public ::testing::TestWithParam<find_case> {};

TEST_P(FindBook, FirstRowInTableOrder) {
  // Static, so that the table is loaded once and shared by the cases.
  static const book_table table = table_of(
      "1 Genesis\tGen\t\n2 Song\tSng\t\n3 Song of Songs\tSos\t\n4 John\tJhn\t\n5 John's\tJns\t\n"
      "6 Caf\xe9\tC\t\n7 Trailing \tT\t\n8 genesis\tdup\t\n9 Zephaniah\tZep\t\n10 Ezra\tEzr\t\n"
      "11 Odd{\tO1\t\n12 Odd`\tO2\t\n");
  const find_case& c = GetParam();
  std::optional<book_match> found = find_book(table, c.line);
  if (c.row < 0) {
    // The streamed part is evaluated only when the check fails, so an empty result is not
    // dereferenced.
    EXPECT_FALSE(found) << "found row " << found->row;
    return;
  }
  ASSERT_TRUE(found);
  EXPECT_EQ(found->row, c.row);
  EXPECT_EQ(found->name_length, c.length);
}

// A row matches when the line begins with its name, A to Z without regard to case, and white space
// follows. "Song of Songs 2" therefore stops at Song, row 1 with length 4. A name that ends in a
// space needs a second one. The brace is the bracket plus 32 and the backtick the at sign plus 32,
// so folding one character too far would match them.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindBook,
    ::testing::Values(find_case{"exact_case", "Genesis 1", 0, 7},
                      find_case{"upper_case", "GENESIS 1", 0, 7},
                      find_case{"duplicate_name_first_wins", "genesis 1", 0, 7},
                      find_case{"tab_after_name", "Genesis\t1", 0, 7},
                      find_case{"name_alone", "Genesis", -1},
                      find_case{"glued_number", "Genesis1", -1},
                      find_case{"leading_space", " Genesis 1", -1},
                      find_case{"line_shorter_than_name", "Gen", -1},
                      find_case{"shorter_name_claims_longer", "Song of Songs 2", 1, 4},
                      find_case{"apostrophe_keeps_names_apart", "John's 3", 4, 6},
                      find_case{"high_byte_matches_itself", "Caf\xe9 1", 5, 4},
                      find_case{"high_byte_has_no_case", "Caf\xc9 1", -1},
                      find_case{"trailing_space_needs_second_space", "Trailing  1", 6, 9},
                      find_case{"trailing_space_one_space", "Trailing 1", -1},
                      // The ends of the folded range: z and Z fold, their neighbours do not.
                      find_case{"lower_z_folds", "zEPHANIAH 1", 8, 9},
                      find_case{"upper_z_folds", "EZRA 1", 9, 4},
                      find_case{"brace_is_not_bracket", "Odd[ 1", -1},
                      find_case{"backtick_is_not_at_sign", "Odd@ 1", -1}),
    [](const auto& info) { return std::string(info.param.name); });

// The reverse of shorter_name_claims_longer: with the longer name in the earlier row, "Song 2"
// fails there and falls through to the next row.
TEST(FindBookOrder, LongerNameFirstFindsBoth) {
  book_table table = table_of("1 Song of Songs\tSos\t\n2 Song\tSng\t\n");
  EXPECT_EQ(find_book(table, "Song of Songs 2")->row, 0);
  EXPECT_EQ(find_book(table, "Song 2")->row, 1);
}

TEST(FindBookOrder, EmptyTableFindsNothing) {
  book_table table;
  EXPECT_FALSE(find_book(table, "Genesis 1"));
  EXPECT_FALSE(find_book_named(table, "Genesis"));
}

// A name is looked up as the heading that names it would be.
TEST(FindBookNamed, TheRowAHeadingOfTheNameFinds) {
  book_table table = table_of("1 Song\tSng\t\n2 Song of Songs\tSos\t\n3 Genesis\tGen\t\n4 Trailing \tT\t\n");
  struct named_case {
    std::string name;
    int row;  // -1: no row
    std::size_t length = 0;
  };
  // "Song of Songs" gives row 0 here too, since a space follows Song within the name. "Trailing"
  // lacks the space that its row's name ends with, so it finds nothing.
  for (const named_case& c : std::initializer_list<named_case>{{"Genesis", 2, 7},
                                                              {"GENESIS", 2, 7},
                                                              {"Song of Songs", 0, 4},
                                                              {"Trailing ", 3, 9},
                                                              {"Trailing", -1},
                                                              {"Gen", -1},
                                                              {"Genesis1", -1},
                                                              {"", -1}}) {
    std::optional<book_match> found = find_book_named(table, c.name);
    if (c.row < 0) {
      EXPECT_FALSE(found) << c.name;
      continue;
    }
    ASSERT_TRUE(found) << c.name;
    EXPECT_EQ(found->row, c.row) << c.name;
    EXPECT_EQ(found->name_length, c.length) << c.name;
  }
}

}  // namespace
}  // namespace zelbrim
