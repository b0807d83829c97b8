// A growable array for the engine's records. It does what the engine asks of
// a vector and no more: append, index, iterate, reserve. Elements that are
// trivially copyable grow through one shared function on raw bytes, so a new
// element type costs the compiler a few small member functions; others move
// one by one. The standard vector costs some fifty functions per element type
// at -O0 and most of the engine's compile time went into them.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <initializer_list>
#include <new>

#include "base/alloc.hpp"
#include "base/hot.hpp"
#include "base/libc.hpp"
#include "base/traits.hpp"

namespace marrow {

// The untyped half of Vec, compiled once in vec.cpp for every element type.
struct VecStorage {
  // Grows a buffer of trivially copyable elements to hold at least `need`
  // elements of `elem` bytes: one function for every such element type. Ends
  // the process when the memory cannot be had (base/alloc.hpp).
  static void* grow_bytes(void* data, size_t size, size_t& capacity, size_t need, size_t elem);
  // The same to exactly `need` elements, or null with the buffer unchanged.
  static void* try_grow_bytes(void* data, size_t size, size_t& capacity, size_t need, size_t elem);
  static size_t next_capacity(size_t capacity, size_t need);
};

template <class T>
class Vec {
  static constexpr bool TRIVIAL = MARROW_TRIVIALLY_COPYABLE(T);

 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  Vec() = default;
  Vec(std::initializer_list<T> items) : Vec() {
    reserve(items.size());
    for (const T& item : items) push_back(item);
  }
  // Delegates to the default constructor so that the destructor runs if a copy
  // fails half-way.
  Vec(const Vec& o) : Vec() {
    reserve(o.size_);
    if constexpr (TRIVIAL) {
      if (o.size_ != 0) MARROW_MEMCPY(static_cast<void*>(data_), o.data_, o.size_ * sizeof(T));
      size_ = o.size_;
    } else {
      for (const T& item : o) push_back(item);
    }
  }
  MARROW_HOT Vec(Vec&& o) noexcept : data_(o.data_), size_(o.size_), capacity_(o.capacity_) {
    o.data_ = nullptr;
    o.size_ = o.capacity_ = 0;
  }
  Vec& operator=(const Vec& o) {
    if (this != &o) {
      Vec copy(o);
      swap(copy);
    }
    return *this;
  }
  Vec& operator=(Vec&& o) noexcept {
    Vec moved(static_cast<Vec&&>(o));
    swap(moved);
    return *this;
  }
  // Most vectors of a derive stay empty: they end without a call.
  ~Vec() {
    if (data_ == nullptr) return;
    clear();
    alloc::release(data_);
  }

  // Written out: std::swap and std::move are calls of their own at -O0.
  void swap(Vec& o) noexcept {
    T* const data = data_;
    const size_t size = size_, capacity = capacity_;
    data_ = o.data_;
    size_ = o.size_;
    capacity_ = o.capacity_;
    o.data_ = data;
    o.size_ = size;
    o.capacity_ = capacity;
  }

  MARROW_HOT size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  MARROW_HOT bool empty() const { return size_ == 0; }
  MARROW_HOT T* data() { return data_; }
  MARROW_HOT const T* data() const { return data_; }
  MARROW_HOT T* begin() { return data_; }
  MARROW_HOT T* end() { return data_ + size_; }
  MARROW_HOT const T* begin() const { return data_; }
  MARROW_HOT const T* end() const { return data_ + size_; }
  MARROW_HOT T& operator[](size_t i) { return data_[i]; }
  MARROW_HOT const T& operator[](size_t i) const { return data_[i]; }
  T& front() { return data_[0]; }
  const T& front() const { return data_[0]; }
  MARROW_HOT T& back() { return data_[size_ - 1]; }
  MARROW_HOT const T& back() const { return data_[size_ - 1]; }

  void reserve(size_t need) {
    if (need > capacity_) grow(need);
  }
  // Room for `need` elements, or false with the vector unchanged: for a
  // buffer sized by the input, whose failure the entry reports.
  bool try_reserve(size_t need) {
    if (need <= capacity_) return true;
    if constexpr (TRIVIAL) {
      void* fresh = VecStorage::try_grow_bytes(data_, size_, capacity_, need, sizeof(T));
      if (fresh == nullptr) return false;
      data_ = static_cast<T*>(fresh);
    } else {
      T* fresh = static_cast<T*>(alloc::try_allocate(need, sizeof(T)));
      if (fresh == nullptr) return false;
      move_to(fresh, need);
    }
    return true;
  }
  void push_back(const T& item) { emplace_back(item); }
  void push_back(T&& item) { emplace_back(MARROW_MOVE(item)); }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (size_ == capacity_) return grow_and_emplace(static_cast<Args&&>(args)...);
    T* slot = ::new (static_cast<void*>(data_ + size_)) T(static_cast<Args&&>(args)...);
    ++size_;
    return *slot;
  }
  void pop_back() {
    --size_;
    data_[size_].~T();
  }
  void clear() {
    if constexpr (!MARROW_TRIVIALLY_DESTRUCTIBLE(T)) {
      for (size_t i = 0; i < size_; ++i) data_[i].~T();
    }
    size_ = 0;
  }
  // `value` is taken by copy: it may be one of the elements that clear() ends.
  void assign(size_t n, T value) {
    clear();
    reserve(n);
    for (size_t i = 0; i < n; ++i) push_back(value);
  }
  // Appends [first, last), which must not point into this vector.
  void append(const T* first, const T* last) {
    reserve(size_ + static_cast<size_t>(last - first));
    if constexpr (TRIVIAL) {
      if (first != last)
        MARROW_MEMCPY(static_cast<void*>(data_ + size_), first, (last - first) * sizeof(T));
      size_ += static_cast<size_t>(last - first);
    } else {
      for (; first != last; ++first) push_back(*first);
    }
  }

 private:
  // The arguments may refer to an element of this vector, which growing
  // moves and frees: the new element is made before the buffer changes.
  template <class... Args>
  T& grow_and_emplace(Args&&... args) {
    T item(static_cast<Args&&>(args)...);
    grow(size_ + 1);
    T* slot = ::new (static_cast<void*>(data_ + size_)) T(MARROW_MOVE(item));
    ++size_;
    return *slot;
  }

  void grow(size_t need) {
    if constexpr (TRIVIAL) {
      data_ = static_cast<T*>(VecStorage::grow_bytes(data_, size_, capacity_, need, sizeof(T)));
    } else {
      const size_t capacity = VecStorage::next_capacity(capacity_, need);
      move_to(static_cast<T*>(alloc::allocate(capacity, sizeof(T))), capacity);
    }
  }

  // Moves the elements into `fresh`, a buffer of `capacity` elements, and
  // frees the old one.
  void move_to(T* fresh, size_t capacity) {
    for (size_t i = 0; i < size_; ++i) {
      ::new (static_cast<void*>(fresh + i)) T(MARROW_MOVE(data_[i]));
      data_[i].~T();
    }
    alloc::release(data_);
    data_ = fresh;
    capacity_ = capacity;
  }

  friend bool operator==(const Vec& a, const Vec& b) {
    if (a.size_ != b.size_) return false;
    for (size_t i = 0; i < a.size_; ++i) {
      if (!(a.data_[i] == b.data_[i])) return false;
    }
    return true;
  }
  friend bool operator!=(const Vec& a, const Vec& b) { return !(a == b); }

  T* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace marrow
