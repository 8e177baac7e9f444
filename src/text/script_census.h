// The scripts of the characters that ISO-8859-1 lacks, counted over a text read as UTF-8, and
// the one decision both programs make from them: whether most of the text's letters are beyond
// ISO-8859-1, so that the document would be mostly "?".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zelbrim {

// The scripts that are told apart by name; `other` is every other character beyond U+00FF.
enum class script { greek, cyrillic, hebrew, arabic, chinese, other };
inline constexpr std::size_t script_count = 6;

// The script of a character beyond U+00FF.
script script_of(char32_t character);

// The script's name as the reports give it ("Greek"); `other` has none and gives "".
std::string_view script_name(script which);

class script_census {
 public:
  // A character written as "?".
  void add_beyond(char32_t character) { ++beyond_[static_cast<std::size_t>(script_of(character))]; }
  // `count` letters that ISO-8859-1 holds.
  void add_latin1_letters(std::uint64_t count) { latin1_letters_ += count; }
  // Adds what `other` counted.
  void add(const script_census& other);

  // Characters written as "?", of all scripts.
  std::uint64_t beyond() const;
  // Whether those outnumber the letters that ISO-8859-1 holds: the document is mostly "?".
  bool mostly_beyond() const { return beyond() > latin1_letters_; }
  // The script with the most characters written as "?".
  script main_script() const;

 private:
  std::array<std::uint64_t, script_count> beyond_{};
  std::uint64_t latin1_letters_ = 0;
};

}  // namespace zelbrim
