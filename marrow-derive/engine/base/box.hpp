// The sole owner of one heap value, for the recursive parts of the syntax
// tree. The standard unique_ptr would bring <memory> into every unit.
#pragma once

#include <utility>

namespace marrow {

template <class T>
class Box {
 public:
  Box() = default;
  explicit Box(T value) : ptr_(new T(std::move(value))) {}
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;
  Box(Box&& o) noexcept : ptr_(o.ptr_) { o.ptr_ = nullptr; }
  Box& operator=(Box&& o) noexcept {
    if (this != &o) {
      delete ptr_;
      ptr_ = o.ptr_;
      o.ptr_ = nullptr;
    }
    return *this;
  }
  ~Box() { delete ptr_; }

  explicit operator bool() const { return ptr_ != nullptr; }
  T& operator*() const { return *ptr_; }
  T* operator->() const { return ptr_; }
  T* get() const { return ptr_; }
  void reset() {
    delete ptr_;
    ptr_ = nullptr;
  }

 private:
  T* ptr_ = nullptr;
};

}  // namespace marrow
