// The reference verse-text kernel, one byte at a time, and the choice of kernel for the CPU.
#include "convert/right_to_left.h"
#include "convert/verse_kernels.h"

#include <iterator>
#include <string_view>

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

std::vector<verse_kernel> supported_verse_kernels(const run_options& options) {
  std::vector<verse_kernel> list = {{"scalar", write_verse_scalar}};
  if (verse_kernel_fn sse2 = sse2_verse_kernel(options)) list.push_back({"sse2", sse2});
  if (verse_kernel_fn ssse3 = ssse3_verse_kernel(options)) list.push_back({"ssse3", ssse3});
  if (verse_kernel_fn avx2 = avx2_verse_kernel(options)) list.push_back({"avx2", avx2});
  return list;
}

verse_kernel chosen_verse_kernel(const run_options& options) {
  std::vector<verse_kernel> list = supported_verse_kernels(options);
#ifdef ZELBRIM_VERSE_KERNEL
  // A test build takes the kernel that a CPU without the sets after the named one would: the
  // last one up to it (SSE2 has none for right-to-left text, so that takes the scalar one).
  constexpr std::string_view order[] = {"scalar", "sse2", "ssse3", "avx2"};
  constexpr auto rank = [order](std::string_view name) {
    std::size_t r = 0;
    while (r < std::size(order) && order[r] != name) ++r;
    return r;
  };
  static_assert(rank(ZELBRIM_VERSE_KERNEL) < std::size(order), "ZELBRIM_VERSE_KERNEL names no kernel");
  while (list.size() > 1 && rank(list.back().name) > rank(ZELBRIM_VERSE_KERNEL)) list.pop_back();
#endif
  return list.back();
}

}  // namespace zelbrim
