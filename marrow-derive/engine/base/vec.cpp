#include "base/vec.hpp"

namespace marrow {

size_t VecStorage::next_capacity(size_t capacity, size_t need) {
  const size_t doubled = capacity < 4 ? 4 : capacity * 2;
  return doubled < need ? need : doubled;
}

// A size that does not fit in size_t fails as an allocation does, rather than
// wrapping round to a small buffer.
void* VecStorage::allocate(size_t capacity, size_t elem) {
  if (elem != 0 && capacity > SIZE_MAX / elem) throw std::bad_alloc();
  return ::operator new(capacity* elem);
}

void VecStorage::release(void* data) { ::operator delete(data); }

void* VecStorage::grow_bytes(void* data, size_t size, size_t& capacity, size_t need, size_t elem) {
  const size_t next = next_capacity(capacity, need);
  void* fresh = allocate(next, elem);
  if (size != 0) std::memcpy(fresh, data, size * elem);
  release(data);
  capacity = next;
  return fresh;
}

}  // namespace marrow
