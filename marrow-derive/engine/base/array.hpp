// A fixed array that a constexpr function can build and return, for the
// engine's 256-entry byte tables: a C array cannot be returned, and the
// standard array's header costs each unit more than the tables themselves.
#pragma once

#include <stddef.h>

namespace marrow {

template <class T, size_t N>
struct Array {
  T items[N];

  static constexpr size_t size() { return N; }
  constexpr T& operator[](size_t i) { return items[i]; }
  constexpr const T& operator[](size_t i) const { return items[i]; }
  constexpr T* begin() { return items; }
  constexpr T* end() { return items + N; }
  constexpr const T* begin() const { return items; }
  constexpr const T* end() const { return items + N; }
};

}  // namespace marrow
