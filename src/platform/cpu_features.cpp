#include "platform/cpu_features.h"

#include <cstddef>
#include <iterator>
#include <string_view>

namespace zelbrim {

namespace {

constexpr const char* set_names[] = {"scalar", "sse2", "ssse3", "avx2"};

// Each set's support, index by index; the CPU is asked once.
struct support {
  bool of[4] = {true, false, false, false};
};

support probed_support() {
  support s;
#ifdef ZELBRIM_X86
  __builtin_cpu_init();
  s.of[static_cast<std::size_t>(instruction_set::sse2)] = __builtin_cpu_supports("sse2");
  s.of[static_cast<std::size_t>(instruction_set::ssse3)] = __builtin_cpu_supports("ssse3");
#ifdef ZELBRIM_X86_AVX2
  // With BMI1 and BMI2, which every processor with AVX2 has so far: the UTF-8 steps use them.
  s.of[static_cast<std::size_t>(instruction_set::avx2)] =
      __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
#endif
#endif
  return s;
}

const support& cpu_support() {
  static const support probed = probed_support();
  return probed;
}

#ifdef ZELBRIM_VERSE_KERNEL
// A test build runs as a CPU without the sets after the named one would.
constexpr instruction_set named_cap = [] {
  std::size_t rank = 0;
  while (rank < std::size(set_names) && std::string_view(set_names[rank]) != ZELBRIM_VERSE_KERNEL) ++rank;
  return static_cast<instruction_set>(rank);
}();
static_assert(static_cast<std::size_t>(named_cap) <= static_cast<std::size_t>(instruction_set::avx2),
              "ZELBRIM_VERSE_KERNEL names no instruction set");
#endif

}  // namespace

const char* instruction_set_name(instruction_set set) { return set_names[static_cast<std::size_t>(set)]; }

bool cpu_supports(instruction_set set) { return cpu_support().of[static_cast<std::size_t>(set)]; }

instruction_set widest_instruction_set() {
  static const instruction_set widest = [] {
    auto set = instruction_set::avx2;
    while (set != instruction_set::scalar && !cpu_supports(set))
      set = static_cast<instruction_set>(static_cast<int>(set) - 1);
#ifdef ZELBRIM_VERSE_KERNEL
    if (set > named_cap) set = named_cap;
#endif
    return set;
  }();
  return widest;
}

}  // namespace zelbrim
