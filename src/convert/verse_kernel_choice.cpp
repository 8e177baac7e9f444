// The choice of verse-text kernel for the CPU, among those the build has.
#include "convert/verse_kernels.h"

#include <cstddef>
#include <string_view>

#include "convert/verse_kernel_parts.h"
#include "platform/cpu_features.h"

namespace zelbrim {

std::vector<verse_kernel> supported_verse_kernels(const run_options& options) {
  std::vector<verse_kernel> list = {{instruction_set_name(instruction_set::scalar), write_verse_scalar}};
  auto add = [&list](instruction_set set, verse_kernel_fn kernel) {
    if (kernel) list.push_back({instruction_set_name(set), kernel});
  };
  add(instruction_set::sse2, sse2_verse_kernel(options));
  add(instruction_set::ssse3, ssse3_verse_kernel(options));
  add(instruction_set::avx2, avx2_verse_kernel(options));
  return list;
}

verse_kernel chosen_verse_kernel(const run_options& options) {
  std::vector<verse_kernel> list = supported_verse_kernels(options);
  // The last one up to the widest set the program runs (SSE2 has none for right-to-left text,
  // so a cap at it takes the scalar one).
  auto widest = static_cast<int>(widest_instruction_set());
  auto runs = [widest](std::string_view name) {
    for (int set = 0; set <= widest; ++set)
      if (name == instruction_set_name(static_cast<instruction_set>(set))) return true;
    return false;
  };
  while (list.size() > 1 && !runs(list.back().name)) list.pop_back();
  return list.back();
}

}  // namespace zelbrim
