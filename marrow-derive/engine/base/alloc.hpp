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
// Which failures the entry reports and which end the process:
//
// - Reported, status 1 with "out of memory": the decoder's token stream,
//   reserved at once for the whole input (TokenStream::try_reserve: the token
//   vector and the spelling arena); the buffer of the output records, sized
//   once for the whole output (encode's Text::try_extend); and the reply
//   buffer itself (malloc in the entry), whose failure leaves the reply null,
//   which the bridge reads as out of memory.
// - The end of the process: every other request. The decoded stream growing
//   past its reserve, the streams of the expansion and their arenas, the
//   templates lexed on first use, model records, names, messages, boxes.
//
// Memory comes from the nothrow operator new, so that a test binary can
// replace it with one that refuses some requests (tests/alloc_failure_test).
#pragma once

#include <stddef.h>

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
