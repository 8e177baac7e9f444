// Right-to-left mode (option h), for texts in a Latin transliteration of Hebrew.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace zelbrim {

struct rtl_letter {
  char source;           // an ASCII letter of the transliteration
  std::uint8_t target;   // an ISO-8859-8 Hebrew letter
};

// Upper-case K, M, N, P and U are the final forms; s and v share shin.
inline constexpr std::array<rtl_letter, 28> rtl_letter_map = {{
    {'a', 0xE0}, {'b', 0xE1}, {'g', 0xE2}, {'d', 0xE3}, {'h', 0xE4}, {'w', 0xE5}, {'z', 0xE6},
    {'x', 0xE7}, {'j', 0xE8}, {'y', 0xE9}, {'K', 0xEA}, {'k', 0xEB}, {'l', 0xEC}, {'M', 0xED},
    {'m', 0xEE}, {'N', 0xEF}, {'n', 0xF0}, {'o', 0xF1}, {'e', 0xF2}, {'P', 0xF3}, {'p', 0xF4},
    {'U', 0xF5}, {'u', 0xF6}, {'q', 0xF7}, {'r', 0xF8}, {'s', 0xF9}, {'v', 0xF9}, {'t', 0xFA},
}};

// Every byte to what it becomes in a right-to-left verse text: the map's letters to Hebrew
// letters, every other byte to itself.
inline constexpr std::array<std::uint8_t, 256> rtl_byte_map = [] {
  std::array<std::uint8_t, 256> table{};
  for (int c = 0; c < 256; ++c) table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c);
  for (auto it = rtl_letter_map.rbegin(); it != rtl_letter_map.rend(); ++it)
    table[static_cast<unsigned char>(it->source)] = it->target;  // the first row wins
  return table;
}();

// In right-to-left mode, the byte's Hebrew letter when it has one; otherwise the byte itself.
constexpr char map_rtl_char(char c, bool rtl_mode) {
  return rtl_mode ? static_cast<char>(rtl_byte_map[static_cast<unsigned char>(c)]) : c;
}

// In right-to-left mode, puts the bytes of `text` in reverse order; otherwise does nothing.
void reverse_if_rtl(std::span<char> text, bool rtl_mode);

}  // namespace zelbrim
