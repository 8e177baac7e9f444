// The checks of a translation rather than of zelbrim's rules, each reported only when asked
// for: a word twice in a row, brackets and guillemets that do not pair. They read the verse
// texts as the text checker hands them on.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/collector.h"

namespace zelbrim::check {

// One character of a verse text: a well-formed UTF-8 multi-byte sequence is the character it
// encodes, any other byte the ISO-8859-1 character of its value.
struct text_char {
  std::uint32_t code;
  std::size_t size;  // bytes
};

// The character that starts at `at`, which must be inside `text`.
text_char char_at(std::string_view text, std::size_t at);

// The checks of the translation over one text, fed its verses chapter by chapter; each runs
// when `out` reports its kind.
class translation_checks {
 public:
  translation_checks(std::string_view file, diagnostics::collector& out);

  // False when neither check is reported, so that the text checker need not call the others.
  bool active() const { return repeated_words_ || pairs_; }
  // A chapter begins; `chapter_name` names it in messages ("chapter 3 of \"Psalms\"").
  void on_chapter(std::string chapter_name);
  // One verse's text, on line `line`.
  void on_verse(std::string_view text, std::uint64_t line);
  // The chapter ends: guillemets still open are reported at the line of the first one.
  void on_chapter_end();

 private:
  void check_repeated_words(std::string_view text, std::uint64_t line);
  void check_brackets(std::string_view text, std::uint64_t line);
  void check_guillemets(std::string_view text, std::uint64_t line);
  void report_pair(std::uint64_t line, std::string_view character, std::string message);

  std::string_view file_;
  diagnostics::collector& out_;
  bool repeated_words_;
  bool pairs_;
  std::string chapter_name_;
  // For each pair of guillemets, « » then ‹ ›: the ones open in the chapter and the line of
  // the first of them.
  std::array<std::uint64_t, 2> open_{};
  std::array<std::uint64_t, 2> open_line_{};
  diagnostics::collector::hold_id hold_ = 0;  // where the first open one began, in the output
  bool held_ = false;
  struct open_bracket {
    char bracket;
    std::size_t at;
  };
  std::vector<open_bracket> brackets_;
};

}  // namespace zelbrim::check
