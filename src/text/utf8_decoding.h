// The decoding of a line in place, and what it found, for utf8_input and its tests.
#pragma once

#include <bitset>
#include <cstddef>
#include <span>
#include <unordered_set>
#include <vector>

#include "platform/cpu_features.h"
#include "text/script_census.h"

namespace zelbrim {

// What decoding found in one line: the characters written as "?" and the bytes kept as they
// are, each once, in the order of their first appearance.
class utf8_findings {
 public:
  // Forgets everything, for the next line.
  void clear();
  // Whether the line so far has neither.
  bool empty() const { return unconvertible_.empty() && invalid_bytes_.empty(); }
  // Adds a character written as "?", unless it is there already.
  void add_unconvertible(char32_t character);
  // Adds a byte kept as it is, unless it is there already.
  void add_invalid_byte(unsigned char byte);
  // The characters, as code points.
  std::span<const char32_t> unconvertible() const { return unconvertible_; }
  // The bytes, as values 128 to 255.
  std::span<const char32_t> invalid_bytes() const { return invalid_bytes_; }
  // Every character written as "?", by script, over all lines: clear() leaves it.
  script_census census;
  // Whether the line held a byte above 127: its caller may have known only part of it to be ASCII.
  bool above_ascii = false;

 private:
  // Past this many characters a set answers whether one is new; below it the list does.
  static constexpr std::size_t list_search_limit = 16;

  std::vector<char32_t> unconvertible_;
  std::unordered_set<char32_t> unconvertible_seen_;
  std::vector<char32_t> invalid_bytes_;
  std::bitset<256> invalid_seen_;
};

// Decodes the UTF-8 text [text, text + size) in place into ISO-8859-1 bytes (no form is longer
// than its sequence) and returns their count. The bytes before `first_high` are ASCII, and
// stay. `findings` gathers what could not be decoded; it is not cleared first.
std::size_t decode_utf8(char* text, std::size_t size, std::size_t first_high, utf8_findings& findings);

// decode_utf8 from [text, text + size) into `decoded`, which has room for `size` bytes and is
// apart from the text, and returns the decoded length: the same bytes and findings, with the
// letters of U+0080 to U+00FF decoded by vector steps (32 bytes with AVX2, else 16).
std::size_t decode_utf8_into(const char* text, std::size_t size, std::size_t first_high, char* decoded,
                             utf8_findings& findings);

// decode_utf8_into by the steps of `widest`, or of the widest set below it that this CPU runs:
// for the tests, which hold every set's steps to the reference.
std::size_t decode_utf8_into_by(instruction_set widest, const char* text, std::size_t size, std::size_t first_high,
                                char* decoded, utf8_findings& findings);

}  // namespace zelbrim
