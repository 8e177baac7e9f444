// The choice of verse-text kernel for the CPU, among those the build has.
#include "convert/verse_kernels.h"

#include <cstddef>
#include <iterator>
#include <string_view>

#include "convert/verse_kernel_parts.h"

namespace zelbrim {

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
