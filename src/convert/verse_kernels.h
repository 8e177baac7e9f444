// The verse-text kernels: the spacing rule, the escapes and the right-to-left letters over a run
// of bytes. The scalar kernel is the definition; each vector kernel gives the same bytes for
// every input, faster, on the CPUs that have its instructions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "convert/options.h"
#include "platform/byte_classes.h"

namespace zelbrim {

// Whether the spacing rule joins `c` to a word character before it, under `options`.
constexpr bool is_verse_word_char(unsigned char c, const run_options& options) {
  return (byte_classes[c] & (class_letter | class_digit)) || (options.hyphen_mode && c == '-') ||
         (options.latin_letters_mode && is_latin1_letter(c));
}

// What the byte before the next one was, as far as the spacing rule cares.
enum class verse_carry : std::uint8_t {
  at_start,    // no byte yet: the next one gets no space before it
  after_word,  // a word character: the next one joins it when it is one too
  after_other, // a space character or any other byte: the next one that is no space gets a space
};

// Each byte's written form for one set of options, and the vector kernels' tables: kept among
// the kernels (verse_kernel_parts.h).
struct verse_forms;

// Writes `size` bytes of verse text from `in` to `out` and returns the end of what it wrote.
// `carry` comes in as the state before `in[0]` and goes out as the state after the last byte.
// Reads only [in, in + size). Writes at most 3 * size bytes, and may store filler up to
// `verse_store_slack` bytes past them.
using verse_kernel_fn = char* (*)(const verse_forms& forms, const unsigned char* in, std::size_t size,
                                  char* out, verse_carry& carry);

// Room past the written bytes that a kernel's wide stores may touch.
inline constexpr std::size_t verse_store_slack = 64;

// A kernel and the name of its instruction set, which tests and benchmarks report.
struct verse_kernel {
  const char* name;  // the instruction set
  verse_kernel_fn write;
};

// Every kernel this CPU can run for `options`, the scalar reference first, the fastest last.
std::vector<verse_kernel> supported_verse_kernels(const run_options& options);

// The kernel the program runs: the fastest this CPU has, or in a build for testing with
// ZELBRIM_VERSE_KERNEL set, the fastest up to the named instruction set.
verse_kernel chosen_verse_kernel(const run_options& options);

// The reference kernel, one byte at a time.
char* write_verse_scalar(const verse_forms& forms, const unsigned char* in, std::size_t size, char* out,
                         verse_carry& carry);

}  // namespace zelbrim
