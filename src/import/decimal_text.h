// Numbers written into the text as zelbrim reads them back: decimal digits, no sign.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zelbrim::import {

// Appends the digits of `number` (taken as unsigned, as it was read), then `after` unless it
// is NUL, in one append: the verse path writes a number and its space for every verse.
inline void append_decimal(std::string& out, std::int32_t number, char after = '\0') {
  char digits[12];
  char* end = digits + sizeof digits;
  char* p = end;
  if (after != '\0') *--p = after;
  auto value = static_cast<std::uint32_t>(number);
  do {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  out.append(p, static_cast<std::size_t>(end - p));
}

}  // namespace zelbrim::import
