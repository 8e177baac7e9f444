// Which vector instructions the compiler and the target let the program carry. Code for an
// instruction set is compiled under its macro and run only where the CPU reports the set.
#pragma once

// A GNU-compatible compiler on x86: the x86 intrinsics, `target` attributes and
// `__builtin_cpu_supports` are there.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define ZELBRIM_X86 1
// And 32-byte registers may be used: not on Windows, where MinGW does not keep the stack aligned
// for spilled 32-byte registers.
#if !defined(_WIN32)
#define ZELBRIM_X86_AVX2 1
#endif
#endif

namespace zelbrim {

// The instruction sets the program has code for, each including the ones before it.
enum class instruction_set { scalar, sse2, ssse3, avx2 };

// The set's name as tests, benchmarks and ZELBRIM_VERSE_KERNEL spell it: "scalar", "sse2"...
const char* instruction_set_name(instruction_set set);

// Whether this CPU runs `set` (and the build carries it); asked of the CPU once.
bool cpu_supports(instruction_set set);

// The widest set the program runs: the widest this CPU has, or in a build for testing with
// ZELBRIM_VERSE_KERNEL set, no wider than the one named there.
instruction_set widest_instruction_set();

}  // namespace zelbrim
