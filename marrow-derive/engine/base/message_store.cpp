#include "base/message_store.hpp"

#include <stdint.h>

#include <cassert>

#include "base/alloc.hpp"
#include "base/libc.hpp"

namespace marrow {

struct MessageStore::Block {
  Block* next;
  size_t capacity;  // bytes after the header
  size_t used;
  char* bytes() { return reinterpret_cast<char*>(this + 1); }
};

namespace {

// A block's bytes unless one message needs more: a derive that fails composes
// a message or two of some dozens of bytes, and the tentative parses' errors
// that are dropped are as short.
constexpr size_t BLOCK_BYTES = 512 - sizeof(MessageStore::Block);

// Constant-initialised, so reading it needs no guard.
thread_local MessageStore* current_store = nullptr;

void free_blocks(MessageStore::Block* blocks) {
  while (blocks != nullptr) {
    MessageStore::Block* next = blocks->next;
    alloc::release(blocks);
    blocks = next;
  }
}

// The store of a thread on which no MessageStore is current.
struct LastingStore {
  MessageStore::Block* blocks = nullptr;
  ~LastingStore() { free_blocks(blocks); }
};

MessageStore::Block*& lasting_blocks() {
  static thread_local LastingStore store;
  return store.blocks;
}

// `n` fresh bytes (n > 0) at the end of the newest block, or of a new one.
char* room(MessageStore::Block*& blocks, size_t n) {
  MessageStore::Block* block = blocks;
  if (block == nullptr || block->capacity - block->used < n) {
    const size_t capacity = n > BLOCK_BYTES ? n : BLOCK_BYTES;
    if (capacity > SIZE_MAX - sizeof(MessageStore::Block)) alloc::out_of_memory();
    block = static_cast<MessageStore::Block*>(
        alloc::allocate(1, sizeof(MessageStore::Block) + capacity));
    block->next = blocks;
    block->capacity = capacity;
    block->used = 0;
    blocks = block;
  }
  char* at = block->bytes() + block->used;
  block->used += n;
  return at;
}

void put(char*& at, Str s) {
  if (s.empty()) return;
  MARROW_MEMCPY(at, s.data(), s.size());
  at += s.size();
}

}  // namespace

MessageStore::MessageStore() : previous_(current_store) { current_store = this; }

MessageStore::~MessageStore() {
  assert(current_store == this && "message stores end in the reverse of their making");
  free_blocks(blocks_);
  current_store = previous_;
}

Str MessageStore::keep(Str a, Str b, Str c) {
  const size_t n = a.size() + b.size() + c.size();
  if (n == 0) return Str();
  char* const start = room(current_store != nullptr ? current_store->blocks_ : lasting_blocks(), n);
  char* at = start;
  put(at, a);
  put(at, b);
  put(at, c);
  return Str(start, n);
}

}  // namespace marrow
