// Fuzz target: the books-file loader and the heading lookup, checked against a plain
// restatement of the books-file rules.
//
// Input layout:
//   byte 0   bits 0-1 how the source cuts its reads, bit 2 the source fails once its data is
//            read
//   the rest the books file, "~~", lines (one per line feed) to look up with find_book;
//            without "~~" the same bytes serve as both
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "books/book_table.h"
#include "fuzz_input.h"
#include "memory_streams.h"
#include "platform/fatal.h"
#include "platform/text_input.h"

namespace {

bool is_space(char c) { return c == ' ' || (c >= 9 && c <= 13); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

struct row {
  std::int32_t number;
  std::string name;
  std::string shortcut;
};

// The loader's rules, written out the slow way. Nothing when the load must fail.
std::optional<std::vector<row>> expected_table(std::string_view file, bool source_fails) {
  // The text stream: CR bytes vanish, a Ctrl-Z ends the data (and no read comes after it).
  std::string data;
  bool ended_by_ctrl_z = false;
  for (char c : file) {
    if (c == 26) {
      ended_by_ctrl_z = true;
      break;
    }
    if (c != '\r') data += c;
  }
  std::vector<row> rows;
  std::size_t pos = 0;
  while (pos < data.size()) {
    // A piece: up to and including a line feed, at most 64,999 characters.
    std::size_t length = std::min(data.size() - pos, zelbrim::books_piece_length);
    if (std::size_t lf = data.find('\n', pos); lf != std::string::npos && lf - pos < length) length = lf - pos + 1;
    std::string_view line = std::string_view(data).substr(pos, length);
    pos += length;
    if (std::size_t nul = line.find('\0'); nul != std::string_view::npos) line = line.substr(0, nul);
    if (!line.empty() && line[0] == '/') continue;
    std::size_t i = 0;
    while (i < line.size() && is_space(line[i])) ++i;
    if (i == line.size() || !is_digit(line[i])) return std::nullopt;
    std::uint32_t number = 0;
    for (; i < line.size() && is_digit(line[i]); ++i) number = number * 10 + static_cast<std::uint32_t>(line[i] - '0');
    while (i < line.size() && is_space(line[i])) ++i;
    if (i == line.size()) return std::nullopt;
    std::size_t tab = line.find('\t', i);
    if (tab == std::string_view::npos) return std::nullopt;
    std::string name(line.substr(i, tab - i));
    std::string_view after = line.substr(tab + 1);
    std::string shortcut(after.substr(0, after.find('\t')));
    if (!shortcut.empty() && shortcut.back() == '\n') shortcut.pop_back();  // never part of it
    if (rows.size() == zelbrim::max_books || name.size() > zelbrim::max_name_length ||
        shortcut.size() > zelbrim::max_shortcut_length)
      return std::nullopt;
    rows.push_back({static_cast<std::int32_t>(number), std::move(name), std::move(shortcut)});
  }
  if (source_fails && !ended_by_ctrl_z) return std::nullopt;
  return rows;
}

std::optional<zelbrim::book_match> expected_match(const std::vector<row>& rows, std::string_view line) {
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::string& name = rows[r].name;
    if (line.size() <= name.size() || !is_space(line[name.size()])) continue;
    bool equal = true;
    for (std::size_t i = 0; i < name.size() && equal; ++i) equal = upper(line[i]) == upper(name[i]);
    if (equal) return zelbrim::book_match{static_cast<int>(r), name.size()};
  }
  return std::nullopt;
}

[[noreturn]] void fail(const char* what) { zelbrim::testing::fuzz_failure(std::string("books: ") + what); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::optional<zelbrim::testing::fuzz_input> parts = zelbrim::testing::split_fuzz_input(data, size, 1);
  if (!parts) return 0;
  const std::uint8_t flags = parts->settings[0];
  std::string_view file = parts->has_marker ? parts->books : parts->text;
  std::string_view lookups = parts->text;
  static constexpr std::size_t read_sizes[] = {SIZE_MAX, 1, 7, 4093};
  const bool source_fails = flags & 4;

  zelbrim::testing::memory_source source(file, read_sizes[flags & 3]);
  if (source_fails) source.fail_at_end();
  zelbrim::text_input input(source);
  auto table = std::make_unique<zelbrim::book_table>();
  bool loaded = true;
  try {
    zelbrim::load_book_table(input, *table);
  } catch (const zelbrim::fatal_error& error) {
    if (std::string_view(error.text) != "processing books file") fail("unexpected fatal message");
    loaded = false;
  }

  std::optional<std::vector<row>> expected = expected_table(file, source_fails);
  if (loaded != expected.has_value()) fail(loaded ? "a bad books file was accepted" : "a good books file was refused");
  if (!loaded) return 0;

  const std::vector<row>& rows = *expected;
  if (table->book_count != static_cast<int>(rows.size())) fail("wrong number of rows");
  for (int r = 0; r < table->book_count; ++r) {
    const zelbrim::book_entry& entry = (*table)[r];
    const row& want = rows[static_cast<std::size_t>(r)];
    if (entry.number != want.number) fail("wrong book number");
    if (entry.name_view() != want.name) fail("wrong book name");
    if (entry.shortcut_view() != want.shortcut) fail("wrong shortcut");
    if (entry.name[entry.name_length] != '\0' || entry.shortcut[entry.shortcut_length] != '\0')
      fail("name or shortcut not terminated");
  }

  // Lookups: each line, and the line without its trailing space characters, as the reader
  // hands it in.
  while (!lookups.empty()) {
    std::size_t lf = lookups.find('\n');
    std::string_view line = lookups.substr(0, lf);
    lookups = lf == std::string_view::npos ? std::string_view{} : lookups.substr(lf + 1);
    std::string_view trimmed = line;
    while (!trimmed.empty() && is_space(trimmed.back())) trimmed.remove_suffix(1);
    for (std::string_view probe : {line, trimmed}) {
      std::optional<zelbrim::book_match> got = zelbrim::find_book(*table, probe);
      std::optional<zelbrim::book_match> want = expected_match(rows, probe);
      if (got.has_value() != want.has_value()) fail(got ? "find_book found a row where none matches" : "find_book missed a row");
      if (got && (got->row != want->row || got->name_length != want->name_length))
        fail("find_book found another row than the first match");
    }
  }
  return 0;
}
