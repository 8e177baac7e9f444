// The verse-text kernel for SSSE3: 16 bytes a block, spread apart eight at a time.
#include "convert/verse_kernels.h"

#include <cstddef>
#include <cstdint>

#include "convert/verse_kernel_parts.h"
#include "platform/cpu_features.h"

#ifdef ZELBRIM_X86
#include <tmmintrin.h>
#endif

namespace zelbrim {

#ifdef ZELBRIM_X86
namespace {

#define ZELBRIM_SSSE3 __attribute__((target("ssse3")))

constexpr std::size_t block_size = 16;

ZELBRIM_SSSE3 inline __m128i bytes_of(int c) { return _mm_set1_epi8(static_cast<char>(c)); }

ZELBRIM_SSSE3 inline __m128i load_table(const std::uint8_t (&table)[16]) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(table));
}

// The kernel's constants, in registers for the whole call.
struct constants {
  __m128i space, low_four, saturate, word_low, word_high, scalar_low, scalar_high;
  ZELBRIM_SSSE3 explicit constants(const vector_constants& c)
      : space(load_table(c.space)),
        low_four(load_table(c.low_four)),
        saturate(load_table(c.saturate)),
        word_low(load_table(c.word.low)),
        word_high(load_table(c.word.high)),
        scalar_low(load_table(c.scalar.low)),
        scalar_high(load_table(c.scalar.high)) {}
};

// The low and the high four bits of each byte, to look the byte up in a pair of nibble tables.
struct halves {
  __m128i low, high;
};

ZELBRIM_SSSE3 inline __m128i look_up(__m128i low_table, __m128i high_table, const halves& h) {
  return _mm_and_si128(_mm_shuffle_epi8(low_table, h.low), _mm_shuffle_epi8(high_table, h.high));
}

// Each byte from 0x40 to 0x7F as its right-to-left written form; every other byte unchanged.
ZELBRIM_SSSE3 inline __m128i map_rtl_letters(__m128i v) {
  // Row k serves the bytes 0x40 + 16k to 0x4F + 16k: their index in the row lands in 0x70 to
  // 0x7F, and every other byte saturates to 0x80 or more, which the shuffle turns into 0.
  __m128i index = _mm_sub_epi8(v, bytes_of(0x40));
  __m128i delta = _mm_setzero_si128();
  for (const rtl_delta_row& row : rtl_delta_rows) {
    delta = _mm_or_si128(delta, _mm_shuffle_epi8(load_table(row.delta), _mm_adds_epu8(index, bytes_of(0x70))));
    index = _mm_sub_epi8(index, bytes_of(16));
  }
  return _mm_xor_si128(v, delta);
}

// Writes eight bytes, the low half of `source`, with a space before each byte whose bit is set
// in `mask`; the shuffle takes the spaces from the high half.
ZELBRIM_SSSE3 inline char* spread_eight(__m128i source, std::uint32_t mask, char* out) {
  const spread_entry& entry = spread_table[mask];
  __m128i shuffle = _mm_load_si128(reinterpret_cast<const __m128i*>(entry.shuffle));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(source, shuffle));
  return out + entry.length;
}

// Writes the first `valid` bytes of the block `v`, in which no byte is left to the scalar
// kernel; `h` holds its halves.
template <bool Rtl>
ZELBRIM_SSSE3 inline char* write_block(__m128i v, const halves& h, std::size_t valid, char* out, block_carry& carry,
                                      const constants& k) {
  // Classify: word characters (any bit left after the lookup) and SP.
  __m128i word = look_up(k.word_low, k.word_high, h);
  auto words = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_adds_epu8(word, k.saturate)));
  auto spaces = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, k.space)));
  // The mask: a space before every byte that is no SP, does not open the text and does not
  // continue a word.
  std::uint32_t joined = words & (words << 1 | carry.previous_word);
  std::uint32_t spaced = ~(spaces | joined | carry.at_start);
  spaced &= (1u << valid) - 1;
  carry.previous_word = words >> (valid - 1) & 1;
  carry.at_start = 0;
  // Map: the right-to-left letters, after the spacing rule has seen the bytes as handed in.
  if constexpr (Rtl) v = map_rtl_letters(v);
  // Shuffle and store, eight bytes at a time, each with spaces beside it for the shuffle to
  // take; a partial block's filler is written over later.
  out = spread_eight(_mm_unpacklo_epi64(v, k.space), spaced & 0xFF, out);
  out = spread_eight(_mm_unpackhi_epi64(v, k.space), spaced >> 8, out);
  return out - (block_size - valid);
}

// Splits the block into halves; true when a byte of it is left to the scalar kernel.
ZELBRIM_SSSE3 inline bool needs_scalar(__m128i v, halves& h, const constants& k) {
  h.low = _mm_and_si128(v, k.low_four);
  h.high = _mm_and_si128(_mm_srli_epi16(v, 4), k.low_four);
  __m128i scalar = look_up(k.scalar_low, k.scalar_high, h);
  return _mm_movemask_epi8(_mm_cmpeq_epi8(scalar, _mm_setzero_si128())) != 0xFFFF;
}

template <bool Rtl>
ZELBRIM_SSSE3 char* write_verse_ssse3(const verse_forms& forms, const unsigned char* in, std::size_t size,
                                    char* out, verse_carry& state) {
  const constants k(forms.vectors);
  block_carry carry(state);
  const unsigned char* const end = in + size;
  halves h;
  for (std::size_t blocks = size / block_size; blocks > 0; --blocks, in += block_size) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    if (needs_scalar(v, h, k))
      out = write_scalar_block(forms, in, block_size, out, carry);
    else
      out = write_block<Rtl>(v, h, block_size, out, carry, k);
  }
  if (in < end) {
    // The last partial block, from a copy (the bytes after the text may lie outside its
    // buffer), filled out with SP, which the scalar kernel is not needed for.
    auto valid = static_cast<std::size_t>(end - in);
    unsigned char block[block_size];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(block), k.space);
    copy_partial_block(block, in, valid);
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
    if (needs_scalar(v, h, k))
      out = write_scalar_block(forms, in, valid, out, carry);
    else
      out = write_block<Rtl>(v, h, valid, out, carry, k);
  }
  state = carry.state();  // unchanged for an empty text
  return out;
}

#undef ZELBRIM_SSSE3

}  // namespace
#endif

verse_kernel_fn ssse3_verse_kernel(const run_options& options) {
#ifdef ZELBRIM_X86
  if (!cpu_supports(instruction_set::ssse3)) return nullptr;
  return options.rtl_mode ? write_verse_ssse3<true> : write_verse_ssse3<false>;
#else
  (void)options;
  return nullptr;
#endif
}

}  // namespace zelbrim
