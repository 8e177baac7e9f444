// The books file the importer writes: numbers, the name each book gets and its short name.
#include <gtest/gtest.h>

#include <string>

#include "import_support.h"

namespace zelbrim::testing {
namespace {

struct name_case {
  const char* name;
  import::name_source source;
  const char* header;  // the lines after "\id JHN\n"
  const char* books_line;
  // Cases that leave this out require that nothing is reported: a source that is merely absent is
  // passed over silently, while one that is present but cannot be used gives a finding.
  const char* findings = "";
};
void PrintTo(const name_case& c, std::ostream* os) { *os << c.name; }

class BookNames : public ::testing::TestWithParam<name_case> {};

TEST_P(BookNames, FallToTheNextSourceThatStands) {
  import::import_settings settings;
  settings.name = GetParam().source;
  imported result = import_source(std::string("\\id JHN\n") + GetParam().header + "\\c 1\n\\v 1 a\n", settings);
  EXPECT_EQ(result.books_file, GetParam().books_line);
  EXPECT_EQ(result.findings, GetParam().findings);
  // Cuts the name out of "43 John\tJhn\tJHN\n": it starts at 3, and the tab at 7 gives the length
  // 7 - 3 = 4. The 3 fits a two-digit number and a space, so a case with a book numbered otherwise
  // would need another offset.
  EXPECT_NE(result.text.find(std::string_view(GetParam().books_line).substr(3, result.books_file.find('\t') - 3)), std::string::npos)
      << "the heading names the book as the books file does";
}

using enum import::name_source;

// After the chosen source, toc2 is tried before toc1, and the English name comes last. Runs of
// spaces shrink to one. Without a \toc3 line the short name is made from the code, JHN giving Jhn.
// The name of fifty accented letters takes 100 bytes in UTF-8 but 50 in ISO-8859-1, and it stands
// without a finding.
INSTANTIATE_TEST_SUITE_P(
    , BookNames,
    ::testing::Values(
        name_case{"h_first", h, "\\h  John  the  Gospel \n\\toc1 The Gospel of John\n\\toc2 Jn\n\\toc3 Jhn\n",
                  "43 John the Gospel\tJhn\tJHN\n"},
        name_case{"first_of_repeated_lines", h, "\\h John\n\\h Ioannes\n", "43 John\tJhn\tJHN\n"},
        name_case{"toc2_after_h", h, "\\toc1 The Gospel of John\n\\toc2 Jn\n", "43 Jn\tJhn\tJHN\n"},
        name_case{"chosen_source", toc1, "\\h John\n\\toc1 The Gospel of John\n", "43 The Gospel of John\tJhn\tJHN\n"},
        name_case{"english_name_at_last", h, "", "43 John\tJhn\tJHN\n"},
        name_case{"quote_cannot_stand", h, "\\h \"John\"\n\\toc2 Jn\n", "43 Jn\tJhn\tJHN\n", "2 book-name\n"},
        name_case{"quote_of_a_fixed_form_cannot_stand", h, "\\h John\xE2\x80\x9D\n", "43 John\tJhn\tJHN\n", "2 book-name\n"},
        name_case{"tab_cannot_stand", h, "\\h Jo\thn\n", "43 John\tJhn\tJHN\n", "2 book-name\n"},
        name_case{"too_long_by_decoded_bytes", h,
                  "\\h \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                  "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                  "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                  "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                  "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\n",
                  "43 \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                  "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                  "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                  "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                  "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\tJhn\tJHN\n"},
        name_case{"greek_name_cannot_stand", h, "\\h \xCE\x99\xCF\x89\xCE\xAC\xCE\xBD\xCE\xBD\xCE\xB7\xCF\x82\n",
                  "43 John\tJhn\tJHN\n", "2 book-name\n"},
        name_case{"long_short_name_falls_to_the_code", h, "\\toc3 The Gospel according to John\n",
                  "43 John\tJhn\tJHN\n", "2 book-name\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BookNameLookup, AHeadingOfALaterBookMustNotFindAnEarlierOne) {
  // "Psalm" followed by a space begins "Psalm 151 1": the later book falls to its code.
  imported result = import_source("\\id PSA\n\\h Psalm\n\\c 1\n\\v 1 a\n\\id PS2\n\\h Psalm 151\n\\c 1\n\\v 1 b\n");
  EXPECT_EQ(result.books_file, "19 Psalm\tPsa\tPSA\n84 PS2\tPs2\tPS2\n");
  EXPECT_EQ(result.findings, "6 book-name\n");
}

TEST(BookNumbers, CanonOrSourceOrder) {
  const char* source = "\\id MAT\n\\c 1\n\\v 1 a\n\\id GEN\n\\c 1\n\\v 1 b\n";
  // The source has Matthew first, but with the default numbering the books file is sorted by the
  // canon's numbers, 1 and 40.
  EXPECT_EQ(import_source(source).books_file, "1 Genesis\tGen\tGEN\n40 Matthew\tMat\tMAT\n");
  import::import_settings order;
  order.numbers = import::book_numbering::order;
  imported result = import_source(source, order);
  EXPECT_EQ(result.books_file, "1 Matthew\tMat\tMAT\n2 Genesis\tGen\tGEN\n");
  // With the order setting, both the numbers and the text follow the source. A blank line ends
  // each chapter, the last one included.
  EXPECT_EQ(result.text, "Matthew 1\n1 a\n\nGenesis 1\n1 b\n\n");
}

}  // namespace
}  // namespace zelbrim::testing

namespace zelbrim::testing {
namespace {

// Past its memory limit the spool goes on in a file, and reads and writes may alternate.
TEST(Spool, PastItsMemoryLimitGoesOnInAFile) {
  import::spool spooled(8);
  std::string buffer;
  ASSERT_TRUE(spooled.append("abc"));
  ASSERT_TRUE(spooled.append("def"));
  // Six of the eight bytes are used, so this reads from memory, across the border between the two
  // appends.
  EXPECT_EQ(spooled.bytes_at(1, 4, buffer), "bcde");
  // 6 + 6 = 12 bytes exceed the limit of 8. The next read starts before the change and ends after
  // it, so offsets must go on counting from the first byte appended.
  ASSERT_TRUE(spooled.append("ghijkl"));
  EXPECT_EQ(spooled.bytes_at(3, 6, buffer), "defghi");
  // An append straight after a read has to go to the end, not to where the read stopped. The total
  // is now 14 bytes.
  ASSERT_TRUE(spooled.append("mn"));
  EXPECT_EQ(spooled.bytes_at(10, 4, buffer), "klmn");
  // 12 + 3 = 15 is one more than the 14 bytes there are. The read fails as a whole and does not
  // return the two bytes that exist.
  EXPECT_FALSE(spooled.bytes_at(12, 3, buffer));
}

}  // namespace
}  // namespace zelbrim::testing
