// Where the messages of errors live when they are composed at run time (a
// diagnostic with a detail in its hole): an ExpansionError only views its
// message, so that it and every Status stay trivially destructible
// (base/result.hpp).
//
// A MessageStore is made on the stack by whoever runs a derive (the C entry)
// and is the thread's current store until it ends: every message composed on
// that thread meanwhile is kept in it, and its end frees them all at once, so
// a derive leaves nothing behind however long the library stays loaded. The
// errors composed during a call must not be read after it; what the entry
// hands back is copied out first.
//
// With no store made (the stages called directly, as the tests and tools do),
// messages go to the thread's own lasting store, which the thread's end frees.
//
// The bytes of a message never move once kept: the store grows by adding
// blocks, never by moving one, so a message may be composed from another.
// The memory comes from alloc::allocate: a failure ends the process.
#pragma once

#include <stddef.h>

#include "base/str.hpp"

namespace marrow {

class MessageStore {
 public:
  // Becomes the thread's current store.
  MessageStore();
  // Frees every message kept in this store; the store that was current
  // before it is current again. Stores end in the reverse of their making.
  ~MessageStore();
  MessageStore(const MessageStore&) = delete;
  MessageStore& operator=(const MessageStore&) = delete;

  // Whether this store holds no message.
  bool empty() const { return blocks_ == nullptr; }

  // `a`, `b` and `c` one after another, kept in the thread's current store.
  // An empty message takes no memory.
  static Str keep(Str a, Str b = Str(), Str c = Str());

  // A run of message bytes; the blocks of a store are a list, newest first.
  struct Block;

 private:
  Block* blocks_ = nullptr;
  MessageStore* previous_;
};

}  // namespace marrow
