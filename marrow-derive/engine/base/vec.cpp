/*
 * Sizes and replaces raw buffers, releasing the old one only after its bytes are copied.
 */
#include "base/vec.hpp"

#include "base/libc.hpp"

namespace marrow {

size_t VecStorage::next_capacity(size_t capacity, size_t need) {
  // Capacity 4 with need 5 gives 8; capacity 0 with need 10 gives 10.
  const size_t doubled = capacity < 4 ? 4 : capacity * 2;
  return doubled < need ? need : doubled;
}

void* VecStorage::try_grow_bytes(void* data, size_t size, size_t& capacity, size_t need,
                                 size_t elem) {
  void* fresh = alloc::try_allocate(need, elem);
  if (fresh == nullptr) return nullptr;
  // An empty vector may have null data, which memcpy must not receive.
  if (size != 0) MARROW_MEMCPY(fresh, data, size * elem);
  alloc::release(data);
  capacity = need;
  return fresh;
}

void* VecStorage::grow_bytes(void* data, size_t size, size_t& capacity, size_t need, size_t elem) {
  void* fresh = try_grow_bytes(data, size, capacity, next_capacity(capacity, need), elem);
  if (fresh == nullptr) alloc::out_of_memory();
  return fresh;
}

}  // namespace marrow
