// The option flags, final before the first byte of output.
#pragma once

namespace zelbrim {

struct run_options {
  bool rtl_mode = false;     // option h: right-to-left transliterated text
  bool hyphen_mode = false;  // option d: the hyphen is a word character
  bool latin_letters_mode = false;  // option l: Latin-1 letters above 127 are word characters
  bool utf8_mode = false;    // option u: the books file and the text are UTF-8
};

}  // namespace zelbrim
