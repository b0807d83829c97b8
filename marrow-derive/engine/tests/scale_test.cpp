// Expansion time grows linearly with the input: each shape is expanded at
// size N and 2N in one process, and doubling the size may at most triple the
// time (the best of several runs, to damp noise). Each output is checked too.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "entry/lib.hpp"
#include "source/lexer.hpp"
#include "syntax/tokens.hpp"
#include "support/test_support.hpp"

namespace marrow {
namespace {

constexpr int RUNS = 3;

// MARROW_SCALE_QUICK (set by the valgrind run) keeps the checks of the
// outputs at a tenth of the size and skips the timing, which means nothing
// there.
bool timing_wanted() { return std::getenv("MARROW_SCALE_QUICK") == nullptr; }
int base_size() { return timing_wanted() ? 10000 : 1000; }

struct Shape {
  const char* name;
  std::string (*build)(int n);
  // Rust text the output of size n must hold (compared as a text form).
  std::string (*expected)(int n);
  // How often `counted` (a text form) must occur in the output of size n.
  const char* counted;
  int (*count)(int n);
};

std::string num(int i) { return std::to_string(i); }

// Variants each converting from their own error type: display arms, source
// arms, From impls and the check that no two share a source type.
std::string enum_of_variants(int n) {
  std::string text = "pub enum E {";
  for (int i = 0; i < n; ++i) {
    text += " #[error(\"variant " + num(i) + ": {0}\")] V" + num(i) + "(#[from] Error" + num(i) + "),";
  }
  return text + " }";
}

std::string struct_of_fields(int n) {
  std::string text = "#[error(\"first {f0}, last {f" + num(n - 1) + "}\")] pub struct S {";
  for (int i = 0; i < n; ++i) text += " f" + num(i) + ": u" + num(8 << (i % 4)) + ",";
  return text + " #[source] source: std::io::Error }";
}

// About 100 bytes of text per placeholder: 1 MiB at 10,000 of them.
std::string format_of_placeholders(int n) {
  std::string format;
  for (int i = 0; i < n; ++i) {
    format += "{f" + num(i) + (i % 2 ? ":?" : "") + "} " + std::string(90, 'a' + i % 26) + " ";
  }
  std::string text = "#[error(\"" + format + "\")] pub struct S {";
  for (int i = 0; i < n; ++i) text += " f" + num(i) + ": u8,";
  return text + " }";
}

// One type parameter per variant, displayed and returned as the source: two
// inferred bounds for each.
std::string enum_of_bounds(int n) {
  std::string params, variants;
  for (int i = 0; i < n; ++i) {
    params += (i ? ", T" : "T") + num(i);
    variants += " #[error(\"{0}\")] V" + num(i) + "(#[source] T" + num(i) + "),";
  }
  return "pub enum E<" + params + "> {" + variants + " }";
}

const Shape SHAPES[] = {
    {"enum of variants", enum_of_variants,
     [](int n) {
       return "impl ::core::convert::From<Error" + num(n - 1) + "> for E { #[allow(deprecated)] "
              "fn from(source: Error" + num(n - 1) + ") -> Self { E::V" + num(n - 1) +
              " {0: source,} } }";
     },
     "impl :: core :: convert :: From", [](int n) { return n; }},
    {"struct of fields", struct_of_fields,
     [](int n) { return "f" + num(n - 2) + ", f" + num(n - 1) + ", source"; },
     // The pattern binds every field, and the two placeholders are passed.
     ", f", [](int n) { return n + 1; }},
    {"format string of placeholders", format_of_placeholders,
     [](int n) {
       return "f" + num(n - 2) + " = f" + num(n - 2) + ".as_display(), f" + num(n - 1) + " = f" +
              num(n - 1);
     },
     ".as_display()", [](int n) { return n / 2; }},
    {"inferred bounds", enum_of_bounds,
     [](int n) {
       return "T" + num(n - 1) + ": ::core::fmt::Display";
     },
     "Error + 'static,", [](int n) { return n; }},
};

size_t occurrences(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// The best time of RUNS expansions of `input`, in seconds, and the output.
double best_time(const syntax::TokenStream& input, Expansion& out) {
  double best = 1e9;
  for (int r = 0; r < RUNS; ++r) {
    const auto start = std::chrono::steady_clock::now();
    Expansion e = expand_input(input);
    const auto stop = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double>(stop - start).count());
    if (r == 0) out = std::move(e);
    if (!timing_wanted()) break;
  }
  return best;
}

TEST(Scale, DoublingTheInputAtMostTriplesTheTime) {
  for (const Shape& shape : SHAPES) {
    double seconds[2] = {0, 0};
    const int base = base_size();
    for (int k = 0; k < 2; ++k) {
      const int n = base << k;
      const std::string text = shape.build(n);
      syntax::Result<syntax::TokenStream> tokens = source::lex(text, nullptr);
      ASSERT_TRUE(tokens) << shape.name;
      Expansion e;
      seconds[k] = best_time(*tokens, e);
      ASSERT_FALSE(e.error) << shape.name << ": " << e.error->message;
      const std::string output = syntax::text_form(e.tokens);
      EXPECT_NE(output.find(testing::text_of_rust(shape.expected(n))), std::string::npos)
          << shape.name << " at " << n << ": " << shape.expected(n);
      EXPECT_EQ(occurrences(output, testing::text_of_rust(shape.counted)),
                static_cast<size_t>(shape.count(n)))
          << shape.name << " at " << n;
    }
    std::printf("%-30s %6d: %8.2f ms   %6d: %8.2f ms   ratio %.2f\n", shape.name, base,
                seconds[0] * 1e3, 2 * base, seconds[1] * 1e3, seconds[1] / seconds[0]);
    if (timing_wanted()) {
      EXPECT_LE(seconds[1], 3 * seconds[0]) << shape.name << " grows faster than linearly";
    }
  }
}

}  // namespace
}  // namespace marrow
