// Byte classes shared by the books-file reader, the text reader and the markup writer.
// The classes are fixed by the text format, not by any locale: bytes 128 to 255 and NUL are
// in no class.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zelbrim {

inline constexpr std::uint8_t class_space = 1;   // HT, LF, VT, FF, CR, SP
inline constexpr std::uint8_t class_digit = 2;   // 0 to 9
inline constexpr std::uint8_t class_letter = 4;  // A to Z, a to z

inline constexpr std::array<std::uint8_t, 256> byte_classes = [] {
  std::array<std::uint8_t, 256> table{};
  for (int c = 9; c <= 13; ++c) table[c] = class_space;
  table[' '] = class_space;
  for (int c = '0'; c <= '9'; ++c) table[c] = class_digit;
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = class_letter;
  for (int c = 'a'; c <= 'z'; ++c) table[c] = class_letter;
  return table;
}();

constexpr bool is_space(char c) { return byte_classes[static_cast<unsigned char>(c)] & class_space; }
constexpr bool is_digit(char c) { return byte_classes[static_cast<unsigned char>(c)] & class_digit; }
constexpr bool is_letter(char c) { return byte_classes[static_cast<unsigned char>(c)] & class_letter; }

// ASCII letters a to z as A to Z; every other byte, 128 to 255 included, is itself.
constexpr char fold_ascii_case(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// True when the two are the same bytes but for the case of the ASCII letters.
constexpr bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold_ascii_case(a[i]) != fold_ascii_case(b[i])) return false;
  return true;
}

// The letters of ISO-8859-1 above 127: 0xC0 to 0xFF but the multiplication and division
// signs, and the feminine and masculine ordinals and the micro sign.
constexpr bool is_latin1_letter(unsigned char c) {
  return (c >= 0xC0 && c != 0xD7 && c != 0xF7) || c == 0xAA || c == 0xB5 || c == 0xBA;
}

// The ISO-8859-1 capitals 0xC0 to 0xDE (but the multiplication sign) as their small letters,
// ASCII A to Z as a to z; every other byte is itself. The sharp s (0xDF) and y with
// diaeresis (0xFF) have no capital in ISO-8859-1, so they fold to nothing else.
constexpr unsigned char fold_latin1_case(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<unsigned char>(c + 32);
  return c;
}

// Value of the run of digits at `p` (which must start with a digit), accumulated in 32 bits
// and wrapped into the signed range: 4294967297 reads as 1, 2147483648 as -2147483648.
// Returns the value and sets `p` past the run.
template <typename Char>
constexpr std::int32_t read_digit_run(Char*& p, Char* end) {
  std::uint32_t value = 0;
  while (p != end && is_digit(*p)) {
    value = value * 10u + static_cast<std::uint32_t>(*p - '0');
    ++p;
  }
  return static_cast<std::int32_t>(value);
}

template <typename Char>
constexpr Char* skip_spaces(Char* p, Char* end) {
  while (p != end && is_space(*p)) ++p;
  return p;
}

}  // namespace zelbrim
