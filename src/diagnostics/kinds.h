// Every kind of finding the checker reports: its tag, its severity and a one-line summary. The
// tags are written here and nowhere else.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace zelbrim::diagnostics {

enum class severity { error, warning };

// In the order the manual page lists them: errors, then warnings.
enum class diagnostic_kind {
  books_file,
  heading_number,
  verse_order,
  skipped_line,
  ignored_line,
  verse_gap,
  verse_format,
  empty_verse,
  empty_chapter,
  chapter_order,
  book_order,
  number_wrap,
  input_end,
  nul_byte,
  line_ends,
  encoding,
  unconvertible,
  book_name,
  unreachable_book,
  book_code,
  versification,
  repeated_word,
  unmatched_pair,
  // zelbrim-import's own kinds: errors, then warnings.
  source_book,
  source_number,
  left_out,
  unknown_marker,
  unclosed_marker,
  verse_sorted,
};

// The number of kinds.
inline constexpr std::size_t kind_count = static_cast<std::size_t>(diagnostic_kind::verse_sorted) + 1;

// What the table holds for one kind. A kind has one severity: findings of another severity
// are another kind.
struct diagnostic_kind_info {
  diagnostic_kind kind;
  std::string_view tag;      // shown in brackets at the end of the line, as [verse-gap]
  severity level;
  std::string_view summary;  // what such a finding is, in a line of its own
  // A check of the translation rather than of zelbrim's rules: reported only with --enable.
  bool on_request = false;
  // Reported by zelbrim-import alone, and listed in its manual page rather than the checker's.
  bool import_only = false;
};

// The table's rows, in the order of the enumeration.
extern const std::array<diagnostic_kind_info, kind_count> diagnostic_kind_table;

// The whole table, in the order of the enumeration.
inline std::span<const diagnostic_kind_info> diagnostic_kinds() { return diagnostic_kind_table; }

// The table's row for `kind`.
inline const diagnostic_kind_info& info(diagnostic_kind kind) {
  return diagnostic_kind_table[static_cast<std::size_t>(kind)];
}

// The kind whose tag is `tag`, if any.
std::optional<diagnostic_kind> kind_of_tag(std::string_view tag);

}  // namespace zelbrim::diagnostics
