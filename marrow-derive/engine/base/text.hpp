// Owned, growable text: names, messages, text forms, the encoded output. One
// class, not a template, so the compiler pays for it once however many units
// use it; its growth and copies are out of line in text.cpp, and only the
// accessors and the appends that fit are inline.
//
// The bytes are always followed by a NUL (c_str()). Up to SMALL bytes live
// inside the object itself, so the engine's many short names cost no
// allocation; data_ then points at that inner buffer, and every accessor is a
// plain load with no test. Growth takes its memory from alloc::allocate (a
// failure ends the process); try_reserve and try_resize report one instead,
// for buffers sized by the input or the output.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "base/hot.hpp"
#include "base/libc.hpp"
#include "base/str.hpp"

namespace marrow {

class Text {
 public:
  // Bytes held without an allocation (one more for the NUL).
  static constexpr size_t SMALL = 15;

  MARROW_HOT Text() : data_(small_), size_(0) { small_[0] = '\0'; }
  Text(const char* text)
      : Text(Str(text)) {}  // NOLINT: implicit by design, as messages are written
  explicit Text(Str text);
  Text(const char* data, size_t size) : Text(Str(data, size)) {}
  Text(const Text& o) : Text(o.view()) {}
  Text(Text&& o) noexcept;
  Text& operator=(const Text& o);
  Text& operator=(Text&& o) noexcept;
  Text& operator=(Str text);
  Text& operator=(const char* text) { return *this = Str(text); }
  ~Text() {
    if (data_ != small_) release();
  }

  MARROW_HOT size_t size() const { return size_; }
  MARROW_HOT bool empty() const { return size_ == 0; }
  MARROW_HOT size_t capacity() const { return data_ == small_ ? SMALL : capacity_; }
  MARROW_HOT const char* data() const { return data_; }
  MARROW_HOT char* data() { return data_; }
  const char* c_str() const { return data_; }
  MARROW_HOT char operator[](size_t i) const { return data_[i]; }
  MARROW_HOT char& operator[](size_t i) { return data_[i]; }
  const char* begin() const { return data_; }
  const char* end() const { return data_ + size_; }
  char back() const { return data_[size_ - 1]; }
  Str view() const { return Str(data_, size_); }
  operator Str() const { return Str(data_, size_); }  // NOLINT: implicit by design
  // The standard string types, spelled out (tools and tests): std::string(text).
  template <class S, class = typename S::traits_type>
  explicit operator S() const {
    return S(data_, size_);
  }
  Str substr(size_t pos, size_t count = Str::NPOS) const { return view().substr(pos, count); }

  // Appends `size` bytes, which may lie inside this text.
  Text& append(const char* data, size_t size) {
    if (size <= capacity() - size_) {
      if (size != 0) MARROW_MEMMOVE(data_ + size_, data, size);
      size_ += size;
      data_[size_] = '\0';
      return *this;
    }
    return append_growing(data, size);
  }
  Text& append(Str s) { return append(s.data(), s.size()); }
  Text& push_back(char c) {
    if (size_ == capacity()) return append_growing(&c, 1);
    data_[size_] = c;
    data_[++size_] = '\0';
    return *this;
  }
  Text& append(size_t count, char c);
  Text& operator+=(Str s) { return append(s.data(), s.size()); }
  Text& operator+=(char c) { return push_back(c); }
  // The digits of n in `base` (2 to 16, lowercase), no sign, no leading zeros.
  Text& append_number(uint64_t n, unsigned base = 10);

  void pop_back() { data_[--size_] = '\0'; }
  void clear() {
    size_ = 0;
    data_[0] = '\0';
  }
  // Shortens, or lengthens with NULs.
  void resize(size_t size);
  // Room for `capacity` bytes without another allocation.
  void reserve(size_t capacity);
  // reserve() and resize() that return false, with the text unchanged, when
  // the memory cannot be had.
  bool try_reserve(size_t capacity);
  bool try_resize(size_t size);
  // Lengthens by `count` bytes left unwritten, for the caller to fill in
  // (and shorten to what it wrote): where they begin, or null with the text
  // unchanged when the memory cannot be had.
  char* try_extend(size_t count);

 private:
  // Moves to a buffer of at least `need` bytes (and the NUL), keeping the
  // text; false when the memory cannot be had.
  bool regrow(size_t need, bool may_fail);
  Text& append_growing(const char* data, size_t size);
  void release();
  // Takes `o`'s bytes (its buffer, or a copy of its inner ones) and leaves it empty.
  void take(Text& o) noexcept;

  char* data_;
  size_t size_;
  union {
    size_t capacity_;        // when data_ is on the heap: bytes it holds, less the NUL
    char small_[SMALL + 1];  // when data_ == small_
  };
};

// A new text holding a then b.
Text operator+(Str a, Str b);

// The text of `n` in decimal.
Text decimal_text(uint64_t n);

}  // namespace marrow
