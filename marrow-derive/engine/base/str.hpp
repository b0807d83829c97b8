// A view of text the engine does not own: a pointer and a length, as the
// standard string_view, without the header (<string_view> alone costs each
// unit more than every header the engine may include together). Bytes, not
// characters: the engine's text is UTF-8 and it only ever compares, searches
// and slices at positions it has found.
//
// A position past the end is clamped to the end, so substr() and the finds
// never read outside the view; NPOS means "not found" and "to the end".
#pragma once

#include <stddef.h>

#include "base/hot.hpp"
#include "base/libc.hpp"

namespace marrow {

class Str {
 public:
  static constexpr size_t NPOS = static_cast<size_t>(-1);

  constexpr Str() = default;
  // A NUL-terminated text; a string literal's length is found while compiling.
  constexpr Str(const char* text)
      : data_(text), size_(length_of(text)) {}  // NOLINT: implicit by design
  constexpr Str(const char* data, size_t size) : data_(data), size_(size) {}
  // The standard string and string_view (for tools and tests, which use them):
  // anything with the standard's character traits.
  template <class S, class = typename S::traits_type,
            class = decltype(static_cast<const char*>(static_cast<const S*>(nullptr)->data()))>
  Str(const S& s) : data_(s.data()), size_(s.size()) {}  // NOLINT: implicit by design
  // And back, spelled out: std::string(view), std::string_view(view).
  template <class S, class = typename S::traits_type>
  explicit operator S() const {
    return S(data_, size_);
  }

  MARROW_HOT constexpr const char* data() const { return data_; }
  MARROW_HOT constexpr size_t size() const { return size_; }
  MARROW_HOT constexpr bool empty() const { return size_ == 0; }
  MARROW_HOT constexpr char operator[](size_t i) const { return data_[i]; }
  MARROW_HOT constexpr const char* begin() const { return data_; }
  MARROW_HOT constexpr const char* end() const { return data_ + size_; }
  char front() const { return data_[0]; }
  char back() const { return data_[size_ - 1]; }

  // The bytes [pos, pos + count), both clamped to the view.
  constexpr Str substr(size_t pos, size_t count = NPOS) const {
    if (pos > size_) pos = size_;
    const size_t rest = size_ - pos;
    return Str(data_ + pos, count < rest ? count : rest);
  }
  // Drops the first / last `n` bytes (at most all of them).
  void remove_prefix(size_t n) {
    if (n > size_) n = size_;
    data_ += n;
    size_ -= n;
  }
  void remove_suffix(size_t n) { size_ -= n < size_ ? n : size_; }

  // The first position at or after `from` holding `c` (or starting `s`), or NPOS.
  size_t find(char c, size_t from = 0) const {
    if (from >= size_) return NPOS;
    const void* at = MARROW_MEMCHR(data_ + from, static_cast<unsigned char>(c), size_ - from);
    return at == nullptr ? NPOS : static_cast<size_t>(static_cast<const char*>(at) - data_);
  }
  size_t find(Str s, size_t from = 0) const;
  // The last position holding `c`, or NPOS.
  size_t rfind(char c) const;
  // The first position at or after `from` not holding `c`, or NPOS.
  size_t find_first_not_of(char c, size_t from = 0) const;
  bool contains(char c) const { return find(c) != NPOS; }

  bool starts_with(Str s) const {
    return s.size_ <= size_ && (s.size_ == 0 || MARROW_MEMCMP(data_, s.data_, s.size_) == 0);
  }
  bool starts_with(char c) const { return size_ != 0 && data_[0] == c; }
  bool ends_with(Str s) const {
    return s.size_ <= size_ &&
           (s.size_ == 0 || MARROW_MEMCMP(data_ + size_ - s.size_, s.data_, s.size_) == 0);
  }

  // Negative, zero or positive as this view sorts before, with or after `s`,
  // byte by byte (unsigned), a prefix first.
  int compare(Str s) const;

 private:
  static constexpr size_t length_of(const char* text) {
#if defined(__GNUC__) || defined(__clang__) || defined(_MSC_VER)
    return __builtin_strlen(text);  // constant for a literal, strlen otherwise
#else
    size_t n = 0;
    while (text[n] != '\0') ++n;
    return n;
#endif
  }

  const char* data_ = "";
  size_t size_ = 0;
};

// Free functions in the namespace rather than hidden friends, so that a Text,
// a literal or a standard string on either side converts to Str.
inline bool operator==(Str a, Str b) {
  return a.size() == b.size() &&
         (a.size() == 0 || MARROW_MEMCMP(a.data(), b.data(), a.size()) == 0);
}
inline bool operator!=(Str a, Str b) { return !(a == b); }
inline bool operator<(Str a, Str b) { return a.compare(b) < 0; }

// The number of elements of a C array (the standard's std::size is in heavy
// headers).
template <class T, size_t N>
constexpr size_t count_of(const T (&)[N]) {
  return N;
}

}  // namespace marrow
