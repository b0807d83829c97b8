#include "base/alloc.hpp"

#include <cstdint>
#include <cstdlib>
#include <new>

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

void out_of_memory() { std::abort(); }

}  // namespace marrow::alloc
