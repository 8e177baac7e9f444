/*
 * Checks how one trimmed line of text is taken apart: as a verse with its number and text, as a
 * heading with a book and a chapter, and by the trimming itself. Verse cases go through one
 * parameterised test, which compares the parts only after both sides agree that there is a verse.
 * Heading cases run against a small book table filled in first, because the order of its rows
 * decides which book a line matches.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "book_rows.h"
#include "text/line_recognition.h"

namespace zelbrim {
namespace {

using testing::read_book_line;

struct verse_case {
  const char* name;
  std::string line;  // as trimmed
  bool rtl_mode;
  bool is_verse;
  // Cases that are no verse leave out number and text, and the test never compares them.
  std::int32_t number = 0;
  std::string text = "";
};
void PrintTo(const verse_case& c, std::ostream* os) { *os << c.name; }


class VerseLine : public ::testing::TestWithParam<verse_case> {};

TEST_P(VerseLine, NumberAndText) {
  const verse_case& c = GetParam();
  // The case is const, so the line gets a buffer of its own, which lives until the text found in
  // it has been compared.
  std::string line = c.line;
  std::optional<verse_line> verse = recognise_verse_line(line, c.rtl_mode);
  // A wrong verdict ends the test here, so the lines below read a verse only where one was both
  // expected and found.
  ASSERT_EQ(verse.has_value(), c.is_verse);
  if (!verse) return;
  EXPECT_EQ(verse->number, c.number);
  EXPECT_EQ(std::string(verse->text.data(), verse->text.size()), c.text);
}

// Numbers wrap at 32 bits: 4294967298 is 2^32 + 2 and gives 2, and 2147483648 gives the lowest
// int32, written as a subtraction because its magnitude does not fit an int. In rtl mode the
// digits at the end count and the spaces before them go, so "3 Words 12" is verse 12 with text "3
// Words".
INSTANTIATE_TEST_SUITE_P(
    Cases, VerseLine,
    ::testing::Values(
        verse_case{"number_first", "1 First words.", false, true, 1, "First words."},
        verse_case{"leading_spaces", "  12   Words", false, true, 12, "Words"},
        verse_case{"glued", "1In", false, true, 1, "In"},
        verse_case{"number_only", "7", false, true, 7, ""},
        verse_case{"leading_zeros", "007 x", false, true, 7, "x"},
        verse_case{"tab_after_number", "3\tTab first", false, true, 3, "Tab first"},
        verse_case{"wraps", "4294967298 x", false, true, 2, "x"},
        verse_case{"wraps_negative", "2147483648 x", false, true, -2147483647 - 1, "x"},
        verse_case{"title", "Title line", false, false},
        verse_case{"number_last", "Words 5", false, false},
        verse_case{"sign", "-4 Words", false, false},
        verse_case{"high_byte", "\xb9 x", false, false},
        verse_case{"rtl_number_last", "Words 5", true, true, 5, "Words"},
        verse_case{"rtl_glued", "Words5", true, true, 5, "Words"},
        verse_case{"rtl_spaces_before_number", "  Words  \t 12", true, true, 12, "Words"},
        verse_case{"rtl_number_only", "42", true, true, 42, ""},
        verse_case{"rtl_digits_at_both_ends", "3 Words 12", true, true, 12, "3 Words"},
        verse_case{"rtl_sign_stays_in_text", "a -7", true, true, 7, "a -"},
        verse_case{"rtl_number_first", "12 Words", true, false},
        verse_case{"rtl_high_byte_last", "Words \xb9", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Heading, BookNameSpacesAndNumber) {
  book_table books;
  ASSERT_EQ(read_book_line("1 Song\tSng\t", books.rows[0]), book_line_status::ok);
  ASSERT_EQ(read_book_line("2 Song of Songs\tSos\t", books.rows[1]), book_line_status::ok);
  ASSERT_EQ(read_book_line("3 Genesis\tGen\t", books.rows[2]), book_line_status::ok);
  // Each read_book_line call above fills only the row it is handed, so the count is set here.
  books.book_count = 3;
  struct heading_case {
    std::string line;  // as trimmed
    heading_status status;
    int row = 0;
    std::int32_t chapter = 0;
    std::string digits = "";
  };
  // The chapter wraps while the digits stay as written: 4294967297 is 2^32 + 1, so the chapter is
  // 1. A space must follow the name, letter case does not matter, and the abbreviation "Gen" does
  // not stand for the book.
  for (const heading_case& c : std::initializer_list<heading_case>{
           {"Genesis 1", heading_status::heading, 2, 1, "1"},
           {"genesis \t 012 and more", heading_status::heading, 2, 12, "012"},
           {"Genesis 4294967297", heading_status::heading, 2, 1, "4294967297"},
           {"Genesis Chapter 1", heading_status::no_number, 2},
           {"Genesis -1", heading_status::no_number, 2},
           // The first row whose name begins the line decides, even when a later one fits better.
           {"Song of Songs 2", heading_status::no_number, 0},
           {"Genesis1", heading_status::no_book},
           {"Gen 1", heading_status::no_book},
           {" Genesis 1", heading_status::no_book}}) {
    heading_line heading = recognise_heading(books, c.line);
    EXPECT_EQ(heading.status, c.status) << c.line;
    // Without a book there is no row to compare; with no_number the row is still checked, and the
    // chapter must be 0 and the digits empty.
    if (heading.status == heading_status::no_book) continue;
    EXPECT_EQ(heading.row, c.row) << c.line;
    EXPECT_EQ(heading.chapter, c.chapter) << c.line;
    EXPECT_EQ(heading.digits, c.digits) << c.line;
  }
}

// Leading spaces stay, and so does a final 0xA0, which is a no-break space in Latin-1 but not one
// of the space characters trimmed here.
TEST(TrimLine, OnlyTrailingSpaceCharacters) {
  for (auto [in, out] : std::initializer_list<std::pair<std::string, std::string>>{
           {"", ""}, {" \t\v\f\r ", ""}, {"  a b \t", "  a b"}, {"x\xa0", "x\xa0"}}) {
    std::string line = in;
    std::span<char> trimmed = trim_line(line);
    EXPECT_EQ(std::string(trimmed.data(), trimmed.size()), out);
  }
}

}  // namespace
}  // namespace zelbrim
