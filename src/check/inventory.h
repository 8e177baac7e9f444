// The inventory of a text: each byte value its verse texts use, how often, and where first,
// which is how a translator finds a stray character.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zelbrim::check {

class byte_inventory {
 public:
  // Counts the bytes of one verse's text, on line `line` of `file` (a name that lives as
  // long as the run).
  void on_verse(std::string_view text, std::string_view file, std::uint64_t line);
  // One line per byte value used, by byte: "HEX QUOTED COUNT FILE:LINE", as `e9 "\xe9" 12
  // text.txt:40`, the character quoted as diagnostics quote input, the file name printable.
  std::string lines() const;

 private:
  std::array<std::uint64_t, 256> counts_{};
  std::array<std::uint64_t, 256> first_line_{};
  std::array<std::string_view, 256> first_file_{};
};

}  // namespace zelbrim::check
