// zelbrim-check's comparison of chapter sizes with the built-in schemes and a reference text.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "book_rows.h"
#include "books/book_codes.h"
#include "check/versification.h"
#include "check_contract.h"
#include "memory_run.h"  // the in-memory streams

namespace zelbrim::testing {
namespace {

// A heading and `verses` verse lines, then a blank line.
std::string chapter(const std::string& book, int number, int verses) {
  // A chapter takes verses + 2 lines: the heading, the verses and the blank. The line numbers in
  // the expected diagnostics rest on this, so a change to the layout here moves them all.
  std::string text = book + " " + std::to_string(number) + "\n";
  for (int verse = 1; verse <= verses; ++verse) text += std::to_string(verse) + " a\n";
  return text + "\n";
}

// Looks a books-file row up the way its two fields are read: `third` goes through third_field()
// first, then both go to row_book_code(). The result is an index into book_code_table(), so
// no_book_code has to be sorted out before the cast; it becomes "", which the tables below use for
// "no code".
std::string code_of(std::string_view third, std::string_view shortcut) {
  int code = row_book_code(third_field(third), shortcut);
  return code == no_book_code ? "" : std::string(book_code_table()[static_cast<std::size_t>(code)].code);
}

// Each row pairs a third field with a short name. A valid third field wins over the short name,
// and anything else in it falls through to the short name instead of leaving the book without a
// code.
TEST(BookCodes, ThirdFieldFirstThenShortNameInAnyCase) {
  struct row {
    const char* third;  // the line after the short name's TAB
    const char* shortcut;
    const char* code;
  };
  // Only a full code counts: "Joh" is none because John is JHN, and "GENE" and "GE" are a letter
  // too long and too short. The " sir \tanything else" row shows that blanks around the field, its
  // case and whatever follows the next TAB are ignored, and that it beats "Ecclus".
  for (const row& r : std::vector<row>{{"\n", "Gen", "GEN"},
                                       {"", "1sa", "1SA"},
                                       {"\n", "Jhn", "JHN"},
                                       {"TOB\n", "Tb", "TOB"},
                                       {" sir \tanything else\n", "Ecclus", "SIR"},
                                       {"Genesis\n", "Exo", "EXO"},  // not a code: the short name is
                                       {"\n", "Joh", ""},
                                       {"\n", "GENE", ""},
                                       {"\n", "", ""},
                                       {"GE\n", "Ge", ""},
                                       {"GLO\n", "Gen", "GEN"}})  // a peripheral book has no chapters
    EXPECT_EQ(code_of(r.third, r.shortcut), r.code) << r.third << " / " << r.shortcut;
}

// Pins the list of schemes and its order, then checks kjv by its totals, so a chapter dropped from
// or mistyped in its table would show as a wrong sum.
TEST(Schemes, KjvIsTheKingJamesText) {
  std::vector<std::string> names;
  for (const check::versification_scheme& scheme : check::versification_schemes()) names.emplace_back(scheme.name);
  EXPECT_EQ(names, (std::vector<std::string>{"org", "eng", "kjv", "lxx", "vul", "rsc", "rso"}));
  const check::versification_scheme* kjv = check::find_scheme("kjv");
  ASSERT_NE(kjv, nullptr);
  // The chapters are summed from the books and the verses from the flat sizes array. The sums are
  // size_t because one size is only a uint8_t, far too small for 31102.
  std::size_t chapters = 0, verses = 0;
  for (const check::scheme_book& book : kjv->books) chapters += book.chapters;
  for (std::uint8_t size : kjv->sizes) verses += size;
  EXPECT_EQ(kjv->books.size(), 66u);
  EXPECT_EQ(chapters, 1189u);
  EXPECT_EQ(verses, 31102u);
}

const std::string coded_books =
    "1 Genesis\tGn\tGEN\n"  // the third field gives the code
    "2 Exodus\tExo\t\n"     // the short name is one
    "3 Psalms\tPs\t\n";     // neither

// Runs the whole checker on a text with one case of each kind: a size that differs, a chapter the
// scheme lacks, a repeated chapter, missing chapters and a book without a code.
TEST(Versification, SizesAgainstAScheme) {
  std::string text = chapter("Genesis", 1, 31) + chapter("Genesis", 2, 24) + chapter("Genesis", 51, 1) +
                     chapter("Genesis", 1, 5) + chapter("Exodus", 40, 38) + chapter("Psalms", 1, 2);
  checker_result result = run_checker(coded_books, text, false, {"--versification", "eng"});
  // The order is part of what is tested: the book table first, then the chapter order, then the
  // sizes in text order, and last the missing chapters, which have no line in the text and so
  // point to the book's row. The second Genesis 1, with 5 verses, gets a chapter-order warning but
  // no size warning.
  EXPECT_EQ(result.diagnostics,
            "books.txt:3: warning: no book code for \"Psalms\": the short name \"Ps\" is none, and no third field "
            "gives one (codes are GEN, EXO, ... 1SA, ... TOB, as USFM has them); the comparison leaves the book out "
            "[book-code]\n"
            "<stdin>:60: warning: chapter 51 of \"Genesis\" follows chapter 2: zelbrim writes the chapters as they "
            "stand [chapter-order]\n"
            "<stdin>:63: warning: chapter 1 of \"Genesis\" follows chapter 51: zelbrim writes the chapters as they "
            "stand [chapter-order]\n"
            "<stdin>:70: warning: the book \"Exodus\" starts with chapter 40, not 1 [chapter-order]\n"
            "<stdin>:34: warning: Genesis 2: 24 verses, eng has 25 [versification]\n"
            "<stdin>:60: warning: Genesis 51: 1 verse, a chapter eng does not have [versification]\n"
            "books.txt:1: warning: Genesis 3-50: 48 chapters of eng that the text does not have [versification]\n"
            "books.txt:2: warning: Exodus 1-39: 39 chapters of eng that the text does not have [versification]\n");
  // Warnings alone leave the exit status at 0.
  EXPECT_EQ(result.status, 0);
}

// A single missing chapter is reported with the scheme's verse count, unlike a run of them, which
// gives only the number of chapters.
TEST(Versification, OneMissingChapterAndABookTheSchemeLacks) {
  std::string books = "1 Genesis\tGen\t\n2 Tobit\tTob\t\n";
  const check::versification_scheme& kjv = *check::find_scheme("kjv");
  std::string text = chapter("Tobit", 1, 22);
  // Genesis is the first book of kjv, so its chapter c is at sizes[c - 1] with no offset. Leaving
  // out chapter 2 makes 3 follow 1, which is where the chapter-order warning comes from.
  for (int c = 1; c <= 50; ++c)
    if (c != 2) text += chapter("Genesis", c, kjv.sizes[static_cast<std::size_t>(c - 1)]);
  checker_result result = run_checker(books, text, false, {"-q", "--versification", "kjv"});
  std::string diagnostics = result.diagnostics;
  EXPECT_NE(diagnostics.find("<stdin>:1: warning: Tobit 1: 22 verses, a chapter kjv does not have [versification]\n"),
            std::string::npos)
      << diagnostics;
  EXPECT_NE(diagnostics.find("books.txt:1: warning: Genesis 2: 25 verses in kjv, a chapter the text does not have "
                             "[versification]\n"),
            std::string::npos)
      << diagnostics;
  // Besides the chapter-order warning, nothing: the text has no Exodus, and nothing is said of
  // a book it lacks.
  EXPECT_EQ(std::count(diagnostics.begin(), diagnostics.end(), '\n'), 3) << diagnostics;
}

TEST(Versification, AutoNamesTheClosestScheme) {
  // The Psalms as the Russian Orthodox Bible counts their verses; lxx and rsc tie after it and
  // keep their order.
  const check::versification_scheme& rso = *check::find_scheme("rso");
  // The index is a position in the scheme's own list of books, so the assertion on the code stops
  // the test if the list is ever rearranged, before another book's sizes are used.
  const check::scheme_book& psalms = rso.books[18];
  ASSERT_EQ(book_code_table()[psalms.code].code, "PSA");
  std::string text;
  for (int c = 1; c <= psalms.chapters; ++c)
    text += chapter("Psalms", c, rso.sizes[psalms.first + static_cast<std::size_t>(c - 1)]);
  checker_result result = run_checker("19 Psalms\tPsa\t\n", text, false, {"--versification", "auto"});
  EXPECT_EQ(result.diagnostics, "");
  // The search text stops after "rsc 2, " so that the counts of the remaining schemes are not
  // pinned.
  EXPECT_NE(result.summary.find("0 errors, 0 warnings; closest versification: rso, 0 chapters differ (lxx 2, rsc 2, "),
            std::string::npos)
      << result.summary;
  checker_result eng = run_checker("19 Psalms\tPsa\t\n", text, false, {"-q", "--versification", "eng"});
  EXPECT_NE(eng.diagnostics.find("<stdin>:"), std::string::npos);
  // "Jn3" is no code, so there is nothing to compare. The summary then says that no scheme is
  // closest and names org, the first in the list, with 0 of 1 book compared.
  checker_result uncoded = run_checker("1 3 John\tJn3\t\n", "3 John 1\n1 a\n", false, {"--versification", "auto"});
  EXPECT_NE(uncoded.summary.find("; no versification is closest: no chapter is of a book with a code; 0 of 1 book compared with org\n"),
            std::string::npos)
      << uncoded.summary;
}

// Books are paired by code only if each row on both sides has one; otherwise the whole comparison
// goes by book number.
TEST(Versification, AgainstMatchesBooksByCodeWhenAllHaveOne) {
  std::string text = chapter("Genesis", 1, 2) + chapter("Exodus", 1, 3);
  // The reference numbers its books otherwise, as a Bible with other books between them might.
  std::map<std::string, std::string> files = {{"coded.txt", "10 Gen\tGen\t\n20 Exo\tExo\t\n"},
                                              {"uncoded.txt", "10 Gen\tGen\t\n20 Exo\tExodus\t\n"},
                                              {"ref.txt", "Gen 1\n1 a\n2 b\n\nExo 1\n1 a\n2 b\n3 c\n"}};
  std::string books = "1 Genesis\tGen\t\n2 Exodus\tExo\t\n";
  // The numbers 1 and 2 stand against 10 and 20, so the empty diagnostics show that GEN and EXO
  // did the pairing.
  checker_result coded = run_checker(books, text, false, {"--against", "coded.txt", "ref.txt"}, files);
  EXPECT_EQ(coded.diagnostics, "");
  // "Exodus" as a short name is no code, and that one row turns Genesis to numbers as well. No
  // number of one side is on the other, so each chapter is reported twice, first from the text and
  // then from the reference.
  checker_result by_number = run_checker(books, text, false, {"--against", "uncoded.txt", "ref.txt"}, files);
  EXPECT_EQ(by_number.diagnostics,
            "<stdin>:1: warning: Genesis 1: 2 verses, a chapter the reference does not have [versification]\n"
            "<stdin>:5: warning: Exodus 1: 3 verses, a chapter the reference does not have [versification]\n"
            "ref.txt:1: warning: Gen 1: 2 verses in the reference, a chapter the text does not have [versification]\n"
            "ref.txt:5: warning: Exo 1: 3 verses in the reference, a chapter the text does not have [versification]\n");
}

// Writes each record as "FILE:LINE name=value ...".
class values_formatter final : public diagnostics::diagnostic_formatter {
 public:
  // Prints the raw values in place of the message, so a test can check the names, numbers and
  // order a record carries without depending on its wording.
  void format(const diagnostics::finding& found, std::string& out) const override {
    const diagnostics::diagnostic& record = found.record;
    out.append(record.file).append(":").append(std::to_string(record.line));
    for (const diagnostics::diagnostic_value& value : record.values)
      out.append(" ").append(value.name).append("=").append(value.is_number ? std::to_string(value.number) : value.text);
    out.append("\n");
  }
};

// Calls the comparison directly on a hand-built chapter list, without the checker's readers.
TEST(Versification, RecordsCarryTheBookTheChapterAndBothSizes) {
  book_table table;
  std::string_view line = "1 Genesis\tGen\t\n";
  ASSERT_EQ(read_book_line(line, table.rows[0]), book_line_status::ok);
  // read_book_line() is handed just the row, so the count has to be set here.
  table.book_count = 1;
  // Each chapter is the row's index, the chapter number, its verses and its line in the text.
  // Chapter 3 has the 24 verses eng gives it and yields no record; 1 is a verse short and 51 is
  // not in eng.
  check::chapter_list text{"text.txt", &table, {}, {{0, 1, 30, 5}, {0, 3, 24, 20}, {0, 51, 1, 40}}};
  text.rows[0].line = 7;
  text.rows[0].code = find_book_code("GEN");
  const check::versification_scheme& eng = *check::find_scheme("eng");
  memory_sink sink;
  values_formatter format;
  diagnostics::collector out(sink, format);
  check::report_scheme_differences(text, "books.txt", eng, check::differ_from_scheme(text, eng), out);
  out.finish();
  // A size of 0 marks the side that lacks the chapter. Chapter 2 alone carries scheme_verses=25,
  // while the run 4 to 50 carries last_chapter and no scheme_verses.
  EXPECT_EQ(sink.contents(),
            "text.txt:5 book=Genesis chapter=1 verses=30 scheme=eng scheme_verses=31\n"
            "text.txt:40 book=Genesis chapter=51 verses=1 scheme=eng scheme_verses=0\n"
            "books.txt:7 book=Genesis chapter=2 verses=0 scheme=eng scheme_verses=25\n"
            "books.txt:7 book=Genesis chapter=4 last_chapter=50 verses=0 scheme=eng\n");
}

// A book without a code is matched to a kjv book by its chapter sizes. Sizes 15 and 23 fit Haggai
// in both chapters, while 15 and 99 fit in one of two, which is too few. A single chapter of 25
// verses fits both Philemon and Jude, so the row's number decides, 57 or 65; the number 3 decides
// nothing, unless another row already holds JUD and leaves PHM alone.
TEST(Versification, BookWithoutCodeKnownByItsChaptersWhenOneBookClearlyMatches) {
  struct row {
    const char* name;
    const char* books;  // an uncoded row, and maybe a coded one after it
    std::vector<std::uint64_t> sizes;  // the uncoded row's chapters 1, 2, ...
    const char* code;  // what kjv's shapes give it, "" for none
  };
  for (const row& r : std::vector<row>{
           {"both chapters match", "9 Uno\tUn\t\n", {15, 23}, "HAG"},
           {"half is not enough", "9 Uno\tUn\t\n", {15, 99}, ""},
           {"a tie goes to the book's number", "57 Uno\tUn\t\n", {25}, "PHM"},
           {"the other of the tie", "65 Uno\tUn\t\n", {25}, "JUD"},
           {"a tie without the number is none", "3 Uno\tUn\t\n", {25}, ""},
           {"a code a row has is not taken", "3 Uno\tUn\t\n66 Judas\tJud\t\n", {25}, "PHM"},
       }) {
    book_table table;
    std::string_view lines = r.books;
    for (int i = 0; !lines.empty(); ++i, ++table.book_count) {
      // Each row must end in a newline. Without one, find() returns npos, npos + 1 wraps to 0, and
      // the line comes out empty with nothing taken off `lines`.
      std::string_view line = lines.substr(0, lines.find('\n') + 1);
      lines.remove_prefix(line.size());
      ASSERT_EQ(read_book_line(line, table.rows[i]), book_line_status::ok) << r.name;
    }
    check::chapter_list text{"text.txt", &table, {}, {}};
    // Only the second row is given its code. Row 0 stays without one, since its code is what
    // book_shapes() has to find.
    if (table.book_count > 1) text.rows[1].code = find_book_code(table.rows[1].shortcut_view());
    for (std::size_t i = 0; i < r.sizes.size(); ++i)
      text.chapters.push_back({0, static_cast<std::int32_t>(i + 1), r.sizes[i], 1 + i});
    // The result is indexed by row, so [0] is the uncoded book; it is copied out before the
    // temporary list goes away.
    check::book_shape shape = check::book_shapes(text, *check::find_scheme("kjv"))[0];
    std::string got =
        shape.code == no_book_code ? "" : std::string(book_code_table()[static_cast<std::size_t>(shape.code)].code);
    EXPECT_EQ(got, r.code) << r.name;
  }
}

}  // namespace
}  // namespace zelbrim::testing
