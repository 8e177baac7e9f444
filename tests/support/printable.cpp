/*
 * Builds the text byte by byte through a chain of escape tests and marks a cut with three dots.
 */
#include "printable.h"

#include <cstdio>

namespace zelbrim::testing {

std::string printable(std::string_view bytes, std::size_t most) {
  std::string text;
  for (char c : bytes.substr(0, most)) {
    // Unsigned, so that 0xE9 prints as \xE9; a signed char would be sign-extended to eight digits.
    auto u = static_cast<unsigned char>(c);
    if (c == '\n') {
      text += "\\n";
    } else if (c == '\r') {
      text += "\\r";
    } else if (c == '\t') {
      text += "\\t";
    } else if (c == '\\') {
      text += "\\\\";
    } else if (u >= 32 && u < 127) {
      text += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      text += hex;
    }
  }
  if (bytes.size() > most) text += "...";
  return text;
}

}  // namespace zelbrim::testing
