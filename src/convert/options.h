// The two option flags, final before the first byte of output.
#pragma once

namespace zelbrim {

struct run_options {
  bool rtl_mode = false;     // option h: right-to-left transliterated text
  bool hyphen_mode = false;  // option d: the hyphen is a word character
};

}  // namespace zelbrim
