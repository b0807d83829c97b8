// A value or nothing. Like Result, it keeps the value in a union beside a
// flag: the standard optional's layered bases cost the compiler several times
// as many functions per type.
#pragma once

#include <new>

#include "base/hot.hpp"

namespace marrow {

struct Nothing {};
inline constexpr Nothing NOTHING{};

template <class T>
class Maybe {
 public:
  Maybe() {}         // NOLINT: the union member is left unconstructed on purpose
  Maybe(Nothing) {}  // NOLINT: implicit by design
  Maybe(T value) : full_(true) {
    ::new (static_cast<void*>(&value_)) T(MARROW_MOVE(value));
  }  // NOLINT
  Maybe(const Maybe& o) : full_(o.full_) {
    if (full_) ::new (static_cast<void*>(&value_)) T(o.value_);
  }
  Maybe(Maybe&& o) noexcept : full_(o.full_) {
    if (full_) ::new (static_cast<void*>(&value_)) T(MARROW_MOVE(o.value_));
  }
  Maybe& operator=(Maybe o) {
    reset();
    if (o.full_) ::new (static_cast<void*>(&value_)) T(MARROW_MOVE(o.value_));
    full_ = o.full_;
    return *this;
  }
  ~Maybe() { reset(); }

  explicit operator bool() const { return full_; }
  T& operator*() { return value_; }
  const T& operator*() const { return value_; }
  T* operator->() { return &value_; }
  const T* operator->() const { return &value_; }
  T value_or(T other) const { return full_ ? value_ : other; }

  void reset() {
    if (full_) value_.~T();
    full_ = false;
  }

  friend bool operator==(const Maybe& a, const T& b) { return a.full_ && a.value_ == b; }

 private:
  bool full_ = false;
  union {
    T value_;
  };
};

}  // namespace marrow
