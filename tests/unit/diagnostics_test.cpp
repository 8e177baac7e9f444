// The kinds table against the documents that list the tags, and the records as a formatter
// receives them.
#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "books/book_table.h"
#include "check/book_check.h"
#include "check/text_check.h"
#include "diagnostics/collector.h"
#include "diagnostics/gnu_format.h"
#include "diagnostics/json_format.h"
#include "diagnostics/kinds.h"
#include "diagnostics/messages.h"
#include "diagnostics/sarif_format.h"
#include "memory_run.h"  // the in-memory streams

namespace zelbrim::testing {
namespace {

using diagnostics::diagnostic_kind;
using tag_list = std::map<std::string, std::string>;  // tag -> "error" or "warning"

// A file that can't be opened gives an empty string, the same as an empty file: inserting from the
// closed buffer puts in no characters. The callers therefore test the text for emptiness and stop
// or skip before they parse it. Binary mode keeps the bytes as they are on disk.
std::string read_whole(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The tags that the checker's documents list, or with `import_only` those listed in the
// importer's manual page alone.
tag_list table_tags(bool import_only = false) {
  tag_list tags;
  // The comparison splits the table into two halves that share no row: table_tags() gives the rows
  // with the flag clear and table_tags(true) those with it set. A test that needs the whole table
  // has to merge both results.
  for (const diagnostics::diagnostic_kind_info& row : diagnostics::diagnostic_kinds())
    if (row.import_only == import_only)
      tags[std::string(row.tag)] = row.level == diagnostics::severity::error ? "error" : "warning";
  return tags;
}

// The page lists each tag as ".TP" then ".B tag" under ERRORS or WARNINGS.
tag_list man_page_tags(const std::string& page) {
  // The line state is two values: the section last opened by ".SH " and whether the previous line
  // was ".TP". A tag is taken where both agree, so bold text elsewhere on the page is not mistaken
  // for one.
  tag_list tags;
  std::istringstream lines(page);
  std::string line, section;
  bool after_tp = false;
  while (std::getline(lines, line)) {
    if (line.starts_with(".SH ")) section = line.substr(4);
    // Sections other than these two give an empty level, which turns tag collection off until the
    // next heading. An option described with ".TP" and ".B" under another heading is passed over
    // this way.
    std::string level = section == "ERRORS" ? "error" : section == "WARNINGS" ? "warning" : "";
    if (after_tp && !level.empty() && line.starts_with(".B ")) {
      std::string tag;
      // The line is taken from after ".B ", and dropping the backslashes turns "verse\-gap" into
      // "verse-gap", the spelling that the table uses.
      for (char c : line.substr(3))
        if (c != '\\') tag += c;  // "\-" is a hyphen
      tags[tag] = level;
    }
    // Set last, so that in the next turn it describes the line before. With the assignment at the
    // top of the loop, the ".B" line itself would be tested against ".TP" and no tag would be
    // found.
    after_tp = line == ".TP";
  }
  return tags;
}

// The README's table under "| Tag | Severity | Finding |": "| `tag` | severity | finding |".
tag_list readme_tags(const std::string& readme) {
  tag_list tags;
  std::istringstream lines(readme);
  std::string line;
  // Reads up to and including the heading row. If the README has no such row, this uses up the
  // whole stream, the next loop reads nothing and the result is an empty map, which then differs
  // from the table.
  while (std::getline(lines, line) && line != "| Tag | Severity | Finding |") {
  }
  // The first line that doesn't start with a bar ends the table, so later tables in the README are
  // not read.
  while (std::getline(lines, line) && line.starts_with("|")) {
    // Passes over the rule of dashes under the heading, and other rows whose first cell is not in
    // backquotes.
    if (!line.starts_with("| `")) continue;
    // For "| `nul-byte` | warning | ..." the tag starts at 3 and tag_end is 11. The separator is
    // four characters long, so the severity starts at 15 and level_end is 22, which gives a tag of
    // 8 characters and a severity of 22 - 11 - 4 = 7.
    std::size_t tag_end = line.find("` | ", 3);
    std::size_t level_end = line.find(" |", tag_end + 4);
    if (level_end == std::string::npos) continue;
    tags[line.substr(3, tag_end - 3)] = line.substr(tag_end + 4, level_end - tag_end - 4);
  }
  return tags;
}

// The quoted string that starts at `at` in `text`, up to the next double quote.
std::string quoted_at(const std::string& text, std::size_t at) {
  // `at` is the first character inside the quotes, not the quote itself, so the difference is the
  // length of the string. With no closing quote the length exceeds what is left, and substr gives
  // the rest of the text.
  return text.substr(at, text.find('"', at) - at);
}

// The model's findings: (line, "severity", "tag") and report.warn(name, line, "tag").
tag_list model_tags(const std::string& model) {
  // The model is searched as plain text, not parsed: one pass for the severity and tag written
  // side by side, one for calls of warn. Both write to the same map, so a tag found several times
  // is one entry.
  tag_list tags;
  for (std::string level : {"error", "warning"}) {
    // For "error" this is the text "error", " with its quotes, ending in the quote that opens the
    // tag. The tag thus starts right behind the match, at `at + before.size()`.
    std::string before = "\"" + level + "\", \"";
    for (std::size_t at = model.find(before); at != std::string::npos; at = model.find(before, at + 1))
      tags[quoted_at(model, at + before.size())] = level;
  }
  const std::string warn = ".warn(";
  for (std::size_t at = model.find(warn); at != std::string::npos; at = model.find(warn, at + 1)) {
    // The tag is the last quoted string before the first closing parenthesis, so it is found from
    // the back: in report.warn(name, line, "nul-byte") the two backward searches give the quote
    // after the tag, then the one before it.
    std::size_t close = model.find(')', at);
    std::size_t quote_end = model.rfind('"', close);
    std::size_t quote_start = model.rfind('"', quote_end - 1);
    // The backward searches can run past the start of the call. Both quotes must lie behind `at`,
    // or a call that passes its tag in a variable would pick up an unrelated string from earlier
    // in the model.
    if (quote_end != std::string::npos && quote_end > at && quote_start > at)
      tags[model.substr(quote_start + 1, quote_end - quote_start - 1)] = "warning";
  }
  return tags;
}

// Lower-case words joined by single hyphens.
bool is_tag_form(std::string_view tag) {
  // Emptiness is tested first because front() and back() may not be called on an empty view. The
  // remaining conditions refuse a hyphen at either end and two in a row.
  if (tag.empty() || tag.front() == '-' || tag.back() == '-' || tag.find("--") != std::string_view::npos)
    return false;
  for (char c : tag)
    if (c != '-' && (c < 'a' || c > 'z')) return false;
  return true;
}

TEST(DiagnosticKinds, EachTagOnceAndFoundByItsName) {
  // Walks the table and looks up each row in both directions, from tag to kind and from kind to
  // row. A new kind is covered as soon as it has a row.
  for (const diagnostics::diagnostic_kind_info& row : diagnostics::diagnostic_kinds()) {
    std::string tag(row.tag);
    EXPECT_TRUE(is_tag_form(tag)) << tag;
    EXPECT_EQ(diagnostics::kind_of_tag(row.tag), row.kind) << tag;  // also: no earlier row has it
    // Compares addresses, not contents: info() must return this very row. If two rows had the same
    // kind, the lookup could return just one of them and the other would fail here.
    EXPECT_EQ(&diagnostics::info(row.kind), &row) << tag;
    EXPECT_FALSE(row.summary.empty()) << tag;
    EXPECT_EQ(row.summary.find('\n'), std::string_view::npos) << tag;
  }
  // "verse" is the beginning of "verse-gap" and "verse-order", so this fails if the lookup accepts
  // a prefix in place of a whole tag.
  EXPECT_FALSE(diagnostics::kind_of_tag("verse"));
}

// Pairs a document with the function that reads its tags. All the readers return the same map
// type, so one test body can compare them all with table_tags(); another document needs a reader
// and one more entry in the list below.
struct document_case {
  const char* name;
  const char* path;
  tag_list (*tags)(const std::string&);
};
// GoogleTest finds this by argument-dependent lookup and uses it when it prints a parameter.
// Without it, the parameter would appear as a dump of the struct's bytes.
void PrintTo(const document_case& c, std::ostream* os) { *os << c.name; }

class DocumentedTags : public ::testing::TestWithParam<document_case> {};

// Every tag of the table is listed with its severity, and no other.
TEST_P(DocumentedTags, AreTheTableTags) {
  std::string text = read_whole(GetParam().path);
  // Stops at a document that couldn't be read and names its path. Going on would compare an empty
  // map with the table and report each tag as undocumented.
  ASSERT_FALSE(text.empty()) << GetParam().path;
  EXPECT_EQ(GetParam().tags(text), table_tags()) << GetParam().path;
}

// The empty first argument leaves out the prefix, so a test is called
// DocumentedTags.AreTheTableTags/readme. The last argument builds that suffix from `name`, which
// must therefore be unique in the list and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(, DocumentedTags,
                         ::testing::Values(document_case{"man_page", ZELBRIM_TEST_CHECK_MAN_PAGE, man_page_tags},
                                           document_case{"readme", ZELBRIM_TEST_README, readme_tags},
                                           document_case{"model", ZELBRIM_TEST_CHECK_MODEL, model_tags}),
                         [](const auto& info) { return std::string(info.param.name); });

// The importer's page lists its own tags with their severities, and the checker's tags that it
// reports too; it names no tag that is not in the table.
TEST(ImportDocumentedTags, ManPageHasTheImportTags) {
  std::string text = read_whole(ZELBRIM_TEST_IMPORT_MAN_PAGE);
  // A missing importer page skips the test, where a missing checker document fails its own.
  if (text.empty()) GTEST_SKIP() << "no " << ZELBRIM_TEST_IMPORT_MAN_PAGE << " yet";
  // `all` starts with the checker's tags and gets the importer's in the loop below. It must be
  // complete before the second loop looks up the listed tags in it.
  tag_list listed = man_page_tags(text), all = table_tags(false);
  for (const auto& [tag, level] : table_tags(true)) {
    // The page must list the importer's own tags in full. Indexing a tag that the page lacks adds
    // it with an empty level, so it fails here and once more in the last loop.
    EXPECT_EQ(listed[tag], level) << tag;
    all[tag] = level;
  }
  // Checks the other direction: a listed tag that the table lacks gets an empty level from `all`
  // and fails, since man_page_tags stores no empty level. A checker's tag that the page leaves out
  // is no failure.
  for (const auto& [tag, level] : listed) EXPECT_EQ(all[tag], level) << tag;
}

// Writes "LINE tag name=value ... +NOTE_LINE ..." for each record, and marks its begin and end.
class recording_formatter final : public diagnostics::diagnostic_formatter {
 public:
  void begin(std::string& out) const override { out += "begin\n"; }
  // Appends to `out` and leaves what is already there. File, severity and message are left out, so
  // the expected strings depend on the order, the grouping and the values alone. A note is shown
  // by its line, as in "1 verse-gap +2 +3".
  void format(const diagnostics::finding& found, std::string& out) const override {
    const diagnostics::diagnostic& record = found.record;
    out += std::to_string(record.line) + " " + std::string(diagnostics::info(record.kind).tag);
    for (const diagnostics::diagnostic_value& value : record.values)
      out += " " + std::string(value.name) + "=" + (value.is_number ? std::to_string(value.number) : value.text);
    for (const diagnostics::diagnostic& note : found.notes) out += " +" + std::to_string(note.line);
    out += "\n";
  }
  void end(std::string& out) const override { out += "end\n"; }
};

// Leaves out the last member of the diagnostic, the one that note() sets to true to mark a note.
// The tests give `line` as the place in the expected order, so the output can be read as a
// sequence.
diagnostics::diagnostic record(std::uint64_t line, diagnostic_kind kind, std::string message = "m") {
  return {kind, "f", line, std::move(message), {}};
}

diagnostics::diagnostic note(std::uint64_t line, diagnostic_kind kind, std::initializer_list<diagnostics::diagnostic_value> values = {}) {
  return {kind, "f", line, "n", values, true};
}

// A note folds into the record before it when it is of the record's kind and names no value;
// a note of another kind, or one that counts findings not shown, is a record of its own.
TEST(Diagnostics, NotesFoldIntoTheRecordOfTheirKind) {
  memory_sink sink;
  recording_formatter format;
  diagnostics::collector out(sink, format, /*show_all=*/true);
  out.report(record(1, diagnostic_kind::verse_gap));
  out.report(note(2, diagnostic_kind::verse_gap));
  out.report(note(3, diagnostic_kind::verse_gap));
  out.report(note(4, diagnostic_kind::nul_byte));
  out.report(note(5, diagnostic_kind::nul_byte));
  out.report(note(6, diagnostic_kind::nul_byte, {{"hidden", 7}}));
  out.report(record(8, diagnostic_kind::verse_gap));
  // The hold lies between the records at 8 and 10, so the note at 10 must not join the verse-gap
  // at 8 even though the record at 9 is still to come. Once 9 is in its place, 10 stands alone and
  // takes in 11.
  auto chapter = out.hold();
  out.report(note(10, diagnostic_kind::verse_gap));  // comes after the held record, of another kind
  out.report_at(chapter, record(9, diagnostic_kind::empty_chapter));
  out.report(note(11, diagnostic_kind::verse_gap));
  out.finish();
  EXPECT_EQ(sink.contents(),
            "begin\n1 verse-gap +2 +3\n4 nul-byte +5\n6 nul-byte hidden=7\n8 verse-gap\n9 empty-chapter\n"
            "10 verse-gap +11\nend\n");
}

TEST(Diagnostics, LateRecordGoesToItsHoldBeforeTheLaterOnes) {
  memory_sink sink;
  recording_formatter format;
  diagnostics::collector out(sink, format);
  out.report(record(1, diagnostic_kind::skipped_line));
  // Marks the place behind record 1. Records 3 and 4 are reported while it is open, and record 2
  // still comes out ahead of them.
  auto chapter = out.hold();
  out.report(record(3, diagnostic_kind::ignored_line));
  out.report(record(4, diagnostic_kind::nul_byte));
  out.report_at(chapter, record(2, diagnostic_kind::empty_chapter));
  // The first report_at used up the hold. A second one with the same hold is not lost and is not
  // put back at the old place: it goes to the end, like an ordinary report.
  out.report_at(chapter, record(5, diagnostic_kind::empty_chapter));  // released: at the end
  auto dropped = out.hold();
  out.report(record(6, diagnostic_kind::ignored_line));
  // Giving up a hold without a record leaves no gap, and a report_at after the release again goes
  // to the end.
  out.release(dropped);
  out.report_at(dropped, record(7, diagnostic_kind::empty_chapter));
  out.finish();
  EXPECT_EQ(sink.contents(),
            "begin\n1 skipped-line\n2 empty-chapter\n3 ignored-line\n4 nul-byte\n5 empty-chapter\n"
            "6 ignored-line\n7 empty-chapter\nend\n");
  // The seven findings count whichever way they came in: by report, into a hold, or through a hold
  // that was already used or released.
  EXPECT_EQ(out.warnings(), 7u);
  EXPECT_EQ(out.errors(), 0u);
}

// Holds taken one inside another, and two at one place: each record goes to its own place, the
// one taken first before the other.
TEST(Diagnostics, NestedHoldsKeepReadingOrder) {
  memory_sink sink;
  recording_formatter format;
  diagnostics::collector out(sink, format);
  // The line numbers give the reading order, while the reports come as 4, 6, 3, 5, 2. `outer` and
  // `inner` mark the same place, so only the order in which they were taken puts 2 before 3.
  // Filling `inner` first must not change that.
  auto outer = out.hold();
  auto inner = out.hold();
  out.report(record(4, diagnostic_kind::nul_byte));
  auto last = out.hold();
  out.report(record(6, diagnostic_kind::nul_byte));
  out.report_at(inner, record(3, diagnostic_kind::ignored_line));
  out.report_at(last, record(5, diagnostic_kind::ignored_line));
  out.report_at(outer, record(2, diagnostic_kind::empty_chapter));
  out.finish();
  EXPECT_EQ(sink.contents(), "begin\n2 empty-chapter\n3 ignored-line\n4 nul-byte\n5 ignored-line\n6 nul-byte\nend\n");
}

TEST(Diagnostics, PastTheHoldBoundRecordsGoOutInReportOrder) {
  memory_sink sink;
  recording_formatter format;
  // All records are of one kind, so without show_all the cap per kind would keep most of them out
  // of the output.
  diagnostics::collector out(sink, format, /*show_all=*/true);
  auto chapter = out.hold();
  const std::string message(1000, 'x');
  std::uint64_t line = 2;
  // 2000 messages of 1000 characters make 2,000,000 characters waiting behind one open hold, more
  // than the collector keeps back. `line` is declared outside the loop because its final value,
  // 2002, bounds the expected lines below.
  for (; line < 2 + 2000; ++line) out.report(record(line, diagnostic_kind::ignored_line, message));
  // The place kept for this record has been given up by now, so it comes out last. Past the bound
  // the reading order is lost, but no finding is.
  out.report_at(chapter, record(1, diagnostic_kind::empty_chapter));
  out.finish();
  std::string expected = "begin\n";
  for (std::uint64_t l = 2; l < line; ++l) expected += std::to_string(l) + " ignored-line\n";
  expected += "1 empty-chapter\nend\n";
  EXPECT_EQ(sink.contents(), expected);
}

// Past 20 findings of a kind, one note at the first not shown counts the rest; every finding
// counts in the summary, and --all shows them all.
TEST(Diagnostics, CapPerKindWithANote) {
  for (bool all : {false, true}) {
    memory_sink sink;
    diagnostics::gnu_formatter format;
    diagnostics::collector out(sink, format, all);
    for (std::uint64_t line = 1; line <= 25; ++line) {
      out.report(record(line, diagnostic_kind::ignored_line));
      // A finding of another kind in the middle of the hidden ones. It shows that the cap applies
      // per kind, and it fixes where the note must stand.
      if (line == 22) out.report(record(line, diagnostic_kind::nul_byte));
    }
    out.finish();
    // 25 + 1 findings, the same with and without show_all: hidden findings count too.
    EXPECT_EQ(out.warnings(), 26u);
    const std::string& got = sink.contents();
    EXPECT_EQ(got.find("f:21: warning:") == std::string::npos, !all) << got;
    EXPECT_EQ(got.find("f:21: note: 5 more [ignored-line] not shown; --all shows them [ignored-line]\nf:22: warning: m [nul-byte]\n") !=
                  std::string::npos,
              !all)
        << got;
    // With show_all there are 26 lines. Otherwise there are 20 warnings, one note and the
    // nul-byte, which is 22.
    EXPECT_EQ(std::count(got.begin(), got.end(), '\n'), all ? 26 : 22);
  }
}

// Output is written in blocks: many blocks' worth comes out whole, each line once.
TEST(Diagnostics, OutputOfManyBlocksIsWrittenOnce) {
  memory_sink sink;
  diagnostics::gnu_formatter format;
  diagnostics::collector out(sink, format, /*show_all=*/true);
  // A line is 129 characters and its number, so 3000 lines make 397,893 characters.
  const std::string message(100, 'x');
  std::string expected;
  for (std::uint64_t line = 1; line <= 3000; ++line) {
    out.report(record(line, diagnostic_kind::ignored_line, message));
    expected += "f:" + std::to_string(line) + ": warning: " + message + " [ignored-line]\n";
  }
  out.finish();
  // The sizes are compared first, and then the texts as a plain truth value, so a failure does not
  // print two texts of nearly 400,000 characters.
  ASSERT_EQ(sink.contents().size(), expected.size());
  EXPECT_TRUE(sink.contents() == expected);
}

TEST(Diagnostics, CountsWithoutOutput) {
  // Built without a sink or a formatter, the collector still accepts holds, late records and
  // finish(), so a caller that wants just the counts can run the same checks.
  diagnostics::collector quiet;
  auto chapter = quiet.hold();
  quiet.report(record(1, diagnostic_kind::verse_order));
  quiet.report_at(chapter, record(1, diagnostic_kind::empty_chapter));
  quiet.finish();
  EXPECT_EQ(quiet.errors(), 1u);
  EXPECT_EQ(quiet.warnings(), 1u);
}

// Checks `text` with a books file of Genesis and Exodus, the translation checks on when asked,
// and gives the recording formatter's lines between its begin and end.
std::string recorded_lines(const std::string& text, bool translation_checks) {
  const std::string books = "1 Genesis\tGen\t\n2 Exodus\tExo\t\n";
  memory_sink sink;
  recording_formatter format;
  diagnostics::collector out(sink, format);
  // Both kinds are set before the first check runs, and explicitly in either case, so the result
  // doesn't depend on whether the collector reports them by default.
  out.set_reported(diagnostic_kind::repeated_word, translation_checks);
  out.set_reported(diagnostic_kind::unmatched_pair, translation_checks);
  auto table = std::make_unique<book_table>();
  memory_source books_source(books), text_source(text);
  // The books file has to be checked first: it fills the table in which check_text looks up the
  // headings. Both checks report to the same collector, so a finding about the books file would
  // show up in the result as well. EXPECT is used because ASSERT needs a function that returns
  // void.
  EXPECT_TRUE(check::check_books_file(books_source, "books.txt", *table, out));
  check::text_counts counts;
  EXPECT_TRUE(check::check_text(text_source, "text.txt", *table, out, counts));
  out.finish();
  const std::string& lines = sink.contents();
  // "begin\n" has 6 characters and "end\n" has 4. A text without findings gives an empty string,
  // and otherwise the last line keeps its newline.
  return lines.substr(6, lines.size() - 6 - 4);  // without "begin\n" and "end\n"
}

struct values_case {
  const char* name;
  std::string text;
  std::string expected;  // one line of the recording formatter
};
void PrintTo(const values_case& c, std::ostream* os) { *os << c.name; }

class RecordValues : public ::testing::TestWithParam<values_case> {};

// A record carries the values its message names.
TEST_P(RecordValues, NamedByTheMessage) {
  std::string lines = recorded_lines(GetParam().text, false);
  // The newline put in front lets the first line match like the others, and the newlines around
  // the expected text demand a whole line. Other findings in the same text do not disturb the
  // test.
  EXPECT_NE(("\n" + lines).find("\n" + GetParam().expected + "\n"), std::string::npos) << lines;
}

INSTANTIATE_TEST_SUITE_P(
    , RecordValues,
    ::testing::Values(
        values_case{"verse_gap", "Genesis 1\n1 a\n4 d\n", "3 verse-gap first=2 count=2"},
        values_case{"verse_order", "Genesis 1\n1 a\n3 c\n2 b\n", "4 verse-order verse=2 expected=4"},
        values_case{"chapter_order", "Genesis 1\n1 a\n\nGenesis 3\n1 a\n", "4 chapter-order book=Genesis chapter=3 previous=1"},
        values_case{"number_wrap", "Genesis 1\n4294967297 a\n", "2 number-wrap digits=4294967297 read_as=1"},
        values_case{"empty_chapter", "Genesis 1\n1 a\n\nExodus 1\n", "4 empty-chapter book=Exodus chapter=1"},
        values_case{"input_end", "Genesis 1\n1 a\x1a" "abc", "2 input-end bytes_after=3"}),
    [](const auto& info) { return std::string(info.param.name); });



struct translation_case {
  const char* name;
  std::string text;
  std::string expected;  // the recording formatter's lines
};
void PrintTo(const translation_case& c, std::ostream* os) { *os << c.name; }

class TranslationChecks : public ::testing::TestWithParam<translation_case> {};

TEST_P(TranslationChecks, FindWhatIsWrongAndNothingElse) {
  // Compares the whole output, unlike RecordValues, so a finding too many fails as well as one too
  // few.
  EXPECT_EQ(recorded_lines(GetParam().text, true), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    , TranslationChecks,
    ::testing::Values(
        translation_case{"repeated_word_case_ignored", "Genesis 1\n1 And The the earth\n", "2 repeated-word word=the\n"},
        translation_case{"repeated_latin1_word_case_ignored", "Genesis 1\n1 \xc9t\xc9 \xe9t\xe9 x\n",
                         "2 repeated-word word=\xc3\xa9t\xc3\xa9\n"},
        translation_case{"repeated_utf8_word", "Genesis 1\n1 \xc3\xa9t\xc3\xa9 \xc3\xa9t\xc3\xa9\n",
                         "2 encoding\n2 repeated-word word=\xc3\x83\xc2\xa9t\xc3\x83\xc2\xa9\n"},
        translation_case{"punctuation_between_is_no_repetition", "Genesis 1\n1 Abraham, Abraham; and and\n",
                         "2 repeated-word word=and\n"},
        translation_case{"hyphen_joins_a_compound", "Genesis 1\n1 en En-rimm\xf3n, Gog-magog magog; a-a a-a b- b\n",
                         "2 repeated-word word=a-a\n"},
        translation_case{"words_of_different_length", "Genesis 1\n1 the then thee\n", ""},
        translation_case{"three_in_a_row_twice", "Genesis 1\n1 no no no\n",
                         "2 repeated-word word=no\n2 repeated-word word=no\n"},
        translation_case{"not_across_verses", "Genesis 1\n1 and\n2 and so\n", ""},
        translation_case{"brackets_nested_and_closed", "Genesis 1\n1 (a [b {c}] d)\n", ""},
        translation_case{"bracket_left_open", "Genesis 1\n1 (a\n2 b)\n",
                         "2 unmatched-pair character=(\n3 unmatched-pair character=)\n"},
        translation_case{"inner_bracket_closed_by_the_outer", "Genesis 1\n1 (a [b) c\n", "2 unmatched-pair character=[\n"},
        translation_case{"crossed_brackets", "Genesis 1\n1 (a [b) c]\n",
                         "2 unmatched-pair character=[\n2 unmatched-pair character=]\n"},
        translation_case{"guillemets_across_verses", "Genesis 1\n1 \xab a\n2 b \xbb\n", ""},
        translation_case{"guillemet_closed_without_opening", "Genesis 1\n1 a \xbb\n", "2 unmatched-pair character=\xc2\xbb\n"},
        translation_case{"guillemet_open_at_chapter_end_reported_at_its_line",
                         "Genesis 1\n1 a \xab b\n2 c )\n\nGenesis 2\n1 \xbb\n",
                         "2 unmatched-pair character=\xc2\xab\n3 unmatched-pair character=)\n"
                         "6 unmatched-pair character=\xc2\xbb\n"},
        translation_case{"utf8_guillemets_and_single_ones", "Genesis 1\n1 \xc2\xab a \xe2\x80\xb9" "b\xe2\x80\xba \xc2\xbb\n"
                                                           "2 \xe2\x80\xb9\n",
                         "2 encoding\n3 unmatched-pair character=\xc3\xa2\\x80\xc2\xb9\n"},
        translation_case{"utf8_letter_holding_the_byte_of_a_guillemet", "Genesis 1\n1 \xc3\xab\xc3\xbb\n", "2 encoding\n"},
        translation_case{"verse_numbers_and_headings_are_not_text", "Genesis 1\n1 a\n\nGenesis 1\n1 b\n",
                         "4 chapter-order book=Genesis chapter=1 previous=1\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TranslationCheck, OffUnlessEnabled) {
  // With the checks on, this verse would give a repeated word and an unmatched bracket.
  EXPECT_EQ(recorded_lines("Genesis 1\n1 (the the\n", false), "");
}

// A finding with values and two notes after it, then a finding alone, as each formatter
// writes them.
std::string formatted(const diagnostics::diagnostic_formatter& format) {
  // The message already holds the printable form, a backslash and "x01" spelled out, while the
  // value "book" holds the raw bytes 0xE9 and 0x01. This shows that messages pass through as they
  // are and text values are converted. The second and third entries are notes of the first one's
  // kind, from two different files.
  std::vector<diagnostics::diagnostic> records = {
      {diagnostic_kind::verse_gap, "dir/my text.txt", 3, "verse 2 is \"missing\" \xc3\xa9\\x01", {{"first", 2}, {"book", "G\xe9n\x01"}}},
      {diagnostic_kind::verse_gap, "dir/my text.txt", 5, "again here", {}, true},
      {diagnostic_kind::verse_gap, "other.txt", 9, "and here", {}, true},
      {diagnostic_kind::nul_byte, "t", 10, "NUL", {}}};
  memory_sink sink;
  diagnostics::collector out(sink, format, /*show_all=*/true);
  // The collector takes the records by move, so the vector's elements are not to be used after
  // this loop.
  for (diagnostics::diagnostic& record : records) out.report(std::move(record));
  out.finish();
  return sink.contents();
}

TEST(Formats, GnuWritesTheNotesAfterTheirDiagnostic) {
  // This format shows no values. A note gets a line of its own with its own file name, so
  // "other.txt" stands among the lines of the first finding.
  EXPECT_EQ(formatted(diagnostics::gnu_formatter()),
            "dir/my text.txt:3: warning: verse 2 is \"missing\" \xc3\xa9\\x01 [verse-gap]\n"
            "dir/my text.txt:5: note: again here [verse-gap]\n"
            "other.txt:9: note: and here [verse-gap]\n"
            "t:10: warning: NUL [nul-byte]\n");
}

TEST(Formats, JsonLineHoldsValuesAndNotesInUtf8) {
  // Numbers are written bare and texts quoted. The backslash of the printable form is doubled by
  // the JSON escaping, and a finding without notes has no "notes" member at all.
  EXPECT_EQ(formatted(diagnostics::json_formatter()),
            "{\"file\":\"dir/my text.txt\",\"line\":3,\"severity\":\"warning\",\"tag\":\"verse-gap\","
            "\"message\":\"verse 2 is \\\"missing\\\" \xc3\xa9\\\\x01\",\"first\":2,\"book\":\"G\xc3\xa9n\\\\x01\","
            "\"notes\":[{\"file\":\"dir/my text.txt\",\"line\":5,\"message\":\"again here\"},"
            "{\"file\":\"other.txt\",\"line\":9,\"message\":\"and here\"}]}\n"
            "{\"file\":\"t\",\"line\":10,\"severity\":\"warning\",\"tag\":\"nul-byte\",\"message\":\"NUL\"}\n");
}

TEST(Formats, SarifResultHasItsNotesAsRelatedLocations) {
  std::string log = formatted(diagnostics::sarif_formatter("9.9"));
  // The comparison starts here, so the rule list ahead of the results can change with the kinds
  // table without breaking this test.
  std::size_t results = log.find("\"results\":[");
  ASSERT_NE(results, std::string::npos);
  EXPECT_NE(log.find("\"version\":\"9.9\""), std::string::npos);
  // ruleIndex is the kind's enum value, so the rules must be listed in the order of the enum for
  // the index to lead to the right one. The ending closes the results, the run, the list of runs
  // and the log.
  EXPECT_EQ(log.substr(results),
            "\"results\":[\n{\"ruleId\":\"verse-gap\",\"ruleIndex\":" + std::to_string(static_cast<int>(diagnostic_kind::verse_gap)) +
            ",\"level\":\"warning\","
            "\"message\":{\"text\":\"verse 2 is \\\"missing\\\" \xc3\xa9\\\\x01\"},"
            "\"locations\":[{\"physicalLocation\":{\"artifactLocation\":{\"uri\":\"dir/my%20text.txt\"},\"region\":{\"startLine\":3}}}],"
            "\"properties\":{\"first\":2,\"book\":\"G\xc3\xa9n\\\\x01\"},"
            "\"relatedLocations\":[{\"id\":0,\"physicalLocation\":{\"artifactLocation\":{\"uri\":\"dir/my%20text.txt\"},"
            "\"region\":{\"startLine\":5}},\"message\":{\"text\":\"again here\"}},"
            "{\"id\":1,\"physicalLocation\":{\"artifactLocation\":{\"uri\":\"other.txt\"},\"region\":{\"startLine\":9}},"
            "\"message\":{\"text\":\"and here\"}}]},\n"
            "{\"ruleId\":\"nul-byte\",\"ruleIndex\":" + std::to_string(static_cast<int>(diagnostic_kind::nul_byte)) +
            ",\"level\":\"warning\",\"message\":{\"text\":\"NUL\"},"
            "\"locations\":[{\"physicalLocation\":{\"artifactLocation\":{\"uri\":\"t\"},\"region\":{\"startLine\":10}}}]}"
            "\n]}]}\n");
}

struct json_case {
  const char* name;
  std::string text;
  std::string expected;
};
void PrintTo(const json_case& c, std::ostream* os) { *os << c.name; }

class JsonString : public ::testing::TestWithParam<json_case> {};

TEST_P(JsonString, IsTheUtf8TextWithQuoteBackslashAndControlsEscaped) {
  std::string out;
  // The function adds the surrounding quotes itself, so callers pass the bare text.
  diagnostics::append_json_string(out, GetParam().text);
  EXPECT_EQ(out, GetParam().expected);
}

// The control characters are given with an explicit length of 4, because the literal starts with a
// NUL and would otherwise make an empty string. DEL is escaped along with the C0 controls, while
// UTF-8 sequences of two and four bytes stay as they are.
INSTANTIATE_TEST_SUITE_P(, JsonString,
                         ::testing::Values(json_case{"plain", "abc", "\"abc\""},
                                           json_case{"quote_and_backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
                                           json_case{"c0_and_del", std::string("\0\t\x1f\x7f", 4), "\"\\u0000\\u0009\\u001f\\u007f\""},
                                           json_case{"utf8_kept", "\xc3\xa9\xd7\x90\xf0\x9f\x98\x80", "\"\xc3\xa9\xd7\x90\xf0\x9f\x98\x80\""}),
                         [](const auto& info) { return std::string(info.param.name); });

// A text value is made printable as the message shows input: in a text read as ISO-8859-1, a
// UTF-8 single guillemet is three characters, the second a C1 control that both show as \xNN.
TEST(Formats, JsonValueIsPrintableAsTheMessage) {
  const std::string books = "1 Genesis\tGen\t\n";
  memory_sink sink;
  diagnostics::json_formatter format;
  diagnostics::collector out(sink, format);
  // Has to come before check_text, whose finding is the one under test.
  out.set_reported(diagnostic_kind::unmatched_pair, true);
  auto table = std::make_unique<book_table>();
  memory_source books_source(books), text_source("Genesis 1\n1 a \xe2\x80\xb9" "b\n");
  ASSERT_TRUE(check::check_books_file(books_source, "books.txt", *table, out));
  check::text_counts counts;
  ASSERT_TRUE(check::check_text(text_source, "text.txt", *table, out, counts));
  out.finish();
  const std::string& lines = sink.contents();
  EXPECT_NE(lines.find("\"tag\":\"unmatched-pair\""), std::string::npos) << lines;
  // The bytes E2 80 B9 become a circumflex, the four characters \x80 and a superscript one. JSON
  // then doubles the backslash.
  EXPECT_NE(lines.find("\"character\":\"\xc3\xa2\\\\x80\xc2\xb9\""), std::string::npos) << lines;
  EXPECT_NE(lines.find("1 \\\"\xc3\xa2\\\\x80\xc2\xb9\\\" not closed"), std::string::npos) << lines;
  EXPECT_EQ(lines.find("\\u0080"), std::string::npos) << lines;
}

// Printable text is UTF-8 in either encoding: ISO-8859-1 bytes as their characters, valid UTF-8
// as it is; controls, and bytes that are no character, as \xNN; a backslash doubled, so that
// a text reading \x01 cannot pass for an escape.
TEST(Messages, PrintableIsUtf8OfTheFilesCharacters) {
  using diagnostics::text_encoding;
  struct {
    const char* name;
    std::string text;
    text_encoding encoding;
    std::string shown;
  } cases[] = {
      {"latin1 letters", "Jon\xe1s \xa0\xff", text_encoding::latin1, "Jon\xc3\xa1s \xc2\xa0\xc3\xbf"},
      {"latin1 controls", std::string("\0\t\x7f\x80\x9f", 5), text_encoding::latin1, "\\x00\\x09\\x7f\\x80\\x9f"},
      {"latin1 utf8 bytes", "\xc3\xa9", text_encoding::latin1, "\xc3\x83\xc2\xa9"},
      {"backslash", "a\\x01", text_encoding::latin1, "a\\\\x01"},
      {"utf8 kept", "Jon\xc3\xa1s \xd7\x90\xf0\x9f\x98\x80", text_encoding::utf8, "Jon\xc3\xa1s \xd7\x90\xf0\x9f\x98\x80"},
      {"utf8 c1 control", "\xc2\x85\xc2\xa0", text_encoding::utf8, "\\xc2\\x85\xc2\xa0"},
      {"utf8 stray bytes", "\xe1s \xe2\x82 \xc0\xaf", text_encoding::utf8, "\\xe1s \\xe2\\x82 \\xc0\\xaf"},
  };
  // The same bytes C3 A9 are two characters in ISO-8859-1 and one in UTF-8. In UTF-8 a C1 control
  // is shown byte by byte, C2 85 as \xc2\x85, and so are a sequence cut short (E2 82) and an
  // overlong one (C0 AF).
  for (const auto& c : cases) EXPECT_EQ(diagnostics::printable(c.text, c.encoding), c.shown) << c.name;
  // File names follow another rule: backslashes stay single, so a Windows path remains readable.
  // The name has no declared encoding; valid UTF-8 is kept and the stray byte E1 and the control
  // 01 are escaped.
  EXPECT_EQ(diagnostics::printable_file_name("C:\\B\xc3\xad" "blia\\\xe1\x01.txt"), "C:\\B\xc3\xad" "blia\\\\xe1\\x01.txt");
}

// A quote is cut before a UTF-8 sequence that would run past its limit, of any length.
TEST(Messages, QuoteCutKeepsEverySequenceWhole) {
  // The cases put the limit at 60 bytes. 57 letters and a sequence of 4 would reach 61, so the cut
  // falls before it; with a sequence of 3 it ends at exactly 60 and stays. The dots appear only
  // when something was left out.
  const std::string a57(57, 'a');
  struct {
    std::string text, expected;
  } cases[] = {
      {a57 + "\xf0\x9f\x98\x80" "bb", "\"" + a57 + "...\""},      // 4 bytes from byte 57
      {a57 + "a\xe2\xbe\xbf" "bb", "\"" + a57 + "a...\""},         // 3 bytes from byte 58
      {a57 + "aa\xc3\xa9" "bb", "\"" + a57 + "aa...\""},            // 2 bytes from byte 59
      {a57 + "\xe2\xbe\xbf" "bb", "\"" + a57 + "\xe2\xbe\xbf...\""},  // ends at the limit
      {a57 + "\xe2\xbe\xbf", "\"" + a57 + "\xe2\xbe\xbf\""},           // whole, no cut
  };
  for (const auto& c : cases)
    EXPECT_EQ(diagnostics::quote(c.text, diagnostics::text_encoding::utf8), c.expected) << c.text.size();
}

// Each escape keeps the reference naming the file itself, not another part of a URI.
TEST(Formats, UriEscapesWhatAPathCannotHold) {
  // A colon is escaped in the first segment, where "c:12.txt" would read as a scheme, but not
  // after a slash, as in "c:d". "#" and "?" would start a fragment or a query, and a bare "%"
  // would read as an escape. The slash stays, since it separates the segments.
  struct {
    std::string path, uri;
  } cases[] = {
      {"a b/%/\xe9/<stdin>/c:d", "\"a%20b/%25/%E9/%3Cstdin%3E/c:d\""},
      {"a#1.txt", "\"a%231.txt\""},
      {"q?x.txt", "\"q%3Fx.txt\""},
      {"c:12.txt", "\"c%3A12.txt\""},
      {"[x]\\y.txt", "\"%5Bx%5D%5Cy.txt\""},
      {"-._~!$&'()*+,;=@/x", "\"-._~!$&'()*+,;=@/x\""},
  };
  for (const auto& c : cases) {
    std::string out;
    diagnostics::append_uri(out, c.path);
    EXPECT_EQ(out, c.uri) << c.path;
  }
}

}  // namespace
}  // namespace zelbrim::testing
