// The engine's one way to get heap memory. It is built without exceptions, so
// an allocation cannot throw; there are two kinds of request instead:
//
// - try_allocate: null when the memory cannot be had (or the byte count does
//   not fit in size_t). Only for the few buffers whose size comes straight from
//   the input or the output (the decoded tokens, the encoded records): their
//   owner checks, and the entry reports the internal error "out of memory".
// - allocate: never null. Everything else (names, model records, the
//   streams' growth) takes this one, and a failure ends the process with
//   abort(), as a Rust allocation failure ends it (handle_alloc_error): code
//   that has just pushed an element goes on to use it, so there is no sound way
//   to carry on.
//
// Memory comes from the nothrow operator new, so that a test binary can
// replace it with one that refuses some requests.
#pragma once

#include <cstddef>

namespace marrow::alloc {

// Room for `count` elements of `elem` bytes, or null.
void* try_allocate(size_t count, size_t elem);
// Room for `count` elements of `elem` bytes; ends the process when none.
void* allocate(size_t count, size_t elem);
// Frees what either function returned; null is ignored.
void release(void* data);
// Ends the process as an allocation failure does.
[[noreturn]] void out_of_memory();

}  // namespace marrow::alloc
