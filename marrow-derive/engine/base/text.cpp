/*
 * Searches and orders Str views, and manages the storage behind Text. A Text's bytes sit in its
 * inner buffer or on the heap, and comparing data_ with small_ tells which. Since capacity_ shares
 * memory with the inner buffer, growth copies the old bytes out before writing it. Growth aims to
 * double the capacity; the try_ methods report a failed allocation, while the other paths end the
 * process.
 */
#include "base/text.hpp"

#include "base/alloc.hpp"
#include "base/libc.hpp"

namespace marrow {

size_t Str::find(Str s, size_t from) const {
  // Testing from first keeps size_ - from from wrapping around.
  if (from > size_ || s.size_ > size_ - from) return NPOS;
  if (s.size_ == 0) return from;
  // The last position where s still fits: for "abc" in "xabcab" it is 3, so the 'a' at 4 ends the
  // loop before the comparison could read past the end.
  const size_t last = size_ - s.size_;
  for (size_t at = find(s.data_[0], from); at != NPOS && at <= last;
       at = find(s.data_[0], at + 1)) {
    if (MARROW_MEMCMP(data_ + at, s.data_, s.size_) == 0) return at;
  }
  return NPOS;
}

size_t Str::rfind(char c) const {
  // at stays one above the byte tested, so the unsigned counter can stop at 0.
  for (size_t at = size_; at != 0; --at) {
    if (data_[at - 1] == c) return at - 1;
  }
  return NPOS;
}

size_t Str::find_first_not_of(char c, size_t from) const {
  for (size_t at = from; at < size_; ++at) {
    if (data_[at] != c) return at;
  }
  return NPOS;
}

int Str::compare(Str s) const {
  const size_t common = size_ < s.size_ ? size_ : s.size_;
  const int bytes = common == 0 ? 0 : MARROW_MEMCMP(data_, s.data_, common);
  if (bytes != 0) return bytes;
  return size_ < s.size_ ? -1 : size_ > s.size_ ? 1 : 0;
}

Text::Text(Str text) : Text() { append(text.data(), text.size()); }

// size_ is copied first because take() leaves it to the caller and then zeroes o's.
Text::Text(Text&& o) noexcept : size_(o.size_) { take(o); }

Text& Text::operator=(const Text& o) { return *this = o.view(); }

// The text may be a part of this one: it is copied in place, or into a new
// buffer before the old one goes.
Text& Text::operator=(Str text) {
  if (text.size() > capacity()) {
    Text copy(text);
    return *this = static_cast<Text&&>(copy);
  }
  if (text.size() != 0) MARROW_MEMMOVE(data_, text.data(), text.size());
  size_ = text.size();
  data_[size_] = '\0';
  return *this;
}

Text& Text::operator=(Text&& o) noexcept {
  if (this == &o) return *this;
  if (data_ != small_) release();
  size_ = o.size_;
  take(o);
  return *this;
}

void Text::release() { alloc::release(data_); }

void Text::take(Text& o) noexcept {
  if (o.data_ == o.small_) {
    data_ = small_;
    MARROW_MEMCPY(small_, o.small_, o.size_ + 1);
  } else {
    // o.capacity_ must be read before the NUL is written to o.small_, which overlaps it.
    data_ = o.data_;
    capacity_ = o.capacity_;
    o.data_ = o.small_;
  }
  o.size_ = 0;
  o.small_[0] = '\0';
}

bool Text::regrow(size_t need, bool may_fail) {
  // Doubling keeps many small appends linear.
  const size_t old = capacity();
  // The cap of SIZE_MAX - 1 leaves one byte for the NUL, so capacity + 1 cannot wrap to 0.
  size_t capacity = old > SIZE_MAX / 2 ? SIZE_MAX - 1 : 2 * old;
  if (capacity < need) capacity = need;
  if (need == SIZE_MAX) {  // no room for the NUL
    if (may_fail) return false;
    alloc::out_of_memory();
  }
  char* fresh = static_cast<char*>(alloc::try_allocate(capacity + 1, 1));
  if (fresh == nullptr && capacity != need) {
    capacity = need;  // the doubled size may be what does not fit
    fresh = static_cast<char*>(alloc::try_allocate(capacity + 1, 1));
  }
  if (fresh == nullptr) {
    // Nothing has been changed yet, so the text is still intact for the caller.
    if (may_fail) return false;
    alloc::out_of_memory();
  }
  MARROW_MEMCPY(fresh, data_, size_ + 1);
  if (data_ != small_) release();
  data_ = fresh;
  capacity_ = capacity;
  return true;
}

// `data` may point into this text: the old buffer is freed only after the
// bytes are copied from it.
Text& Text::append_growing(const char* data, size_t size) {
  if (size > SIZE_MAX - size_) alloc::out_of_memory();
  const size_t old = capacity();
  // A full inner buffer given one more byte has old 15 and need 16, so it moves to capacity 30 in
  // 31 allocated bytes.
  size_t capacity = old > SIZE_MAX / 2 ? SIZE_MAX - 1 : 2 * old;
  const size_t need = size_ + size;
  if (capacity < need) capacity = need;
  if (need == SIZE_MAX) alloc::out_of_memory();
  char* fresh = static_cast<char*>(alloc::allocate(capacity + 1, 1));
  MARROW_MEMCPY(fresh, data_, size_);
  MARROW_MEMCPY(fresh + size_, data, size);
  fresh[need] = '\0';
  if (data_ != small_) release();
  data_ = fresh;
  capacity_ = capacity;
  size_ = need;
  return *this;
}

Text& Text::append(size_t count, char c) {
  // Comparing with the free room avoids a sum that could overflow.
  if (count > capacity() - size_) {
    if (count > SIZE_MAX - size_) alloc::out_of_memory();
    regrow(size_ + count, false);
  }
  MARROW_MEMSET(data_ + size_, c, count);
  size_ += count;
  data_[size_] = '\0';
  return *this;
}

Text& Text::append_number(uint64_t n, unsigned base) {
  char digits[64];  // base 2 needs the most
  size_t at = sizeof digits;
  // Digits fill the buffer from its end, lowest first; the body runs once even for 0, giving "0".
  do {
    digits[--at] = "0123456789abcdef"[n % base];
    n /= base;
  } while (n != 0);
  return append(digits + at, sizeof digits - at);
}

void Text::resize(size_t size) {
  if (size > size_) {
    append(size - size_, '\0');
  } else {
    size_ = size;
    data_[size_] = '\0';
  }
}

void Text::reserve(size_t capacity) {
  if (capacity > this->capacity()) regrow(capacity, false);
}

bool Text::try_reserve(size_t capacity) {
  return capacity <= this->capacity() || regrow(capacity, true);
}

bool Text::try_resize(size_t size) {
  if (!try_reserve(size)) return false;
  // The room is already there, so this cannot allocate.
  resize(size);
  return true;
}

char* Text::try_extend(size_t count) {
  // Keeps size_ + count below SIZE_MAX, with a byte left for the NUL.
  if (count > SIZE_MAX - 1 - size_ || !try_reserve(size_ + count)) return nullptr;
  char* const at = data_ + size_;
  size_ += count;
  data_[size_] = '\0';
  return at;
}

Text operator+(Str a, Str b) {
  Text out;
  // One reservation up front, so neither append has to grow.
  out.reserve(a.size() + b.size());
  out.append(a);
  out.append(b);
  return out;
}

Text decimal_text(uint64_t n) {
  Text out;
  out.append_number(n);
  return out;
}

}  // namespace marrow
