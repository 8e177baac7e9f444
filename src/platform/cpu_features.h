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
