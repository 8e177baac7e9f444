// Fuzz target: every verse-text kernel this CPU runs against the scalar reference.
//
// Input layout:
//   byte 0   bit 0 option h, bit 1 option d, bit 2 option l
//   byte 1   where the text is cut in two calls (its value times the length, over 256)
//   the rest the verse text, read in place, so that a read past its end is seen by the sanitizer
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "convert/verse_kernel_parts.h"
#include "convert/verse_kernels.h"
#include "fuzz_input.h"

namespace {

using namespace zelbrim;

// What `kernel` writes for the text, in two calls cut at `cut`; aborts on a write past the room
// a kernel may use.
std::vector<char> written(const verse_kernel& kernel, const verse_forms& forms, const unsigned char* text,
                          std::size_t size, std::size_t cut) {
  constexpr char guard = '\x5a';
  std::vector<char> out(3 * size + verse_store_slack + 16, guard);
  verse_carry carry = verse_carry::at_start;
  char* end = kernel.write(forms, text, cut, out.data(), carry);
  end = kernel.write(forms, text + cut, size - cut, end, carry);
  if (end < out.data() || end > out.data() + 3 * size)
    testing::fuzz_failure(std::string(kernel.name) + " wrote " + std::to_string(end - out.data()) + " bytes for " +
                          std::to_string(size));
  for (std::size_t i = 3 * size + verse_store_slack; i < out.size(); ++i)
    if (out[i] != guard) testing::fuzz_failure(std::string(kernel.name) + " stored past its slack");
  out.resize(static_cast<std::size_t>(end - out.data()));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  run_options options{.rtl_mode = (data[0] & 1) != 0, .hyphen_mode = (data[0] & 2) != 0,
                      .latin_letters_mode = (data[0] & 4) != 0};
  const unsigned char* text = data + 2;
  std::size_t length = size - 2;
  std::size_t cut = length * data[1] / 256;
  verse_forms forms(options);
  std::vector<verse_kernel> kernels = supported_verse_kernels(options);
  std::vector<char> expected = written(kernels.front(), forms, text, length, length);
  for (const verse_kernel& kernel : kernels) {
    for (std::size_t at : {length, cut}) {
      if (written(kernel, forms, text, length, at) != expected)
        testing::fuzz_failure(std::string(kernel.name) + " differs from the scalar kernel (cut at " +
                              std::to_string(at) + ")");
    }
  }
  return 0;
}
