// The sole owner of one heap value, for the recursive parts of the syntax
// tree. The standard unique_ptr would bring <memory> into every unit. The
// memory comes from base/alloc.hpp, so a failure ends the process there rather
// than throwing.
#pragma once

#include <new>

#include "base/alloc.hpp"
#include "base/hot.hpp"

namespace marrow {

template <class T>
class Box {
 public:
  Box() = default;
  explicit Box(T value) : ptr_(::new (alloc::allocate(1, sizeof(T))) T(MARROW_MOVE(value))) {}
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;
  Box(Box&& o) noexcept : ptr_(o.ptr_) { o.ptr_ = nullptr; }
  Box& operator=(Box&& o) noexcept {
    if (this != &o) {
      destroy();
      ptr_ = o.ptr_;
      o.ptr_ = nullptr;
    }
    return *this;
  }
  ~Box() { destroy(); }

  explicit operator bool() const { return ptr_ != nullptr; }
  T& operator*() const { return *ptr_; }
  T* operator->() const { return ptr_; }
  T* get() const { return ptr_; }
  void reset() {
    destroy();
    ptr_ = nullptr;
  }

 private:
  void destroy() {
    if (ptr_ == nullptr) return;
    ptr_->~T();
    alloc::release(ptr_);
  }

  T* ptr_ = nullptr;
};

}  // namespace marrow
