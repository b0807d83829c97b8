// MARROW_HOT marks a one-line accessor that the per-token loops call many
// times per token. The crate's build compiles the engine without optimisation
// (clang++ -O0), where every such call is a real call with its own frame;
// marked, the compilers inline it even then. Each marked call site costs the
// compile its inlined copy, so the mark stays on accessors of a line or two
// and on Vec's move: appends, comparisons, swaps and the token stream's
// derived queries are plain calls (the engine built 5.5% cheaper so, and
// expanded 1.4% slower at -O0, when they lost the mark).
#pragma once

#include <new>

#if defined(__GNUC__) || defined(__clang__)
#define MARROW_HOT __attribute__((always_inline)) inline
#else
#define MARROW_HOT inline
#endif

// std::move for the templates and macros of base/, which every unit expands
// many times: at -O0 each std::move is a call, and a function generated for
// every type moved; this is the cast alone.
namespace marrow {
template <class T>
struct WithoutRef {
  using type = T;
};
template <class T>
struct WithoutRef<T&> {
  using type = T;
};
template <class T>
struct WithoutRef<T&&> {
  using type = T;
};
}  // namespace marrow
#define MARROW_MOVE(x) static_cast<typename ::marrow::WithoutRef<decltype(x)>::type&&>(x)

// An enumeration value compared or set without `==`, `!=` or `=` on its type.
// clang resolves those operators, even on an enum class, by weighing every
// built-in candidate: some 0.4 M instructions per comparison and 1.4 M per
// assignment, against a few ten thousand through these, and every build of
// the engine compiles a couple of hundred of them. Switches are as cheap.
namespace marrow {
template <class E>
MARROW_HOT constexpr bool same(E a, E b) {
  return static_cast<unsigned>(a) == static_cast<unsigned>(b);
}
// Made in place: `to = value` inside this template would be weighed against
// the built-in candidates once per enumeration it is instantiated for.
template <class E>
MARROW_HOT void set(E& to, E value) {
  ::new (static_cast<void*>(&to)) E(value);
}
}  // namespace marrow
