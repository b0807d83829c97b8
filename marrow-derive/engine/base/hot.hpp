// MARROW_HOT marks a one-line accessor that the per-token loops call many
// times per token. The crate's build compiles the engine without optimisation
// (clang++ -O0), where every such call is a real call with its own frame;
// marked, the compilers inline it even then.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define MARROW_HOT __attribute__((always_inline)) inline
#else
#define MARROW_HOT inline
#endif
