// The C library functions the engine calls, as the compilers' builtins where
// they have them. The builtins compile to the same library calls, and they
// spare every unit <cstdlib> and <cstring>: at clang++ -O0 those two cost a
// unit 30 M instructions to parse, twice what its other standard headers cost
// together. Other compilers get the headers.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define MARROW_MEMCPY __builtin_memcpy
#define MARROW_MEMMOVE __builtin_memmove
#define MARROW_MEMSET __builtin_memset
#define MARROW_MEMCMP __builtin_memcmp
#define MARROW_MEMCHR __builtin_memchr
#define MARROW_MALLOC __builtin_malloc
#define MARROW_FREE __builtin_free
#define MARROW_ABORT __builtin_abort
#else
#include <cstdlib>
#include <cstring>
#define MARROW_MEMCPY std::memcpy
#define MARROW_MEMMOVE std::memmove
#define MARROW_MEMSET std::memset
#define MARROW_MEMCMP std::memcmp
#define MARROW_MEMCHR std::memchr
#define MARROW_MALLOC std::malloc
#define MARROW_FREE std::free
#define MARROW_ABORT std::abort
#endif
