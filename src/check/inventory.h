// The inventory of a text: each byte value its verse texts use, or with --utf8 each character,
// how often, and where first, which is how a translator finds a stray character.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace zelbrim::check {

class byte_inventory {
 public:
  // Counts bytes, or with `characters` the characters of UTF-8 text.
  explicit byte_inventory(bool characters = false) : characters_(characters) {}
  // Whether it counts characters.
  bool counts_characters() const { return characters_; }
  // Counts one verse's text, on line `line` of `file` (a name that lives as long as the run):
  // its bytes, or its characters, read as `utf8` text (each byte of no sequence apart) or as
  // ISO-8859-1.
  void on_verse(std::string_view text, std::string_view file, std::uint64_t line, bool utf8 = false);
  // One line per byte value used, by byte: "HEX QUOTED COUNT FILE:LINE", as `e9 "é" 12
  // text.txt:40`, the character quoted as diagnostics quote input, the file name printable.
  // Counting characters, one per character by code point, with its UTF-8 bytes, as `U+00E9
  // c3a9 "é" 12 text.txt:40`, then each byte that is not UTF-8 as `not-utf8 e9 "\xe9" 1 ...`.
  std::string lines() const;

 private:
  struct place {
    std::uint64_t count = 0;
    std::uint64_t first_line = 0;
    std::string_view first_file;
  };
  void count(place& at, std::string_view file, std::uint64_t line);

  bool characters_;
  std::array<place, 256> bytes_{};  // by byte; counting characters, ASCII and the stray bytes
  std::map<char32_t, place> beyond_ascii_;  // counting characters, those above U+007F
};

}  // namespace zelbrim::check
