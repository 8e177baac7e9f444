#include "convert/right_to_left.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace zelbrim {

namespace {

// The eight bytes of `x` in reverse order (compilers make this one byte-swap instruction).
constexpr std::uint64_t reversed_bytes(std::uint64_t x) {
  x = (x & 0x00FF00FF00FF00FFull) << 8 | (x >> 8 & 0x00FF00FF00FF00FFull);
  x = (x & 0x0000FFFF0000FFFFull) << 16 | (x >> 16 & 0x0000FFFF0000FFFFull);
  return x << 32 | x >> 32;
}

}  // namespace

void reverse_if_rtl(std::span<char> text, bool rtl_mode) {
  if (!rtl_mode) return;
  char* left = text.data();
  char* right = left + text.size();
  // Eight bytes from each end at a time, each reversed and put at the other end.
  while (right - left >= 16) {
    std::uint64_t front, back;
    std::memcpy(&front, left, 8);
    std::memcpy(&back, right - 8, 8);
    front = reversed_bytes(front);
    back = reversed_bytes(back);
    std::memcpy(left, &back, 8);
    std::memcpy(right - 8, &front, 8);
    left += 8;
    right -= 8;
  }
  for (; right - left >= 2; ++left, --right) std::swap(*left, right[-1]);
}

}  // namespace zelbrim
