// Verse-per-line sources and tables: the forms of a line, book names, order and errors. What
// the reading finds comes first, then what the text will hold.
#include <gtest/gtest.h>

#include <string>

#include "import/book_names.h"
#include "import_support.h"

namespace zelbrim::testing {
namespace {

using import::source_format;

// One source and what its import must give. An empty text goes with an error among the findings,
// since import_source writes the outputs only when no error was counted. Findings left out of a
// case means that none may be told.
struct table_case {
  const char* name;
  source_format format;
  const char* source;
  const char* text;
  const char* findings = "";
};
// googletest finds this overload by argument lookup and prints the name of the case where it would
// otherwise dump the bytes of the struct.
void PrintTo(const table_case& c, std::ostream* os) { *os << c.name; }

class Tables : public ::testing::TestWithParam<table_case> {};

TEST_P(Tables, ImportAsTheUsfmWould) {
  imported result = import_source(GetParam().source, {}, GetParam().format);
  EXPECT_EQ(result.text, GetParam().text);
  EXPECT_EQ(result.findings, GetParam().findings);
}

INSTANTIATE_TEST_SUITE_P(
    , Tables,
    ::testing::Values(
        table_case{"book_chapter_verse_lines", source_format::vpl,
                   "GEN 1:1 In  the beginning\n\nGenesis 1:2\tAnd the earth\n1 Corinthians 1:1 Paul\nI Cor 1:2 To\n",
                   "Genesis 1\n1 In the beginning\n2 And the earth\n\n1 Corinthians 1\n1 Paul\n2 To\n\n"},
        table_case{"book_headings_with_bracketed_lines", source_format::vpl,
                   "### Song of Solomon\n[1:1] The song\n[1:2]  \nnot a verse\n### III John\n[1:1] The elder\n",
                   "Song of Songs 1\n1 The song\n2\n\n3 John 1\n1 The elder\n\n", "4 skipped-line\n3 empty-verse\n"},
        table_case{"unknown_book_in_a_verse_line_is_a_line_skipped", source_format::vpl,
                   "Gensis 1:1 a\nas in John 3:16 we read\nGEN 1:1 c\n", "Genesis 1\n1 c\n\n",
                   "1 skipped-line\n2 skipped-line\n"},
        table_case{"unknown_heading_book_once_at_the_first_line_under_it", source_format::vpl,
                   "### Gensis\n\n[1:1] a\n[1:2] b\n### Exodus\n[1:1] c\n", "", "3 source-book\n"},
        table_case{"rows_before_the_header_are_each_skipped", source_format::tsv,
                   "x\ty\nz\nBook\tChapter\tVerse\tText\nGEN\t1\t1\ta\n", "Genesis 1\n1 a\n\n",
                   "1 skipped-line\n2 skipped-line\n"},
        table_case{"verses_sorted_but_not_repeated", source_format::vpl, "GEN 1:2 b\nGEN 1:1 a\nGEN 1:3 c\n",
                   "Genesis 1\n1 a\n2 b\n3 c\n\n", "2 verse-sorted\n"},
        table_case{"verses_sorted_told_at_the_first_line_out_of_order", source_format::vpl,
                   "GEN 1:3 c\nGEN 1:1 a\nGEN 1:2 b\n", "Genesis 1\n1 a\n2 b\n3 c\n\n", "2 verse-sorted\n"},
        table_case{"repeated_verse_is_an_error", source_format::vpl, "GEN 1:1 a\nGEN 1:1 b\n", "", "2 source-number\n"},
        table_case{"book_whose_lines_come_back_is_given_again", source_format::vpl,
                   "GEN 1:1 a\nEXO 1:1 b\nGenesis 2:1 c\n", "", "3 source-book\n"},
        table_case{"chapter_going_back_is_an_error_at_its_first_line", source_format::vpl,
                   "GEN 1:1 a\nGEN 2:1 b\nGEN 1:2 c\nGEN 1:3 d\n", "", "3 source-number\n"},
        table_case{"chapter_told_at_its_first_line_not_its_first_verse", source_format::tsv,
                   "book\tchapter\tverse\ttext\nJHN\t3\t2\tb\nJHN\t3\t1\ta\n", "John 3\n1 a\n2 b\n\n",
                   "2 chapter-order\n3 verse-sorted\n"},
        table_case{"csv_with_quotes_and_any_column_order", source_format::csv,
                   "Text,Verse,Chapter,Book\n\"In the beginning, God\",1,1,Gen\n\"He said \"\"Light\"\"\nand it was\",2,1,Gen\n",
                   "Genesis 1\n1 In the beginning, God\n2 He said \"Light\" and it was\n\n"},
        table_case{"tsv", source_format::tsv, "book\tchapter\tverse\ttext\nJHN\t3\t16\tFor God\nJHN\tx\t17\tFor\n",
                   "John 3\n16 For God\n\n", "3 skipped-line\n2 chapter-order\n2 verse-gap\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Formats, ToldFromTheContent) {
  // Blank lines at the top must not hide the marker that decides the format.
  EXPECT_EQ(import::detect_format("\n\n\\id GEN\n"), source_format::usfm);
  EXPECT_EQ(import::detect_format("Book,Chapter,Verse,Text\n"), source_format::csv);
  // The columns of a header count in any order and letter case; the tab between them tells tsv
  // from csv.
  EXPECT_EQ(import::detect_format("verse\tTEXT\tbook\tchapter\n"), source_format::tsv);
  EXPECT_EQ(import::detect_format("GEN 1:1 a\n"), source_format::vpl);
  EXPECT_EQ(import::detect_format("\\usfm 3.0\n\\id GEN\n"), source_format::usfm);
}

// The result is an index from 0 or nothing, so a caller must ask whether there is one and not test
// the number: Genesis is found at 0, while Gensis is not found.
TEST(Formats, BookNamesInEveryForm) {
  for (const char* name : {"GEN", "gen", "Gen", "Genesis", "GENESIS"}) EXPECT_EQ(import::find_book_by_name(name), 0) << name;
  for (const char* name : {"1Cor", "1 Corinthians", "I Corinthians", "1CO"}) EXPECT_EQ(import::find_book_by_name(name), 45) << name;
  // Phlm is no beginning of Philemon, so a match by leading letters alone would miss it.
  for (const char* name : {"Phlm", "Philemon"}) EXPECT_EQ(import::find_book_by_name(name), 56) << name;
  EXPECT_EQ(import::find_book_by_name("Revelation of John"), 65);
  // A Roman numeral before a name is read as the number of the book, but IV with no name after it
  // finds nothing.
  EXPECT_EQ(import::find_book_by_name("III John"), 63);
  EXPECT_FALSE(import::find_book_by_name("Gensis"));
  EXPECT_FALSE(import::find_book_by_name("IV"));
}

}  // namespace
}  // namespace zelbrim::testing
