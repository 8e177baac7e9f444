// The verse-text kernel for SSE2: 16 bytes a block, with a store for each space put in, for the
// x86 processors without a byte shuffle. Right-to-left text is left to the scalar kernel.
#include "convert/verse_kernels.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "convert/verse_kernel_parts.h"
#include "platform/cpu_features.h"

#ifdef ZELBRIM_X86
#include <emmintrin.h>
#endif

namespace zelbrim {

#ifdef ZELBRIM_X86
namespace {

#define ZELBRIM_SSE2 __attribute__((target("sse2")))

constexpr std::size_t block_size = 16;

ZELBRIM_SSE2 inline __m128i bytes_of(char c) { return _mm_set1_epi8(c); }

// 0xFF for each byte that is a word character under the options, else 0.
template <bool Hyphen, bool Latin>
ZELBRIM_SSE2 inline __m128i word_bytes(__m128i v) {
  // Letters: with bit 5 set, 'a' to 'z' moved to the bottom of the signed range, one compare.
  __m128i folded = _mm_add_epi8(_mm_or_si128(v, bytes_of(0x20)), bytes_of(0x80 - 'a'));
  __m128i letter = _mm_cmpgt_epi8(bytes_of(-128 + 26), folded);
  __m128i digit = _mm_cmpgt_epi8(bytes_of(-128 + 10), _mm_add_epi8(v, bytes_of(0x80 - '0')));
  __m128i word = _mm_or_si128(letter, digit);
  if constexpr (Hyphen) word = _mm_or_si128(word, _mm_cmpeq_epi8(v, bytes_of('-')));
  if constexpr (Latin) {
    // 0xC0 to 0xFF but the signs 0xD7 and 0xF7 (the bytes equal to 0xF7 with bit 5 set);
    // the ordinals 0xAA and 0xBA (equal to 0xBA with bit 4 set) and the micro sign 0xB5.
    __m128i top = _mm_cmpeq_epi8(_mm_max_epu8(v, bytes_of(static_cast<char>(0xC0))), v);
    __m128i signs = _mm_cmpeq_epi8(_mm_or_si128(v, bytes_of(0x20)), bytes_of(static_cast<char>(0xF7)));
    __m128i ordinals = _mm_cmpeq_epi8(_mm_or_si128(v, bytes_of(0x10)), bytes_of(static_cast<char>(0xBA)));
    __m128i micro = _mm_cmpeq_epi8(v, bytes_of(static_cast<char>(0xB5)));
    word = _mm_or_si128(word, _mm_or_si128(_mm_andnot_si128(signs, top), _mm_or_si128(ordinals, micro)));
  }
  return word;
}

// 0xFF for each byte that this kernel leaves to the scalar one: "<" and ">" (the bytes equal
// to ">" with bit 1 set), which are escaped, and the space characters other than SP (9 to 13).
ZELBRIM_SSE2 inline __m128i scalar_bytes(__m128i v) {
  __m128i bracket = _mm_cmpeq_epi8(_mm_or_si128(v, bytes_of(2)), bytes_of('>'));
  __m128i control_space = _mm_cmpgt_epi8(bytes_of(-128 + 5), _mm_add_epi8(v, bytes_of(0x80 - 9)));
  return _mm_or_si128(bracket, control_space);
}

// Writes sixteen bytes with a space before each byte whose bit is set in `spaced`.
ZELBRIM_SSE2 inline char* spread_sixteen(__m128i bytes, std::uint32_t spaced, char* out) {
  // The bytes all at once, then for each space put in, the bytes from it on once more, one
  // further on; they are read back from a copy that has room for a whole load past any of them.
  alignas(16) unsigned char copy[32] = {};
  _mm_store_si128(reinterpret_cast<__m128i*>(copy), bytes);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
  while (spaced != 0) {
    unsigned at = static_cast<unsigned>(std::countr_zero(spaced));
    spaced &= spaced - 1;
    out[at] = ' ';
    ++out;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm_loadu_si128(reinterpret_cast<const __m128i*>(copy + at)));
  }
  return out + 16;
}

// Writes the first `valid` bytes of the block `v`; false, writing nothing, when one of them is
// left to the scalar kernel.
template <bool Hyphen, bool Latin>
ZELBRIM_SSE2 inline bool write_block(__m128i v, std::size_t valid, char*& out, block_carry& carry) {
  const std::uint32_t valid_bits = (1u << valid) - 1;
  // Classify: the bytes left to the scalar kernel, word characters, SP.
  if (static_cast<std::uint32_t>(_mm_movemask_epi8(scalar_bytes(v))) & valid_bits) return false;
  auto words = static_cast<std::uint32_t>(_mm_movemask_epi8(word_bytes<Hyphen, Latin>(v)));
  auto spaces = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, bytes_of(' '))));
  // The mask: a space before every byte that is no SP, does not open the text and does not
  // continue a word.
  std::uint32_t joined = words & (words << 1 | carry.previous_word);
  std::uint32_t spaced = ~(spaces | joined | carry.at_start) & valid_bits;
  carry.previous_word = words >> (valid - 1) & 1;
  carry.at_start = 0;
  // Store; a partial block's filler is written over later.
  out = spread_sixteen(v, spaced, out);
  out -= block_size - valid;
  return true;
}

// Writes blocks from `in` on, up to `end` or to the first block that holds a byte left to the
// scalar kernel, and returns where it stopped. It makes no call, so that the constants stay in
// registers.
template <bool Hyphen, bool Latin>
__attribute__((noinline)) ZELBRIM_SSE2 const unsigned char* write_blocks(const unsigned char* in, const unsigned char* end,
                                                               char*& out_ref, block_carry& carry_ref) {
  char* out = out_ref;
  block_carry carry = carry_ref;
  while (static_cast<std::size_t>(end - in) >= block_size &&
         write_block<Hyphen, Latin>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), block_size, out, carry))
    in += block_size;
  if (in < end && static_cast<std::size_t>(end - in) < block_size) {
    // The last partial block, from a copy: the bytes after the text may lie outside its buffer.
    auto valid = static_cast<std::size_t>(end - in);
    unsigned char block[block_size] = {};
    copy_partial_block(block, in, valid);
    if (write_block<Hyphen, Latin>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block)), valid, out, carry)) in = end;
  }
  out_ref = out;
  carry_ref = carry;
  return in;
}

template <bool Hyphen, bool Latin>
char* write_verse_sse2(const verse_forms& forms, const unsigned char* in, std::size_t size, char* out,
                      verse_carry& state) {
  block_carry carry(state);
  const unsigned char* const end = in + size;
  while ((in = write_blocks<Hyphen, Latin>(in, end, out, carry)) != end) {
    std::size_t count = std::min(block_size, static_cast<std::size_t>(end - in));
    out = write_scalar_block(forms, in, count, out, carry);
    in += count;
  }
  if (size > 0) state = carry.state();
  return out;
}

#undef ZELBRIM_SSE2

// Indexed by hyphen_mode * 2 + latin_letters_mode.
constexpr verse_kernel_fn kernels[4] = {
    write_verse_sse2<false, false>, write_verse_sse2<false, true>,
    write_verse_sse2<true, false>,  write_verse_sse2<true, true>,
};

}  // namespace
#endif

verse_kernel_fn sse2_verse_kernel(const run_options& options) {
#ifdef ZELBRIM_X86
  if (!cpu_supports(instruction_set::sse2) || options.rtl_mode) return nullptr;
  return kernels[options.hyphen_mode * 2 + options.latin_letters_mode];
#else
  (void)options;
  return nullptr;
#endif
}

}  // namespace zelbrim
