// The verse-text kernel for AVX2: 32 bytes a block, spread apart eight at a time.
#include "convert/verse_kernels.h"

#include <cstddef>
#include <cstdint>

#include "convert/verse_kernel_parts.h"
#include "platform/cpu_features.h"

// Windows builds, where 32-byte registers may not be used, leave this kernel out and take the
// SSSE3 one.
#ifdef ZELBRIM_X86_AVX2
#include <immintrin.h>
#endif

namespace zelbrim {

#ifdef ZELBRIM_X86_AVX2
namespace {

#define ZELBRIM_AVX2 __attribute__((target("avx2")))

constexpr std::size_t block_size = 32;

ZELBRIM_AVX2 inline __m256i bytes_of(int c) { return _mm256_set1_epi8(static_cast<char>(c)); }

ZELBRIM_AVX2 inline __m256i both_lanes(const std::uint8_t (&table)[16]) {
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(table)));
}

// The kernel's constants, in registers for the whole call.
struct constants {
  __m256i space, low_four, saturate, word_low, word_high, scalar_low, scalar_high;
  ZELBRIM_AVX2 explicit constants(const vector_constants& c)
      : space(both_lanes(c.space)),
        low_four(both_lanes(c.low_four)),
        saturate(both_lanes(c.saturate)),
        word_low(both_lanes(c.word.low)),
        word_high(both_lanes(c.word.high)),
        scalar_low(both_lanes(c.scalar.low)),
        scalar_high(both_lanes(c.scalar.high)) {}
};

// The low and the high four bits of each byte, to look the byte up in a pair of nibble tables.
struct halves {
  __m256i low, high;
};

ZELBRIM_AVX2 inline __m256i look_up(__m256i low_table, __m256i high_table, const halves& h) {
  return _mm256_and_si256(_mm256_shuffle_epi8(low_table, h.low), _mm256_shuffle_epi8(high_table, h.high));
}

// Each byte from 0x40 to 0x7F as its right-to-left written form; every other byte unchanged.
ZELBRIM_AVX2 inline __m256i map_rtl_letters(__m256i v) {
  // Row k serves the bytes 0x40 + 16k to 0x4F + 16k: their index in the row lands in 0x70 to
  // 0x7F, and every other byte saturates to 0x80 or more, which the shuffle turns into 0.
  __m256i index = _mm256_sub_epi8(v, bytes_of(0x40));
  __m256i delta = _mm256_setzero_si256();
  for (const rtl_delta_row& row : rtl_delta_rows) {
    delta = _mm256_or_si256(delta, _mm256_shuffle_epi8(both_lanes(row.delta), _mm256_adds_epu8(index, bytes_of(0x70))));
    index = _mm256_sub_epi8(index, bytes_of(16));
  }
  return _mm256_xor_si256(v, delta);
}

// Writes eight bytes, the low half of `source`, with a space before each byte whose bit is set
// in the mask of the spread table's row at `offset`; the shuffle takes the spaces from the
// high half.
ZELBRIM_AVX2 inline char* spread_row(__m128i source, std::size_t offset, char* out) {
  const auto* row = reinterpret_cast<const unsigned char*>(spread_table.data()) + offset;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   _mm_shuffle_epi8(source, _mm_load_si128(reinterpret_cast<const __m128i*>(row))));
  return out + row[offsetof(spread_entry, length)];
}

// Writes the first `valid` bytes of the block `v`, in which no byte is left to the scalar
// kernel; `h` holds its halves.
template <bool Rtl>
ZELBRIM_AVX2 inline char* write_block(__m256i v, const halves& h, std::size_t valid, char* out, block_carry& carry,
                                      const constants& k) {
  // Classify: word characters (any bit left after the lookup) and SP.
  __m256i word = look_up(k.word_low, k.word_high, h);
  auto words = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_adds_epu8(word, k.saturate)));
  auto spaces = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, k.space)));
  // The mask: a space before every byte that is no SP, does not open the text and does not
  // continue a word.
  std::uint32_t joined = words & (words << 1 | carry.previous_word);
  std::uint32_t spaced = ~(spaces | joined | carry.at_start);
  if (valid < block_size) spaced &= (1u << valid) - 1;
  carry.previous_word = words >> (valid - 1) & 1;
  carry.at_start = 0;
  // Map: the right-to-left letters, after the spacing rule has seen the bytes as handed in.
  if constexpr (Rtl) v = map_rtl_letters(v);
  // Shuffle and store, eight bytes at a time, each with spaces beside it for the shuffle to
  // take; a partial block's filler is written over later.
  __m256i even = _mm256_unpacklo_epi64(v, k.space);  // bytes 0 to 7 and 16 to 23
  __m256i odd = _mm256_unpackhi_epi64(v, k.space);   // bytes 8 to 15 and 24 to 31
  // The four table rows at once: each byte of the mask times the size of a row.
  alignas(16) std::uint16_t rows[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(rows),
                  _mm_slli_epi16(_mm_cvtepu8_epi16(_mm_cvtsi32_si128(static_cast<int>(spaced))), 5));
  out = spread_row(_mm256_castsi256_si128(even), rows[0], out);
  out = spread_row(_mm256_castsi256_si128(odd), rows[1], out);
  if (valid <= block_size / 2) return out - (block_size / 2 - valid);  // a short last block
  out = spread_row(_mm256_extracti128_si256(even, 1), rows[2], out);
  out = spread_row(_mm256_extracti128_si256(odd, 1), rows[3], out);
  return out - (block_size - valid);
}

// Splits the block into halves; true when a byte of it is left to the scalar kernel.
ZELBRIM_AVX2 inline bool needs_scalar(__m256i v, halves& h, const constants& k) {
  h.low = _mm256_and_si256(v, k.low_four);
  h.high = _mm256_and_si256(_mm256_srli_epi16(v, 4), k.low_four);
  return !_mm256_testz_si256(_mm256_shuffle_epi8(k.scalar_low, h.low), _mm256_shuffle_epi8(k.scalar_high, h.high));
}

template <bool Rtl>
ZELBRIM_AVX2 char* write_verse_avx2(const verse_forms& forms, const unsigned char* in, std::size_t size,
                                    char* out, verse_carry& state) {
  const constants k(forms.vectors);
  block_carry carry(state);
  const unsigned char* const end = in + size;
  halves h;
  for (std::size_t blocks = size / block_size; blocks > 0; --blocks, in += block_size) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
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
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(block), k.space);
    copy_partial_block(block, in, valid);
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
    if (needs_scalar(v, h, k))
      out = write_scalar_block(forms, in, valid, out, carry);
    else
      out = write_block<Rtl>(v, h, valid, out, carry, k);
  }
  state = carry.state();  // unchanged for an empty text
  return out;
}

#undef ZELBRIM_AVX2

}  // namespace
#endif

verse_kernel_fn avx2_verse_kernel(const run_options& options) {
#ifdef ZELBRIM_X86_AVX2
  if (!cpu_supports(instruction_set::avx2)) return nullptr;
  return options.rtl_mode ? write_verse_avx2<true> : write_verse_avx2<false>;
#else
  (void)options;
  return nullptr;
#endif
}

}  // namespace zelbrim
