// The reference verse-text kernel, one byte at a time, and the forms it writes.
#include "convert/verse_kernels.h"

#include <cstring>

#include "convert/right_to_left.h"
#include "convert/verse_kernel_parts.h"

namespace zelbrim {

verse_forms::verse_forms(const run_options& run)
    : options(run), after{}, carry_after{}, vectors{word_nibble_tables(run), scalar_nibble_tables, {}, {}, {}} {
  std::memset(vectors.space, ' ', 16);
  std::memset(vectors.low_four, 0x0F, 16);
  std::memset(vectors.saturate, 0x7F, 16);
  for (unsigned byte = 0; byte < 256; ++byte) {
    auto c = static_cast<unsigned char>(byte);
    bool space = byte_classes[c] & class_space;
    bool word = is_verse_word_char(c, options);
    carry_after[byte] = word ? verse_carry::after_word : verse_carry::after_other;
    for (verse_carry before : {verse_carry::at_start, verse_carry::after_word, verse_carry::after_other}) {
      form& f = after[static_cast<std::size_t>(before)][byte];
      if (space) {
        f.bytes[f.length++] = ' ';  // every space character is written as one space, and only that
        continue;
      }
      // The first byte gets no space, nor a word character right after another.
      bool joined = before == verse_carry::at_start || (word && before == verse_carry::after_word);
      if (!joined) f.bytes[f.length++] = ' ';
      if (c == '<' || c == '>') f.bytes[f.length++] = '\\';
      f.bytes[f.length++] = c == '<' || c == '>' ? static_cast<char>(c) : map_rtl_char(static_cast<char>(c), options.rtl_mode);
    }
  }
}

char* write_verse_scalar(const verse_forms& forms, const unsigned char* in, std::size_t size, char* out,
                         verse_carry& carry) {
  return write_verse_bytes(forms, in, size, out, carry);
}

}  // namespace zelbrim
