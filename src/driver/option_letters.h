// zelbrim's options, each told by its first letter: one table that the driver reads them by
// and the shell completion offers them from.
#pragma once

#include <array>

#include "convert/options.h"

namespace zelbrim {

// An option letter and the flag it sets.
struct option_letter {
  char letter;
  bool run_options::*flag;
};

inline constexpr std::array<option_letter, 4> option_letters{{
    {'h', &run_options::rtl_mode},
    {'d', &run_options::hyphen_mode},
    {'l', &run_options::latin_letters_mode},
    {'u', &run_options::utf8_mode},
}};

}  // namespace zelbrim
