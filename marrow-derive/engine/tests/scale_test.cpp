// Large inputs expand whole: each shape is expanded at size N and 2N, and
// the output must hold the impl of the last element and the right number of
// its repeated parts. How the time grows with the size is measured by the
// benchmarks (engine/bench's scaling series, bench/scale through rustc), not
// here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "entry/lib.hpp"
#include "lex/tokens.hpp"
#include "source/lexer.hpp"
#include "support/test_support.hpp"

namespace marrow {
namespace {

// MARROW_SCALE_QUICK (set by the valgrind run) keeps the checks at a tenth
// of the size.
int base_size() { return std::getenv("MARROW_SCALE_QUICK") == nullptr ? 10000 : 1000; }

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
    text +=
        " #[error(\"variant " + num(i) + ": {0}\")] V" + num(i) + "(#[from] Error" + num(i) + "),";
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
       return "impl ::core::convert::From<Error" + num(n - 1) +
              "> for E { #[allow(deprecated)] "
              "fn from(source: Error" +
              num(n - 1) + ") -> Self { E::V" + num(n - 1) + " {0: source,} } }";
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
     [](int n) { return "T" + num(n - 1) + ": ::core::fmt::Display"; }, "Error + 'static,",
     [](int n) { return n; }},
};

size_t occurrences(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST(Scale, LargeInputsExpandWhole) {
  for (const Shape& shape : SHAPES) {
    for (int k = 0; k < 2; ++k) {
      const int n = base_size() << k;
      const std::string text = shape.build(n);
      Result<lex::TokenStream> tokens = source::lex(text, nullptr);
      ASSERT_TRUE(tokens) << shape.name;
      const entry::Expansion e = entry::expand_input(*tokens);
      ASSERT_FALSE(e.error) << shape.name << ": " << e.error->message;
      const std::string output(lex::text_form(e.tokens));
      EXPECT_NE(output.find(testing::text_of_rust(shape.expected(n))), std::string::npos)
          << shape.name << " at " << n << ": " << shape.expected(n);
      EXPECT_EQ(occurrences(output, testing::text_of_rust(shape.counted)),
                static_cast<size_t>(shape.count(n)))
          << shape.name << " at " << n;
    }
  }
}

}  // namespace
}  // namespace marrow
