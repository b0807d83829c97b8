// The compilers' own tests of a type, for Vec's and Result's choices: the
// standard's trait templates behind them cost a dozen class instantiations
// per type. A compiler without the built-ins gets the standard header.
#pragma once

#if defined(__clang__) || defined(_MSC_VER)
#define MARROW_TRIVIALLY_COPYABLE(T) __is_trivially_copyable(T)
#define MARROW_TRIVIALLY_DESTRUCTIBLE(T) __is_trivially_destructible(T)
#elif defined(__GNUC__)
#define MARROW_TRIVIALLY_COPYABLE(T) __is_trivially_copyable(T)
#define MARROW_TRIVIALLY_DESTRUCTIBLE(T) __has_trivial_destructor(T)
#else
#include <type_traits>
#define MARROW_TRIVIALLY_COPYABLE(T) std::is_trivially_copyable_v<T>
#define MARROW_TRIVIALLY_DESTRUCTIBLE(T) std::is_trivially_destructible_v<T>
#endif
