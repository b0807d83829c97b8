#include "base/alloc.hpp"

#include <stdint.h>

#include <new>

#include "base/libc.hpp"

// The engine is C++17. It needs little of the standard library, so a compiler
// in an older mode accepts most of it with warnings (which the build turns
// off): the build stops here instead, and the build script tells why.
#if defined(_MSVC_LANG)
#if _MSVC_LANG < 201703L
#error "the engine is C++17"
#endif
#elif __cplusplus < 201703L
#error "the engine is C++17"
#endif

namespace marrow::alloc {

// A byte count that does not fit in size_t fails as an allocation does,
// rather than wrapping round to a small buffer.
void* try_allocate(size_t count, size_t elem) {
  if (elem != 0 && count > SIZE_MAX / elem) return nullptr;
  return ::operator new(count* elem, std::nothrow);
}

void* allocate(size_t count, size_t elem) {
  void* data = try_allocate(count, elem);
  if (data == nullptr) out_of_memory();
  return data;
}

void release(void* data) { ::operator delete(data); }

void out_of_memory() { MARROW_ABORT(); }

}  // namespace marrow::alloc
