#include "convert/right_to_left.h"

#include <algorithm>

namespace zelbrim {

void reverse_if_rtl(std::span<char> text, bool rtl_mode) {
  if (rtl_mode) std::reverse(text.begin(), text.end());
}

}  // namespace zelbrim
