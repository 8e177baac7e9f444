// What a byte starts in well-formed UTF-8: how many continuation bytes follow it and the range
// the first of them must be in (the others are 80 to BF).
#pragma once

namespace zelbrim::check {

struct utf8_lead {
  int continuations;  // 0: the byte starts no multi-byte sequence
  unsigned char low = 0x80, high = 0xBF;
};

// Overlong forms, surrogates and code points above 10FFFF are not well-formed.
constexpr utf8_lead utf8_lead_of(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {1};
  if (lead == 0xE0) return {2, 0xA0, 0xBF};
  if (lead == 0xED) return {2, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {2};
  if (lead == 0xF0) return {3, 0x90, 0xBF};
  if (lead == 0xF4) return {3, 0x80, 0x8F};
  if (lead >= 0xF1 && lead <= 0xF3) return {3};
  return {0};
}

}  // namespace zelbrim::check
