// What the verse-text kernels share among themselves and no user of them needs: each byte's
// written form, the tables the vector kernels look bytes up in, their state between blocks and
// the scalar loop they fall back to. Included only by the kernels, their choice, the markup
// writer that makes the forms, and the kernels' tests, fuzz target and benchmarks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/right_to_left.h"
#include "convert/verse_kernels.h"

namespace zelbrim {

// A set of bytes as two tables of sixteen, for the vector kernels' byte shuffle: a byte is in
// the set when the entry of its low four bits and the entry of its high four bits share a bit.
// Each bit stands for a rectangle of high and low halves.
struct nibble_tables {
  alignas(16) std::uint8_t low[16];
  alignas(16) std::uint8_t high[16];
  constexpr bool contains(unsigned char c) const { return (low[c & 15] & high[c >> 4]) != 0; }
};

// What the SSSE3 and AVX2 kernels look up and compare with, for one set of options. They load it
// once per call; built from immediates, GCC would make each constant again inside the loop.
struct vector_constants {
  nibble_tables word;    // the word characters
  nibble_tables scalar;  // the bytes left to the scalar kernel
  alignas(16) std::uint8_t space[16];     // SP
  alignas(16) std::uint8_t low_four[16];  // 0x0F, the low four bits
  alignas(16) std::uint8_t saturate[16];  // 0x7F: added with saturation, sets bit 7 of any byte but 0
};

// Each byte's written form after each kind of byte before it, for one set of options.
struct verse_forms {
  struct form {
    char bytes[4];  // the bytes written, then filler: four make one store
    std::uint8_t length;
  };
  explicit verse_forms(const run_options& options);

  run_options options;
  std::array<std::array<form, 256>, 3> after;  // indexed by verse_carry, then by the byte
  std::array<verse_carry, 256> carry_after;    // what the byte leaves for the next one
  vector_constants vectors;
};

// The word characters under `options`, in eight rectangles.
constexpr nibble_tables word_nibble_tables(const run_options& options) {
  struct rectangle {
    bool used;
    std::uint16_t highs, lows;  // bit n for the half n
  };
  constexpr std::uint16_t all = 0xFFFF;
  const rectangle rectangles[8] = {
      {true, 1 << 4 | 1 << 6, all & ~1},            // A to O, a to o
      {true, 1 << 5 | 1 << 7, 0x07FF},              // P to Z, p to z
      {true, 1 << 3, 0x03FF},                       // 0 to 9
      {options.hyphen_mode, 1 << 2, 1 << 0xD},      // -
      {options.latin_letters_mode, 1 << 0xC | 1 << 0xE, all},             // 0xC0 to 0xCF, 0xE0 to 0xEF
      {options.latin_letters_mode, 1 << 0xD | 1 << 0xF, all & ~(1 << 7)}, // 0xD0 to 0xDF, 0xF0 to 0xFF but 0xD7, 0xF7
      {options.latin_letters_mode, 1 << 0xA | 1 << 0xB, 1 << 0xA},        // 0xAA, 0xBA
      {options.latin_letters_mode, 1 << 0xB, 1 << 5},                     // 0xB5
  };
  nibble_tables tables{};
  for (unsigned bit = 0; bit < 8; ++bit) {
    if (!rectangles[bit].used) continue;
    for (unsigned half = 0; half < 16; ++half) {
      if (rectangles[bit].highs >> half & 1) tables.high[half] |= static_cast<std::uint8_t>(1 << bit);
      if (rectangles[bit].lows >> half & 1) tables.low[half] |= static_cast<std::uint8_t>(1 << bit);
    }
  }
  return tables;
}

// The bytes that the SSSE3 and AVX2 kernels leave to the scalar one: "<" and ">", which are
// escaped, and every control byte (0 to 31), among them the space characters other than SP.
// (The SSE2 kernel compares instead of looking up, and leaves only "<", ">" and 9 to 13.)
inline constexpr nibble_tables scalar_nibble_tables = [] {
  nibble_tables tables{};
  for (unsigned half = 0; half < 16; ++half) tables.low[half] = 1;  // 0x00 to 0x1F
  tables.high[0] = tables.high[1] = 1;
  tables.low[0xC] |= 2;  // 0x3C, 0x3E
  tables.low[0xE] |= 2;
  tables.high[3] = 2;
  return tables;
}();

// The vector kernels for `options`, or nullptr where the compiler, the target or the CPU has
// none.
verse_kernel_fn sse2_verse_kernel(const run_options& options);
verse_kernel_fn ssse3_verse_kernel(const run_options& options);
verse_kernel_fn avx2_verse_kernel(const run_options& options);

// The state between the blocks of a vector kernel, as bits to put into its masks.
struct block_carry {
  std::uint32_t previous_word;  // 1 when the byte before the block is a word character
  std::uint32_t at_start;       // 1 before the first byte of the text
  explicit block_carry(verse_carry carry)
      : previous_word(carry == verse_carry::after_word), at_start(carry == verse_carry::at_start) {}
  verse_carry state() const {
    return at_start ? verse_carry::at_start : previous_word ? verse_carry::after_word : verse_carry::after_other;
  }
};

// The scalar kernel's loop, inline, so that a vector kernel's loop makes no call (a call would
// cost it the vector constants in registers).
inline char* write_verse_bytes(const verse_forms& forms, const unsigned char* in, std::size_t size, char* out,
                               verse_carry& carry) {
  verse_carry state = carry;
  for (const unsigned char* end = in + size; in < end; ++in) {
    // The byte's form after the byte before it: one store, then the length it takes.
    const verse_forms::form& f = forms.after[static_cast<std::size_t>(state)][*in];
    std::memcpy(out, f.bytes, 4);
    out += f.length;
    state = forms.carry_after[*in];
  }
  carry = state;
  return out;
}

// A block that a vector kernel leaves to the scalar one: one that holds a byte to escape or a
// control byte the kernel does not write itself.
inline char* write_scalar_block(const verse_forms& forms, const unsigned char* in, std::size_t size, char* out,
                                block_carry& carry) {
  verse_carry state = carry.state();
  out = write_verse_bytes(forms, in, size, out, state);
  carry = block_carry(state);
  return out;
}

// Copies the `size` (below Width, at most 32) bytes at `in` to `block` without reading past them: a
// text's last partial block, which must not be loaded from its own place.
template <std::size_t Width>
inline void copy_partial_block(unsigned char (&block)[Width], const unsigned char* in, std::size_t size) {
  if (size >= 16) {
    std::memcpy(block, in, 16);
    std::memcpy(block + size - 16, in + size - 16, 16);
  } else if (size >= 8) {
    std::memcpy(block, in, 8);
    std::memcpy(block + size - 8, in + size - 8, 8);
  } else if (size >= 4) {
    std::memcpy(block, in, 4);
    std::memcpy(block + size - 4, in + size - 4, 4);
  } else if (size > 0) {
    block[0] = in[0];
    block[size / 2] = in[size / 2];
    block[size - 1] = in[size - 1];
  }
}

// For the kernels that spread eight bytes at a time: for each mask of the bytes that get a space
// before them, the shuffle that puts them apart, taking the space from position 8 of the source,
// and the bytes it writes (eight, and one per space put in). One row of 32 bytes per mask, so
// that one scaled index finds both.
struct alignas(32) spread_entry {
  std::uint8_t shuffle[16];
  std::uint8_t length;
};
inline constexpr std::array<spread_entry, 256> spread_table = [] {
  std::array<spread_entry, 256> table{};
  for (unsigned mask = 0; mask < 256; ++mask) {
    unsigned at = 0;
    for (unsigned i = 0; i < 8; ++i) {
      if (mask >> i & 1) table[mask].shuffle[at++] = 8;
      table[mask].shuffle[at++] = static_cast<std::uint8_t>(i);
    }
    table[mask].length = static_cast<std::uint8_t>(at);
    while (at < 16) table[mask].shuffle[at++] = 8;
  }
  return table;
}();

// For the kernels that map right-to-left letters sixteen at a time: what turns each byte from
// 0x40 to 0x7F into its written form (a Hebrew letter, or itself), as a value to XOR, in four
// rows of sixteen. Every letter the map knows lies in that range.
struct rtl_delta_row {
  alignas(16) std::uint8_t delta[16];
};
inline constexpr std::array<rtl_delta_row, 4> rtl_delta_rows = [] {
  std::array<rtl_delta_row, 4> rows{};
  for (unsigned i = 0; i < 64; ++i)
    rows[i / 16].delta[i % 16] = static_cast<std::uint8_t>(rtl_byte_map[0x40 + i] ^ (0x40 + i));
  return rows;
}();

}  // namespace zelbrim
