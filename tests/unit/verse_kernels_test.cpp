#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "convert/verse_kernel_parts.h"
#include "convert/verse_kernels.h"
#include "platform/cpu_features.h"

namespace zelbrim {
namespace {

// Every combination of the options the verse text depends on.
std::vector<run_options> all_modes() {
  std::vector<run_options> modes;
  for (int mode = 0; mode < 8; ++mode)
    modes.push_back({.rtl_mode = (mode & 1) != 0, .hyphen_mode = (mode & 2) != 0,
                     .latin_letters_mode = (mode & 4) != 0});
  return modes;
}

std::string mode_name(const run_options& o) {
  return std::string(o.rtl_mode ? "h" : "") + (o.hyphen_mode ? "d" : "") + (o.latin_letters_mode ? "l" : "") +
         (o.rtl_mode || o.hyphen_mode || o.latin_letters_mode ? "" : "plain");
}

// What `kernel` writes for `text`, in one call or split at `split`. The text starts `alignment`
// bytes into its allocation and ends at its end, so that a read past it is seen by the
// sanitizer and an aligned load of it faults; the output starts `alignment` bytes into its own.
std::string run_kernel(const verse_kernel& kernel, const verse_forms& forms, const std::string& text,
                       std::size_t split = std::string::npos, std::size_t alignment = 0) {
  std::vector<unsigned char> input(alignment + text.size());
  std::copy(text.begin(), text.end(), input.begin() + static_cast<std::ptrdiff_t>(alignment));
  std::vector<char> output(alignment + 3 * text.size() + verse_store_slack);
  verse_carry carry = verse_carry::at_start;
  const unsigned char* in = input.data() + alignment;
  char* const start = output.data() + alignment;
  std::size_t first = std::min(split, text.size());
  char* out = kernel.write(forms, in, first, start, carry);
  out = kernel.write(forms, in + first, text.size() - first, out, carry);
  return {start, out};
}

void expect_same_as_scalar(const std::vector<verse_kernel>& kernels, const verse_forms& forms,
                           const std::string& text, const std::string& what) {
  std::string expected = run_kernel(kernels.front(), forms, text);
  for (const verse_kernel& kernel : kernels) {
    std::string got = run_kernel(kernel, forms, text);
    ASSERT_EQ(got, expected) << kernel.name << ", mode " << mode_name(forms.options) << ", " << what;
  }
}

TEST(VerseKernels, ScalarKernelIsFirstAndTheWriterTakesTheLast) {
  for (const run_options& mode : all_modes()) {
    std::vector<verse_kernel> kernels = supported_verse_kernels(mode);
    ASSERT_FALSE(kernels.empty());
    EXPECT_STREQ(kernels.front().name, "scalar");
  }
}

// The kernel run is the one of the widest set the program runs, which a test build's cap
// lowers; SSE2 alone has no right-to-left kernel.
TEST(VerseKernels, ChosenKernelIsOfTheWidestSetThatRuns) {
  instruction_set widest = widest_instruction_set();
  EXPECT_TRUE(cpu_supports(widest));
  for (const run_options& mode : all_modes()) {
    std::string expected = instruction_set_name(widest);
    if (mode.rtl_mode && widest == instruction_set::sse2) expected = "scalar";
    EXPECT_EQ(chosen_verse_kernel(mode).name, expected) << mode_name(mode);
  }
}

TEST(VerseKernels, WordTablesHoldExactlyTheWordCharacters) {
  for (const run_options& mode : all_modes()) {
    nibble_tables tables = word_nibble_tables(mode);
    for (int c = 0; c < 256; ++c)
      EXPECT_EQ(tables.contains(static_cast<unsigned char>(c)), is_verse_word_char(static_cast<unsigned char>(c), mode))
          << "byte " << c << ", mode " << mode_name(mode);
  }
  for (int c = 0; c < 256; ++c)
    EXPECT_EQ(scalar_nibble_tables.contains(static_cast<unsigned char>(c)), c < 32 || c == '<' || c == '>') << c;
}

TEST(VerseKernels, EveryByteAfterEveryByteAtEveryPlace) {
  // Each pair of byte values, at each position of a 40-byte text of letters and spaces: every
  // class after every class, on both sides of a block edge, and in a partial block.
  const std::string background = "In the beginning God created the heaven.";
  for (const run_options& mode : all_modes()) {
    verse_forms forms(mode);
    std::vector<verse_kernel> kernels = supported_verse_kernels(mode);
    for (int first = 1; first < 256; ++first) {
      for (int second = 0; second < 256; ++second) {
        std::string text = background;
        std::size_t at = static_cast<std::size_t>(first * 7 + second) % (text.size() - 1);
        text[at] = static_cast<char>(first);
        text[at + 1] = static_cast<char>(second == 0 ? 'x' : second);
        expect_same_as_scalar(kernels, forms, text, "bytes " + std::to_string(first) + ", " + std::to_string(second));
      }
    }
  }
}

TEST(VerseKernels, EveryLengthAndAlignment) {
  // Lengths 0 to 100 at each alignment of the input and the output, each text split once more
  // at a point that is no block edge, so the state carried between calls is seen too.
  std::string source;
  std::uint32_t state = 7;
  const std::string alphabet = "abc xyz ABC 019 -.,;'\"!?<>\t\xe9\xd7\xf7\xaa\xb5\xba\xc0\xff\x80   words in a row";
  for (int i = 0; i < 200; ++i) {
    state = state * 1103515245u + 12345u;
    source += alphabet[(state >> 8) % alphabet.size()];
  }
  for (const run_options& mode : all_modes()) {
    verse_forms forms(mode);
    std::vector<verse_kernel> kernels = supported_verse_kernels(mode);
    for (std::size_t offset = 0; offset < 32; ++offset) {
      for (std::size_t length = 0; length <= 100; ++length) {
        std::string text = source.substr(offset, length);
        std::string expected = run_kernel(kernels.front(), forms, text);
        for (const verse_kernel& kernel : kernels) {
          ASSERT_EQ(run_kernel(kernel, forms, text, std::string::npos, offset), expected)
              << kernel.name << ", mode " << mode_name(mode) << ", offset " << offset << ", length " << length;
          ASSERT_EQ(run_kernel(kernel, forms, text, length / 3 + 1, offset), expected)
              << kernel.name << ", split, mode " << mode_name(mode) << ", offset " << offset << ", length " << length;
        }
      }
    }
  }
}

TEST(VerseKernels, LongTexts) {
  // Plain prose, a text of one byte value, and every byte value in turn, each over many blocks.
  std::string prose;
  for (int i = 0; i < 400; ++i) prose += "And God said, Let there be light: and there was light. ";
  std::string all_bytes;
  for (int round = 0; round < 20; ++round)
    for (int c = 1; c < 256; ++c) all_bytes += static_cast<char>(c);
  for (const run_options& mode : all_modes()) {
    verse_forms forms(mode);
    std::vector<verse_kernel> kernels = supported_verse_kernels(mode);
    expect_same_as_scalar(kernels, forms, prose, "prose");
    expect_same_as_scalar(kernels, forms, all_bytes, "all byte values");
    for (char c : std::string("a -<\t\xe9"))
      expect_same_as_scalar(kernels, forms, std::string(5000, c), std::string("a run of byte ") + std::to_string(c & 0xFF));
  }
}

}  // namespace
}  // namespace zelbrim
