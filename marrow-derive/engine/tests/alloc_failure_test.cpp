// Allocation failure anywhere in the engine: this binary replaces the global
// operator new so that the n-th allocation throws std::bad_alloc, and runs
// the C entry once for every allocation it makes. Each run must come back as
// the failure "out of memory", without crashing or leaking (the sanitizer
// and valgrind runs check the latter), and leave nothing behind that changes
// the next expansion.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "entry/lib.hpp"
#include "support/entry_support.hpp"
#include "support/test_support.hpp"

namespace {

// -1: allocations pass. n >= 0: n more pass, then one fails and the
// countdown is off again.
long countdown = -1;
long allocations = 0;

void* allocate(std::size_t size) {
  ++allocations;
  if (countdown == 0) {
    countdown = -1;
    throw std::bad_alloc();
  }
  if (countdown > 0) --countdown;
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace marrow {
namespace {

struct Reply {
  int status;
  std::string bytes;
};

// The entry with the n-th allocation failing (none for n < 0); `made` is set
// to the number of allocations the run asked for.
Reply entry_failing_at(const std::string& records, long n, long& made) {
  uint8_t* out = nullptr;
  size_t len = 0;
  allocations = 0;
  countdown = n;
  const int status = marrow_derive_error(reinterpret_cast<const uint8_t*>(records.data()),
                                         records.size(), &out, &len);
  countdown = -1;
  made = allocations;
  Reply r{status, out ? std::string(reinterpret_cast<const char*>(out), len) : std::string()};
  marrow_free(out);
  return r;
}

struct Input {
  const char* text;
  bool reports_error;
};

// A success with generics, shorthand and inferred bounds; an enum with From,
// sources and backtraces; a model error with its stand-by impls; a parse
// error.
const Input INPUTS[] = {
    {R"rs(
      #[error("read {path:?}: {value} {source}", line = path.len() + 1)]
      pub struct ReadError<'a, T: Clone> where T: Default {
          path: &'a str,
          #[source] source: Option<std::io::Error>,
          value: T,
      }
    )rs",
     false},
    {R"rs(
      pub enum E<T> {
          #[error("io")] Io(#[from] std::io::Error, std::backtrace::Backtrace),
          #[error(transparent)] Other(Box<dyn std::error::Error + Send + Sync>),
          #[error("{0:?} {1}")] Pair(T, #[source] T),
      }
    )rs",
     false},
    {R"rs(#[error("x")] #[error("y")] struct Twice<T>(T) where T: Clone;)rs", true},
    {R"rs(fn not_a_type() {})rs", true},
};

TEST(AllocationFailure, EveryAllocationCanFail) {
  for (const Input& input : INPUTS) {
    const char* text = input.text;
    std::unique_ptr<testing::Source> src = testing::lex_source(text);
    const std::string records = testing::input_records(src->tokens, src->map->span_count());
    long made = 0;
    entry_failing_at(records, -1, made);  // builds the templates shared by every call
    const Reply expected = entry_failing_at(records, -1, made);
    ASSERT_EQ(expected.status, 0) << expected.bytes;
    ASSERT_GT(made, 10) << "the run allocates";
    EXPECT_EQ(expected.bytes.find("compile_error") != std::string::npos, input.reports_error)
        << text;

    for (long n = 0; n < made; ++n) {
      long ignored = 0;
      Reply r = entry_failing_at(records, n, ignored);
      ASSERT_EQ(r.status, 1) << "allocation " << n << " of " << made << " in\n" << text;
      ASSERT_EQ(r.bytes, "out of memory") << "allocation " << n;
    }
    const Reply again = entry_failing_at(records, -1, made);
    EXPECT_EQ(again.status, 0);
    EXPECT_TRUE(again.bytes == expected.bytes) << "a failed run changed what follows";
  }
}

}  // namespace
}  // namespace marrow
