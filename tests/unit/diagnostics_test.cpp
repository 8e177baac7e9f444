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
#include "check/diagnostic_kinds.h"
#include "check/diagnostics.h"
#include "check/gnu_format.h"
#include "check/text_check.h"
#include "memory_run.h"  // the in-memory streams

namespace zelbrim::testing {
namespace {

using check::diagnostic_kind;
using tag_list = std::map<std::string, std::string>;  // tag -> "error" or "warning"

std::string read_whole(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

tag_list table_tags() {
  tag_list tags;
  for (const check::diagnostic_kind_info& row : check::diagnostic_kinds())
    tags[std::string(row.tag)] = row.level == check::severity::error ? "error" : "warning";
  return tags;
}

// The page lists each tag as ".TP" then ".B tag" under ERRORS or WARNINGS.
tag_list man_page_tags(const std::string& page) {
  tag_list tags;
  std::istringstream lines(page);
  std::string line, section;
  bool after_tp = false;
  while (std::getline(lines, line)) {
    if (line.starts_with(".SH ")) section = line.substr(4);
    std::string level = section == "ERRORS" ? "error" : section == "WARNINGS" ? "warning" : "";
    if (after_tp && !level.empty() && line.starts_with(".B ")) {
      std::string tag;
      for (char c : line.substr(3))
        if (c != '\\') tag += c;  // "\-" is a hyphen
      tags[tag] = level;
    }
    after_tp = line == ".TP";
  }
  return tags;
}

// The README's table under "| Tag | Severity | Finding |": "| `tag` | severity | finding |".
tag_list readme_tags(const std::string& readme) {
  tag_list tags;
  std::istringstream lines(readme);
  std::string line;
  while (std::getline(lines, line) && line != "| Tag | Severity | Finding |") {
  }
  while (std::getline(lines, line) && line.starts_with("|")) {
    if (!line.starts_with("| `")) continue;
    std::size_t tag_end = line.find("` | ", 3);
    std::size_t level_end = line.find(" |", tag_end + 4);
    if (level_end == std::string::npos) continue;
    tags[line.substr(3, tag_end - 3)] = line.substr(tag_end + 4, level_end - tag_end - 4);
  }
  return tags;
}

// The quoted string that starts at `at` in `text`, up to the next double quote.
std::string quoted_at(const std::string& text, std::size_t at) {
  return text.substr(at, text.find('"', at) - at);
}

// The model's findings: (line, "severity", "tag") and report.warn(name, line, "tag").
tag_list model_tags(const std::string& model) {
  tag_list tags;
  for (std::string level : {"error", "warning"}) {
    std::string before = "\"" + level + "\", \"";
    for (std::size_t at = model.find(before); at != std::string::npos; at = model.find(before, at + 1))
      tags[quoted_at(model, at + before.size())] = level;
  }
  const std::string warn = ".warn(";
  for (std::size_t at = model.find(warn); at != std::string::npos; at = model.find(warn, at + 1)) {
    std::size_t close = model.find(')', at);
    std::size_t quote_end = model.rfind('"', close);
    std::size_t quote_start = model.rfind('"', quote_end - 1);
    if (quote_end != std::string::npos && quote_end > at && quote_start > at)
      tags[model.substr(quote_start + 1, quote_end - quote_start - 1)] = "warning";
  }
  return tags;
}

// Lower-case words joined by single hyphens.
bool is_tag_form(std::string_view tag) {
  if (tag.empty() || tag.front() == '-' || tag.back() == '-' || tag.find("--") != std::string_view::npos)
    return false;
  for (char c : tag)
    if (c != '-' && (c < 'a' || c > 'z')) return false;
  return true;
}

TEST(DiagnosticKinds, EachTagOnceAndFoundByItsName) {
  for (const check::diagnostic_kind_info& row : check::diagnostic_kinds()) {
    std::string tag(row.tag);
    EXPECT_TRUE(is_tag_form(tag)) << tag;
    EXPECT_EQ(check::kind_of_tag(row.tag), row.kind) << tag;  // also: no earlier row has it
    EXPECT_EQ(&check::info(row.kind), &row) << tag;
    EXPECT_FALSE(row.summary.empty()) << tag;
    EXPECT_EQ(row.summary.find('\n'), std::string_view::npos) << tag;
  }
  EXPECT_FALSE(check::kind_of_tag("verse"));
}

struct document_case {
  const char* name;
  const char* path;
  tag_list (*tags)(const std::string&);
};
void PrintTo(const document_case& c, std::ostream* os) { *os << c.name; }

class DocumentedTags : public ::testing::TestWithParam<document_case> {};

// Every tag of the table is listed with its severity, and no other.
TEST_P(DocumentedTags, AreTheTableTags) {
  std::string text = read_whole(GetParam().path);
  ASSERT_FALSE(text.empty()) << GetParam().path;
  EXPECT_EQ(GetParam().tags(text), table_tags()) << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(, DocumentedTags,
                         ::testing::Values(document_case{"man_page", ZELBRIM_TEST_CHECK_MAN_PAGE, man_page_tags},
                                           document_case{"readme", ZELBRIM_TEST_README, readme_tags},
                                           document_case{"model", ZELBRIM_TEST_CHECK_MODEL, model_tags}),
                         [](const auto& info) { return std::string(info.param.name); });

// Writes "LINE tag name=value ..." for each record, and marks its begin and end.
class recording_formatter final : public check::diagnostic_formatter {
 public:
  void begin(std::string& out) override { out += "begin\n"; }
  void format(const check::diagnostic& record, std::string& out) override {
    out += std::to_string(record.line) + " " + std::string(check::info(record.kind).tag);
    for (const check::diagnostic_value& value : record.values)
      out += " " + std::string(value.name) + "=" + (value.is_number ? std::to_string(value.number) : value.text);
    out += "\n";
  }
  void end(std::string& out) override { out += "end\n"; }
};

check::diagnostic record(std::uint64_t line, diagnostic_kind kind, std::string message = "m") {
  return {kind, "f", line, std::move(message), {}};
}

TEST(Diagnostics, LateRecordGoesToItsHoldBeforeTheLaterOnes) {
  memory_sink sink;
  recording_formatter format;
  check::diagnostics out(sink, format);
  out.report(record(1, diagnostic_kind::skipped_line));
  auto chapter = out.hold();
  out.report(record(3, diagnostic_kind::ignored_line));
  out.report(record(4, diagnostic_kind::nul_byte));
  out.report_at(chapter, record(2, diagnostic_kind::empty_chapter));
  out.report_at(chapter, record(5, diagnostic_kind::empty_chapter));  // released: at the end
  auto dropped = out.hold();
  out.report(record(6, diagnostic_kind::ignored_line));
  out.release(dropped);
  out.report_at(dropped, record(7, diagnostic_kind::empty_chapter));
  out.finish();
  EXPECT_EQ(sink.contents(),
            "begin\n1 skipped-line\n2 empty-chapter\n3 ignored-line\n4 nul-byte\n5 empty-chapter\n"
            "6 ignored-line\n7 empty-chapter\nend\n");
  EXPECT_EQ(out.warnings(), 7u);
  EXPECT_EQ(out.errors(), 0u);
}

// Holds taken one inside another, and two at one place: each record goes to its own place, the
// one taken first before the other.
TEST(Diagnostics, NestedHoldsKeepReadingOrder) {
  memory_sink sink;
  recording_formatter format;
  check::diagnostics out(sink, format);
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
  check::diagnostics out(sink, format, /*show_all=*/true);
  auto chapter = out.hold();
  const std::string message(1000, 'x');
  std::uint64_t line = 2;
  for (; line < 2 + 2000; ++line) out.report(record(line, diagnostic_kind::ignored_line, message));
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
    check::gnu_formatter format;
    check::diagnostics out(sink, format, all);
    for (std::uint64_t line = 1; line <= 25; ++line) {
      out.report(record(line, diagnostic_kind::ignored_line));
      if (line == 22) out.report(record(line, diagnostic_kind::nul_byte));
    }
    out.finish();
    EXPECT_EQ(out.warnings(), 26u);
    const std::string& got = sink.contents();
    EXPECT_EQ(got.find("f:21: warning:") == std::string::npos, !all) << got;
    EXPECT_EQ(got.find("f:21: note: 5 more [ignored-line] not shown; --all shows them [ignored-line]\nf:22: warning: m [nul-byte]\n") !=
                  std::string::npos,
              !all)
        << got;
    EXPECT_EQ(std::count(got.begin(), got.end(), '\n'), all ? 26 : 22);
  }
}

TEST(Diagnostics, CountsWithoutOutput) {
  check::diagnostics quiet;
  auto chapter = quiet.hold();
  quiet.report(record(1, diagnostic_kind::verse_order));
  quiet.report_at(chapter, record(1, diagnostic_kind::empty_chapter));
  quiet.finish();
  EXPECT_EQ(quiet.errors(), 1u);
  EXPECT_EQ(quiet.warnings(), 1u);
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
  const std::string books = "1 Genesis\tGen\t\n2 Exodus\tExo\t\n";
  memory_sink sink;
  recording_formatter format;
  check::diagnostics out(sink, format);
  auto table = std::make_unique<book_table>();
  memory_source books_source(books), text_source(GetParam().text);
  ASSERT_TRUE(check::check_books_file(books_source, "books.txt", *table, out));
  check::text_counts counts;
  ASSERT_TRUE(check::check_text(text_source, "text.txt", *table, false, out, counts, nullptr));
  out.finish();
  EXPECT_NE(sink.contents().find("\n" + GetParam().expected + "\n"), std::string::npos) << sink.contents();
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

}  // namespace
}  // namespace zelbrim::testing
