// The generated impls of structs and enums, the stand-by output of a failed
// derive, and the helpers the expansions share: compared by text form with
// the Rust they should read as, and by the spans their tokens carry.
#include "expand/expand.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "expand/helpers.hpp"
#include "lex/literals.hpp"
#include "lex/tokens.hpp"
#include "model/ast.hpp"
#include "parse/parser.hpp"
#include "support/model_support.hpp"
#include "support/test_support.hpp"

namespace marrow {
namespace {

using lex::TokenKind;
using lex::TokenStream;
using testing::text_of_rust;

// The derive of one source text, with the syntax its tokens point into.
struct Expanded {
  // Declared first and so destroyed last, after the definition and the tokens that refer to it.
  // Keep this order when adding members.
  std::unique_ptr<testing::Source> source;
  std::unique_ptr<parse::TypeDefinition> def;
  // Stays empty when the text does not parse, so the comparisons that follow fail on an empty
  // output.
  TokenStream tokens;

  std::string text() const { return std::string(lex::text_form(tokens)); }
};

// Lexes, parses and derives one text. The default toolchain gives the `std::error::Error` form of
// the output; the CoreError tests pass one with `core_error` set. A model error is not a failure
// here, since derive then returns the stand-by output, which the Fallback tests look at. Only a
// text that does not parse fails the test at this point.
std::unique_ptr<Expanded> expand_source(std::string_view text, check::Toolchain toolchain = {}) {
  auto e = std::make_unique<Expanded>();
  e->source = testing::lex_source(text);
  Result<parse::TypeDefinition> def = testing::parse_source(*e->source);
  if (!def) {
    // ADD_FAILURE records the failure but does not leave the function, so the result is returned
    // by hand, with a null `def` and no tokens.
    ADD_FAILURE() << "parse error " << testing::describe(*e->source, def.error()) << " in\n"
                  << text;
    return e;
  }
  // The definition is moved to its lasting place before the derive runs, so anything the output
  // keeps from it refers to the object that Expanded owns and not to a local about to end.
  e->def = std::make_unique<parse::TypeDefinition>(def.take());
  e->tokens = expand::derive(*e->def, toolchain);
  // The helpers below jump over groups with tree_end, which relies on each opening token having
  // its partner.
  EXPECT_TRUE(e->tokens.balanced());
  return e;
}

// Index of the first token of `fragment` (Rust text) in `s`, or NO_TOKEN.
// Tokens match by kind and spelling, groups by delimiter.
uint32_t find_fragment(const TokenStream& s, std::string_view fragment, TokenStream& lexed) {
  // No source map is passed, because the fragment's own positions are never used, only its kinds
  // and spellings. The lexed fragment is handed back through `lexed`, since the caller needs its
  // length to know how many tokens of the output belong to the match.
  Result<TokenStream> r = source::lex(fragment, nullptr);
  EXPECT_TRUE(r.ok()) << fragment;
  // An empty fragment would match at index 0 and leave callers without a last token to look at, so
  // it counts as not found.
  if (!r.ok() || r->empty()) return lex::NO_TOKEN;
  lexed = r.take();
  // The bound is written as a sum: with unsigned sizes, `s.size() - lexed.size()` would wrap round
  // to a huge number for a fragment longer than the output.
  for (uint32_t at = 0; at + lexed.size() <= s.size(); ++at) {
    bool same = true;
    for (uint32_t k = 0; same && k < lexed.size(); ++k) {
      const lex::Token& a = s[at + k];
      const lex::Token& b = lexed[k];
      // Group tokens are compared by delimiter and the others by spelling. Whether a punctuation
      // character is joined to the next one is not compared, so a difference in joints alone goes
      // unnoticed here.
      same = a.kind == b.kind && (a.kind == TokenKind::Open || a.kind == TokenKind::Close
                                      ? a.delim == b.delim
                                      : s.text(at + k) == lexed.text(k));
    }
    if (same) return at;
  }
  return lex::NO_TOKEN;
}

std::string span_label(const testing::Source& src, SpanId span) {
  // The call site is no place in the text, so it is named before the source is asked for a line
  // and column. Other spans read like `3:7 source`, the place followed by the text that the span
  // covers.
  if (span == CALL_SITE) return "call_site";
  return src.at(span) + " " + std::string(src.text_of(span));
}

// The spans of the first occurrence of `fragment` in the output, as runs of
// tokens that share one span: "self . @ 1:12 source | cause @ 1:20 cause".
std::string spans_of(const Expanded& e, std::string_view fragment) {
  TokenStream lexed;
  uint32_t at = find_fragment(e.tokens, fragment, lexed);
  // The missing fragment goes into the returned string, so a failed comparison shows what was
  // looked for instead of an unexplained difference.
  if (at == lex::NO_TOKEN) return "<not found: " + std::string(fragment) + ">";
  std::string out;
  for (uint32_t k = 0; k < lexed.size(); ++k) {
    const lex::Token& t = e.tokens[at + k];
    // Grouped by location; whether names resolve at the call site is
    // checked on its own (WrittenTokensOfSpannedTemplatesResolveAtCallSite).
    if (k > 0 && location_of(t.span) != location_of(e.tokens[at + k - 1].span)) {
      // A change of location closes the run before it, so the label is that of the previous token,
      // k - 1, and not of the current one. The last run is closed after the loop.
      out += "@ " + span_label(*e.source, e.tokens[at + k - 1].span) + " | ";
    }
    switch (t.kind) {
      case TokenKind::Open:
        // The delimiter's number picks the character, so this string and the one for closing
        // tokens must follow the order of the enumerators. A reordered enum would print wrong
        // brackets without failing to compile.
        out += std::string(1, "({[ "[static_cast<int>(t.delim)]) + " ";
        break;
      case TokenKind::Close:
        out += std::string(1, ")}] "[static_cast<int>(t.delim)]) + " ";
        break;
      default:
        out += std::string(e.tokens.text(at + k)) + " ";
        break;
    }
  }
  // A match has at least one token, because find_fragment refuses empty fragments, so the index of
  // the last token cannot wrap below zero.
  return out + "@ " + span_label(*e.source, e.tokens[at + lexed.size() - 1].span);
}

// Counts on the text form, with the fragment brought into the same form first, so the blanks and
// line breaks of a test's literal do not matter. This is a plain text search: it also counts a
// fragment that is only the beginning of something longer, which is why some callers end theirs
// with a comma or with `for`.
uint32_t count_of(const Expanded& e, std::string_view fragment) {
  const std::string text = e.text();
  const std::string needle = text_of_rust(fragment);
  uint32_t n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

// The header of every generated impl, from `impl` up to its body.
std::vector<std::string> impl_headers(const Expanded& e) {
  std::vector<std::string> out;
  const TokenStream& s = e.tokens;
  // Steps from tree to tree at the top level, so an `impl` inside a group is not taken for an item
  // of the output.
  for (uint32_t i = 0; i < s.size(); i = s.tree_end(i)) {
    if (!s.is_ident(i, "impl")) continue;
    uint32_t body = i;
    // The header ends at the first brace group that stands at the top level. Whole trees are
    // skipped on the way, so a brace inside parentheses or brackets, as in the type of a
    // where-clause, does not end it early.
    while (body < s.size() &&
           !(s[body].kind == TokenKind::Open && s[body].delim == lex::Delimiter::Brace)) {
      body = s.tree_end(body);
    }
    out.push_back(std::string(lex::text_form(s, i, body)));
    if (body == s.size()) break;
    // Continue from the body's opening brace: the loop's own step then jumps over the whole body
    // to the next item.
    i = body;
  }
  return out;
}

// The display and error impls' fixed heads, to keep the expected texts short.
constexpr const char* HEAD = "#[allow(unused_qualifications)] #[automatically_derived] ";
// Includes the method's opening brace and its import, so an expected text that uses it goes on
// with the result expression and must close the brace itself. The next two constants stop before
// the body.
constexpr const char* SOURCE_SIGNATURE =
    "fn source(&self) -> ::core::option::Option<&(dyn std::error::Error + 'static)> "
    "{ use marrow::__private::AsDynError as _; ";
constexpr const char* FMT_SIGNATURE =
    "fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result ";
constexpr const char* PROVIDE_SIGNATURE =
    "fn provide<'_request>(&'_request self, request: &mut std::error::Request<'_request>) ";

// One row of a table. `expected` is Rust text in any spacing, normalised by the test that uses it;
// the CoreError table stores a number in it instead, written as a decimal string.
struct TextCase {
  const char* name;
  const char* input;
  std::string expected;
};

// HEAD is a plain character pointer, and two of those cannot be added, so one operand has to be
// made a std::string first. The same goes for the other places that join it to a literal.
std::string impl_error(const std::string& rest) { return HEAD + std::string("impl ") + rest; }

// ---- structs ----------------------------------------------------------------

TEST(ImplStruct, GeneratedTokens) {
  // Whole outputs, in the order in which the impls are written: Error, then Display if there is a
  // display attribute, then From if there is a `#[from]` field. An optional source goes through
  // `as_ref()?`, so `source` returns None early when the field is empty. A format without
  // arguments becomes `write_str`, and one that uses fields becomes `write!` with the AsDisplay
  // import. The transparent form forwards both `source` and `fmt` to the inner value.
  const TextCase cases[] = {
      {"display and source",
       R"(#[error("read {path}: {source}")] struct ReadError { path: String, #[source] source: io::Error })",
       impl_error("std::error::Error for ReadError { ") + SOURCE_SIGNATURE +
           "::core::option::Option::Some(self.source.as_dyn_error()) } } " + HEAD +
           "impl ::core::fmt::Display for ReadError { #[allow(clippy::used_underscore_binding)] " +
           FMT_SIGNATURE +
           "{ use marrow::__private::AsDisplay as _; #[allow(unused_variables, deprecated)] "
           "let Self {path, source} = self; ::core::write!(__formatter, \"read {path}: {source}\", "
           "path = path.as_display(), source = source.as_display()) } }"},
      {"no display, no source: an empty error impl", "struct Plain;",
       impl_error("std::error::Error for Plain {}")},
      {"unit struct with display", R"(#[error("plain")] struct Plain;)",
       impl_error("std::error::Error for Plain {} ") + HEAD +
           "impl ::core::fmt::Display for Plain { #[allow(clippy::used_underscore_binding)] " +
           FMT_SIGNATURE +
           "{ #[allow(unused_variables, deprecated)] let Self {} = self; "
           "__formatter.write_str(\"plain\") } }"},
      {"optional source", R"(#[error("x")] struct E { #[source] cause: Option<Inner> })",
       impl_error("std::error::Error for E { ") + SOURCE_SIGNATURE +
           "::core::option::Option::Some(self.cause.as_ref()?.as_dyn_error()) } } " + HEAD +
           "impl ::core::fmt::Display for E { #[allow(clippy::used_underscore_binding)] " +
           FMT_SIGNATURE +
           "{ #[allow(unused_variables, deprecated)] let Self {cause} = self; "
           "__formatter.write_str(\"x\") } }"},
      {"transparent over a type parameter", "#[error(transparent)] struct E<T>(T);",
       impl_error(
           "<T> std::error::Error for E<T> "
           "where T: std::error::Error, Self: ::core::fmt::Debug + ::core::fmt::Display { ") +
           "fn source(&self) -> ::core::option::Option<&(dyn std::error::Error + 'static)> "
           "{ use marrow::__private::AsDynError as _; "
           "std::error::Error::source(self.0.as_dyn_error()) } } " +
           HEAD + "impl<T> ::core::fmt::Display for E<T> where T: ::core::fmt::Display { " +
           "#[allow(clippy::used_underscore_binding)] " + FMT_SIGNATURE +
           "{ ::core::fmt::Display::fmt(&self.0, __formatter) } }"},
      {"from with a distinct backtrace field",
       R"(#[error("x")] struct E { #[from] err: Inner, backtrace: Backtrace })",
       impl_error("std::error::Error for E { ") + SOURCE_SIGNATURE +
           "::core::option::Option::Some(self.err.as_dyn_error()) } " + PROVIDE_SIGNATURE +
           "{ use marrow::__private::MarrowProvide as _; self.err.marrow_provide(request); "
           "request.provide_ref::<std::backtrace::Backtrace>(&self.backtrace); } } " +
           HEAD + "impl ::core::fmt::Display for E { #[allow(clippy::used_underscore_binding)] " +
           FMT_SIGNATURE +
           "{ #[allow(unused_variables, deprecated)] let Self {err, backtrace} = self; "
           "__formatter.write_str(\"x\") } } " +
           HEAD +
           "impl ::core::convert::From<Inner> for E { #[allow(deprecated)] "
           "fn from(source: Inner) -> Self { E {err: source, backtrace: "
           "::core::convert::From::from(std::backtrace::Backtrace::capture()),} } }"},
      {"tuple from of an optional source", R"(#[error("x")] struct E(#[from] Option<Inner>);)",
       impl_error("std::error::Error for E { ") + SOURCE_SIGNATURE +
           "::core::option::Option::Some(self.0.as_ref()?.as_dyn_error()) } } " + HEAD +
           "impl ::core::fmt::Display for E { #[allow(clippy::used_underscore_binding)] " +
           FMT_SIGNATURE +
           "{ #[allow(unused_variables, deprecated)] let Self (_0) = self; "
           "__formatter.write_str(\"x\") } } " +
           HEAD +
           "impl ::core::convert::From<Inner> for E { #[allow(deprecated)] "
           "fn from(source: Inner) -> Self { E {0: ::core::option::Option::Some(source),} } }"},
      {"lifetime parameters bring no Self bound", R"(#[error("x")] struct E<'a> { msg: &'a str })",
       impl_error("<'a> std::error::Error for E<'a> {} ") + HEAD +
           "impl<'a> ::core::fmt::Display for E<'a> { #[allow(clippy::used_underscore_binding)] " +
           FMT_SIGNATURE +
           "{ #[allow(unused_variables, deprecated)] let Self {msg} = self; "
           "__formatter.write_str(\"x\") } }"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Both sides pass through the same text form, so only tokens and their order count; this test
    // does not look at spans.
    auto e = expand_source(c.input);
    EXPECT_EQ(e->text(), text_of_rust(c.expected));
  }
}

TEST(ImplStruct, ProvideMethod) {
  struct Case {
    const char* input;
    // The method's body with its braces; the test puts the signature in front of it.
    const char* provide;
  };
  const Case cases[] = {
      // backtrace alone, no import line
      {R"(#[error("x")] struct E { #[backtrace] backtrace: Option<Backtrace> })",
       "{ if let ::core::option::Option::Some(backtrace) = &self.backtrace "
       "{ request.provide_ref::<std::backtrace::Backtrace>(backtrace); } }"},
      // the source is the backtrace: the source statement only
      {R"(#[error("x")] struct E { #[source] #[backtrace] inner: Inner })",
       "{ use marrow::__private::MarrowProvide as _; self.inner.marrow_provide(request); }"},
      // an optional source asks through `if let`, then the backtrace
      {R"(#[error("x")] struct E { #[source] cause: Option<Inner>, trace: Backtrace })",
       "{ use marrow::__private::MarrowProvide as _; "
       "if let ::core::option::Option::Some(source) = &self.cause { "
       "source.marrow_provide(request); } "
       "request.provide_ref::<std::backtrace::Backtrace>(&self.trace); }"},
      // a marked backtrace beside a source: both provide
      {R"(#[error("x")] struct E(#[source] Inner, #[backtrace] Trace);)",
       "{ use marrow::__private::MarrowProvide as _; self.0.marrow_provide(request); "
       "request.provide_ref::<std::backtrace::Backtrace>(&self.1); }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    auto e = expand_source(c.input);
    // Only the provide method is compared, found inside the whole output. A count of exactly one
    // also catches a method that is written twice.
    EXPECT_EQ(count_of(*e, std::string(PROVIDE_SIGNATURE) + c.provide), 1u) << e->text();
  }
}

// Each case: the input, then the expected impl headers in output order.
struct HeaderCase {
  const char* input;
  std::vector<const char*> headers;
};

// Compares the complete list, so an impl that is missing, surplus or out of order fails as surely
// as a wrong header.
void expect_headers(const HeaderCase& c) {
  SCOPED_TRACE(c.input);
  auto e = expand_source(c.input);
  std::vector<std::string> expected;
  for (const char* h : c.headers) expected.push_back(text_of_rust(h));
  EXPECT_EQ(impl_headers(*e), expected);
}

TEST(ImplStruct, WhereClauses) {
  // With a type parameter the Error impl asks for Debug and Display on Self, placed after the
  // other bounds, while the Display impl asks only for what the format uses. In `{1:?} {0} {0:x}`,
  // field 0 is used plainly and as hexadecimal, so A needs Display and LowerHex, and field 1 is
  // used with `:?`, so B needs Debug.
  const HeaderCase cases[] = {
      // the user's predicates first, with or without their trailing comma
      {R"(#[error("{0}")] struct E<T>(T) where T: Clone;)",
       {"impl<T> std::error::Error for E<T> "
        "where T: Clone, Self: ::core::fmt::Debug + ::core::fmt::Display",
        "impl<T> ::core::fmt::Display for E<T> where T: Clone, T: ::core::fmt::Display"}},
      {R"(#[error("{0}")] struct E<T>(T) where T: Clone,;)",
       {"impl<T> std::error::Error for E<T> "
        "where T: Clone, Self: ::core::fmt::Debug + ::core::fmt::Display",
        "impl<T> ::core::fmt::Display for E<T> where T: Clone, T: ::core::fmt::Display"}},
      {R"(#[error("x")] struct S<T: Debug> where T: Clone { #[source] inner: T })",
       {"impl<T: Debug> std::error::Error for S<T> where T: Clone, "
        "T: std::error::Error + 'static, Self: ::core::fmt::Debug + ::core::fmt::Display",
        "impl<T: Debug> ::core::fmt::Display for S<T> where T: Clone"}},
      // an optional source is bounded without its Option
      {R"(#[error("x")] struct S<T> { #[source] inner: Option<T> })",
       {"impl<T> std::error::Error for S<T> "
        "where T: std::error::Error + 'static, Self: ::core::fmt::Debug + ::core::fmt::Display",
        "impl<T> ::core::fmt::Display for S<T>"}},
      // pairs go by field, then by trait, whatever the format's order
      {R"(#[error("{1:?} {0} {0:x}")] struct E<A, B>(A, B);)",
       {"impl<A, B> std::error::Error for E<A, B> "
        "where Self: ::core::fmt::Debug + ::core::fmt::Display",
        "impl<A, B> ::core::fmt::Display for E<A, B> "
        "where A: ::core::fmt::Display + ::core::fmt::LowerHex, B: ::core::fmt::Debug"}},
      // a field that does not mention the parameter adds nothing
      {R"(#[error("{0}")] struct E<T>(Box<u8>, PhantomData<T>);)",
       {"impl<T> std::error::Error for E<T> where Self: ::core::fmt::Debug + ::core::fmt::Display",
        "impl<T> ::core::fmt::Display for E<T>"}},
      // the From impl carries the user's where-clause only (the bound
      // accumulator writes its `:` apart from the key)
      {R"(#[error(transparent)] struct E<T> where T: Clone { #[from] source: Inner<T> })",
       {"impl<T> std::error::Error for E<T> where T: Clone, Inner<T> : std::error::Error, "
        "Self: ::core::fmt::Debug + ::core::fmt::Display",
        "impl<T> ::core::fmt::Display for E<T> where T: Clone, Inner<T> : ::core::fmt::Display",
        "impl<T> ::core::convert::From<Inner<T>> for E<T> where T: Clone"}},
  };
  for (const HeaderCase& c : cases) expect_headers(c);
}

// ---- enums ------------------------------------------------------------------

TEST(ImplEnum, ArmsOfEachKind) {
  // One enum with a variant for each way of having a source: transparent, optional, none with and
  // without fields, and filled by From. It yields one match for `source`, one for `fmt` and a
  // single From impl at the end.
  auto e = expand_source(R"(enum E {
    #[error(transparent)] A(Inner),
    #[error("b")] B { #[source] cause: Option<Inner> },
    #[error("c {0}")] C(i32),
    #[error("d")] D,
    #[error("f")] F { #[from] source: io::Error },
})");
  // In the `source` match the transparent arm returns the inner value's own source, while arms
  // with a source field wrap that field in Some. Variants without a source still need an arm that
  // gives None, since a Rust match must cover each variant.
  const std::string expected =
      impl_error("std::error::Error for E { ") + SOURCE_SIGNATURE +
      "#[allow(deprecated)] match self { "
      "E::A {0: transparent} => std::error::Error::source(transparent.as_dyn_error()), "
      "E::B {cause: source, ..} => ::core::option::Option::Some(source.as_ref()?.as_dyn_error()), "
      "E::C {..} => ::core::option::Option::None, "
      "E::D {..} => ::core::option::Option::None, "
      "E::F {source: source, ..} => ::core::option::Option::Some(source.as_dyn_error()), "
      "} } } " +
      HEAD + "impl ::core::fmt::Display for E { " + FMT_SIGNATURE +
      "{ use marrow::__private::AsDisplay as _; "
      "#[allow(unused_variables, deprecated, clippy::used_underscore_binding)] match self { "
      "E::A (_0) => ::core::fmt::Display::fmt(_0, __formatter), "
      "E::B {cause} => __formatter.write_str(\"b\"), "
      "E::C (_0) => ::core::write!(__formatter, \"c {_0}\", _0 = _0.as_display()), "
      "E::D {} => __formatter.write_str(\"d\"), "
      "E::F {source} => __formatter.write_str(\"f\"), "
      "} } } " +
      HEAD +
      "impl ::core::convert::From<io::Error> for E { #[allow(deprecated)] "
      "fn from(source: io::Error) -> Self { E::F {source: source,} } }";
  EXPECT_EQ(e->text(), text_of_rust(expected));
}

TEST(ImplEnum, ProvideArms) {
  // The display attribute on the enum serves the variants that have none, so they can differ in
  // their source and backtrace fields alone.
  auto e = expand_source(R"(#[error("x")]
enum E {
    A(Inner),
    B { #[source] cause: Inner, trace: Backtrace },
    C { #[source] #[backtrace] inner: Option<Inner> },
    D { #[backtrace] trace: Option<Backtrace>, #[source] cause: Inner },
    F { trace: Backtrace },
    G { #[from] source: Other, #[backtrace] trace: Option<Backtrace> },
})");
  // The numbers below are the rules by which an arm is chosen. An enum differs from a struct in
  // one of them: where a marked `#[backtrace]` field stands beside a separate source, the arm
  // provides the field alone, while the struct form in ProvideMethod asks the source as well. A
  // backtrace found only by its type leads to both in either form.
  const std::string provide =
      std::string(PROVIDE_SIGNATURE) +
      "{ #[allow(deprecated)] match self { "
      // 1: no backtrace
      "E::A {..} => {} "
      // 2: a backtrace found by its type, beside a source: both
      "E::B { trace: backtrace, cause: source, .. } => { "
      "use marrow::__private::MarrowProvide as _; source.marrow_provide(request); "
      "request.provide_ref::<std::backtrace::Backtrace>(backtrace); } "
      // 3: the source is the backtrace
      "E::C {inner: source, ..} => { use marrow::__private::MarrowProvide as _; "
      "if let ::core::option::Option::Some(source) = source { source.marrow_provide(request); } } "
      // 4: a marked backtrace beside a source hides the source's
      "E::D {trace: backtrace, ..} => { if let ::core::option::Option::Some(backtrace) = backtrace "
      "{ request.provide_ref::<std::backtrace::Backtrace>(backtrace); } } "
      // 4: no source
      "E::F {trace: backtrace, ..} => { "
      "request.provide_ref::<std::backtrace::Backtrace>(backtrace); } "
      "E::G {trace: backtrace, ..} => { if let ::core::option::Option::Some(backtrace) = backtrace "
      "{ request.provide_ref::<std::backtrace::Backtrace>(backtrace); } } "
      "} }";
  // The whole method is one needle, so a changed, missing or reordered arm makes the count zero.
  EXPECT_EQ(count_of(*e, provide), 1u) << e->text();
  // The From conversion fills the marked optional backtrace itself.
  EXPECT_EQ(count_of(*e,
                     "fn from(source: Other) -> Self { E::G {source: source, trace: "
                     "::core::option::Option::Some(std::backtrace::Backtrace::capture()),} }"),
            1u)
      << e->text();
}

TEST(ImplEnum, EmptyEnum) {
  // With no variants there are no arms, and the match is on `*self` and not on `self`: Rust
  // accepts an empty match on a value of an empty enum but not on a reference to one. The Error
  // impl has no methods, as there is no source to return.
  auto e = expand_source("enum Never {}");
  EXPECT_EQ(e->text(), text_of_rust(impl_error("std::error::Error for Never {} ") + HEAD +
                                    "impl ::core::fmt::Display for Never { " + FMT_SIGNATURE +
                                    "{ #[allow(unused_variables, deprecated, "
                                    "clippy::used_underscore_binding)] match *self {} } }"));
}

TEST(ImplEnum, WhereClauses) {
  // Bounds are gathered over the variants and written once. Two variants with the same source
  // bound on T give it a single time, and `{0}` in one variant with `{0:?}` in another add up to
  // Display + Debug on T. Without a type parameter there is no Self bound either.
  const HeaderCase cases[] = {
      {R"(enum E<T> { #[error("a")] A(#[source] T), #[error("b")] B { #[source] inner: T } })",
       {"impl<T> std::error::Error for E<T> "
        "where T: std::error::Error + 'static, Self: ::core::fmt::Debug + ::core::fmt::Display",
        "impl<T> ::core::fmt::Display for E<T>"}},
      // the transparent bound and the source bound differ by text: both stay
      {R"(enum E<T> { #[error(transparent)] A(T), #[error("b")] B(#[source] Option<T>) })",
       {"impl<T> std::error::Error for E<T> "
        "where T: std::error::Error + std::error::Error + 'static, "
        "Self: ::core::fmt::Debug + ::core::fmt::Display",
        "impl<T> ::core::fmt::Display for E<T> where T: ::core::fmt::Display"}},
      // display pairs in variant order; the user's comma is not doubled
      {R"(enum E<T> where T: Copy, { #[error("{0}")] A(T), #[error("{0:?}")] B(T) })",
       {"impl<T> std::error::Error for E<T> "
        "where T: Copy, Self: ::core::fmt::Debug + ::core::fmt::Display",
        "impl<T> ::core::fmt::Display for E<T> "
        "where T: Copy, T: ::core::fmt::Display + ::core::fmt::Debug"}},
      // no type parameter: the user's where-clause as it was
      {R"(enum E<'a, const N: usize> where [u8; N]: Sized { #[error("a")] A(&'a [u8; N]) })",
       {"impl<'a, const N: usize> std::error::Error for E<'a, N> where [u8; N]: Sized",
        "impl<'a, const N: usize> ::core::fmt::Display for E<'a, N> where [u8; N]: Sized"}},
      // no display attribute anywhere: no display impl
      {"enum E { A(#[source] Inner), B }", {"impl std::error::Error for E"}},
  };
  for (const HeaderCase& c : cases) expect_headers(c);
}

// A conversion repeats the user's generics and where-clause, but not the Display or Error bounds
// inferred for the other impls. Variant B has no `#[from]` field and so adds no conversion.
TEST(ImplEnum, OneFromConversionPerFromVariant) {
  auto e = expand_source(R"(#[error("x")] enum E<T> where T: Clone {
    A(#[from] io::Error),
    B,
    C { #[from] source: fmt::Error },
})");
  const std::string text = e->text();
  const std::string a = text_of_rust(
      std::string(HEAD) +
      "impl<T> ::core::convert::From<io::Error> for E<T> where T: Clone { #[allow(deprecated)] "
      "fn from(source: io::Error) -> Self { E::A {0: source,} } }");
  const std::string c = text_of_rust(
      std::string(HEAD) +
      "impl<T> ::core::convert::From<fmt::Error> for E<T> where T: Clone { #[allow(deprecated)] "
      "fn from(source: fmt::Error) -> Self { E::C {source: source,} } }");
  // Both texts must be present before their places are compared: npos is the largest value of its
  // type, so a missing second conversion would otherwise pass the order check. It also ensures
  // that the subtraction of sizes below cannot wrap.
  ASSERT_NE(text.find(a), std::string::npos) << text;
  ASSERT_NE(text.find(c), std::string::npos) << text;
  EXPECT_LT(text.find(a), text.find(c));
  // The conversions close the output.
  EXPECT_EQ(text.substr(text.size() - c.size()), c);
}

// ---- spans of the spanned pieces ----------------------------------------------

TEST(ExpandSpans, StructSourceAndProvide) {
  auto e = expand_source(R"(#[error("x")]
struct E {
    #[source]
    cause: Option<Inner>,
    backtrace: Backtrace,
})");
  // `self .` and `.as_dyn_error()` carry the `source` word of the attribute,
  // the option step the field's name.
  EXPECT_EQ(spans_of(*e, "Some(self.cause.as_ref()?.as_dyn_error())"),
            "Some ( @ call_site | self . @ 3:7 source | cause . as_ref ( ) ? @ 4:5 cause | "
            ". as_dyn_error ( ) @ 3:7 source | ) @ call_site");
  // The source statement carries the field's span, `request` the call site.
  EXPECT_EQ(spans_of(*e,
                     "if let ::core::option::Option::Some(source) = &self.cause "
                     "{ source.marrow_provide(request); }"),
            "if let : : core : : option : : Option : : Some ( source ) = & self . cause { "
            "source . marrow_provide ( @ 4:5 cause | request @ call_site | ) ; } @ 4:5 cause");
  // Here just the field's name keeps its own span; the rest of the statement, `self` included,
  // belongs to the call site.
  EXPECT_EQ(
      spans_of(*e, "request.provide_ref::<std::backtrace::Backtrace>(&self.backtrace);"),
      "request . provide_ref : : < std : : backtrace : : Backtrace > ( & self . @ call_site | "
      "backtrace @ 5:5 backtrace | ) ; @ call_site");
}

// Written-out tokens of a spanned template point at the user's code but
// resolve names as the call site does (so `::core` works in a 2015 crate);
// tokens taken from the user's code keep their own span untouched.
TEST(ExpandSpans, WrittenTokensOfSpannedTemplatesResolveAtCallSite) {
  // The transparent form is used because its `source` call is written with the span of the word
  // `transparent`, so the output holds template tokens that point into the user's text beside
  // tokens taken from it.
  auto e = expand_source(R"(#[error(transparent)]
struct E { inner: Inner })");
  const std::string text = e->text();
  bool saw_written = false, saw_user = false;
  for (uint32_t i = 0; i < e->tokens.size(); ++i) {
    const SpanId span = e->tokens[i].span;
    // Plain call-site tokens resolve at the call site anyway and have no place in the text, so
    // there is nothing to check on them.
    if (span == CALL_SITE) continue;
    // The way names resolve is one bit of the span's value, set on top of the location. This is
    // also why spans_of compares with location_of: the bit alone would otherwise split a run.
    const bool call_site_names = (span.v & CALL_SITE_RESOLUTION) != 0;
    // These two names are the ones in this output that come from the user's struct; a changed
    // input needs this condition changed too.
    if (e->tokens.is_ident(i, "inner") || e->tokens.is_ident(i, "E")) {
      EXPECT_FALSE(call_site_names) << "the user's tokens keep their own span";
      saw_user = true;
    } else {
      EXPECT_TRUE(call_site_names) << "token " << e->tokens.text(i) << " of a spanned template";
      saw_written = true;
    }
  }
  // Without this the test would pass on an output that has neither kind of token, since the loop
  // would then check nothing.
  EXPECT_TRUE(saw_written && saw_user) << text;
}

TEST(ExpandSpans, TransparentStruct) {
  // If the inner type is no error, the `source` call is what fails to compile, and its span puts
  // that message on the word `transparent`: `#[error(` has eight characters, so the word starts at
  // column 9. In the Display impl below, only the field's name points into the user's text.
  auto e = expand_source(R"(#[error(transparent)]
struct E { inner: Inner })");
  EXPECT_EQ(spans_of(*e, "std::error::Error::source(self.inner.as_dyn_error())"),
            "std : : error : : Error : : source ( self . @ 1:9 transparent | inner @ 2:12 inner | "
            ". as_dyn_error ( ) ) @ 1:9 transparent");
  EXPECT_EQ(spans_of(*e, "::core::fmt::Display::fmt(&self.inner, __formatter)"),
            ": : core : : fmt : : Display : : fmt ( & self . @ call_site | inner @ 2:12 inner | "
            ", __formatter ) @ call_site");
}

TEST(ExpandSpans, EnumArms) {
  // Each variant exercises different span rules: A is transparent, B has an optional source and a
  // backtrace found by type, and C has one field that is both source and backtrace.
  auto e = expand_source(R"(enum E {
    #[error(transparent)]
    A(Inner),
    #[error("b")]
    B { #[source] cause: Option<Inner>, trace: Backtrace },
    #[error("c")]
    C { #[backtrace] #[from] inner: Inner },
})");
  // A field without a name has no identifier whose span could be used, so the `0` in the pattern
  // carries the span of the attribute's `transparent`. The variable bound to it is a call-site
  // name, while the call made on it is blamed on the attribute.
  EXPECT_EQ(
      spans_of(*e,
               "E::A {0: transparent} => std::error::Error::source(transparent.as_dyn_error()),"),
      "E @ 1:6 E | : : @ call_site | A @ 3:5 A | { @ call_site | 0 @ 2:13 transparent | "
      ": transparent } = > @ call_site | "
      "std : : error : : Error : : source ( transparent . as_dyn_error ( ) ) @ 2:13 transparent | "
      ", @ call_site");
  // The binding `source` is a call-site name, because it is the template's own and not the field.
  // The option step points at the field, 5:19, and the conversion at the attribute word, 5:11, as
  // in the struct form.
  EXPECT_EQ(spans_of(*e, "Some(source.as_ref()?.as_dyn_error())"),
            "Some ( source @ call_site | . as_ref ( ) ? @ 5:19 cause | "
            ". as_dyn_error ( ) @ 5:11 source | ) @ call_site");
  // Rule 2: the source statement carries the source field's span.
  EXPECT_EQ(spans_of(*e,
                     "if let ::core::option::Option::Some(source) = source { "
                     "source.marrow_provide(request); }"),
            "if let : : core : : option : : Option : : Some ( source ) = @ 5:19 cause | "
            "source @ call_site | { source . marrow_provide ( @ 5:19 cause | request @ call_site | "
            ") ; } @ 5:19 cause");
  // Rule 3: the backtrace field's span, the same field.
  EXPECT_EQ(spans_of(*e,
                     "=> { use marrow::__private::MarrowProvide as _; "
                     "source.marrow_provide(request); }"),
            "= > { use marrow : : __private : : MarrowProvide as _ ; source @ call_site | "
            ". marrow_provide ( @ 7:30 inner | request @ call_site | ) ; @ 7:30 inner | "
            "} @ call_site");
  // The display binding of a positional field carries its index's span.
  EXPECT_EQ(spans_of(*e, "E::A (_0) => ::core::fmt::Display::fmt(_0, __formatter)"),
            "E @ 1:6 E | : : @ call_site | A @ 3:5 A | ( @ call_site | _0 @ 2:13 transparent | "
            ") = > : : core : : fmt : : Display : : fmt ( @ call_site | _0 @ 2:13 transparent | "
            ", __formatter ) @ call_site");
}

// ---- compile errors and the stand-by impls -------------------------------------

TEST(CompileError, SpansAndEscapedMessage) {
  // The error starts at one token and ends at another, so that the test can see which output
  // tokens carry which end.
  auto src = testing::lex_source("first second");
  const ExpansionError error{src->tokens[0].span, src->tokens[1].span, ErrorKind::Other,
                             R"(a "quoted" \ message)"};
  TokenStream out = expand::compile_error_tokens(error);
  EXPECT_EQ(lex::text_form(out),
            text_of_rust(R"(::core::compile_error! { "a \"quoted\" \\ message" })"));
  // Seven tokens for the path and the mark, `:`, `:`, `core`, `:`, `:`, `compile_error` and `!`,
  // then the open brace, the literal and the close brace. The first seven carry the start of the
  // error and the last three its end, so a compiler that joins the two underlines the whole range.
  ASSERT_EQ(out.size(), 10u);
  for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(src->at(out[i].span), "1:1") << i;
  for (uint32_t i = 7; i < 10; ++i) EXPECT_EQ(src->at(out[i].span), "1:7") << i;
  EXPECT_EQ(src->at(out.group_span(7)), "1:7");
  // Decoding the literal gives the message back, which shows that quotes and backslashes are
  // escaped exactly once.
  EXPECT_EQ(lex::string_value(out.text(8)), Text(error.message));
}

// Closes both the method and the impl, so an expected text adds nothing after it.
const std::string STAND_BY_DISPLAY_BODY =
    std::string(FMT_SIGNATURE) + "{ ::core::unreachable!() } }";

// A union is used because the derive refuses it whatever its fields are, which leads to the
// stand-by output with any generics one likes. The Error impl puts its own predicates after the
// user's where-clause and supplies a comma only where the user left it out; the Display impl
// repeats the clause unchanged.
TEST(Fallback, StandByImpls) {
  struct Case {
    const char* input;
    std::string expected_after_error;
  };
  const Case cases[] = {
      {"#[error(\"u\")] union U { a: u32 }",
       impl_error("std::error::Error for U where for<'workaround> U: ::core::fmt::Debug, {} ") +
           HEAD + "impl ::core::fmt::Display for U { " + STAND_BY_DISPLAY_BODY},
      {"#[error(\"u\")] union E<'a, T: Clone> { a: &'a T }",
       impl_error("<'a, T: Clone> std::error::Error for E<'a, T> "
                  "where for<'workaround> E<'a, T>: ::core::fmt::Debug, {} ") +
           HEAD + "impl<'a, T: Clone> ::core::fmt::Display for E<'a, T> { " +
           STAND_BY_DISPLAY_BODY},
      {"#[error(\"u\")] union E<T> where T: Clone { a: T }",
       impl_error("<T> std::error::Error for E<T> "
                  "where T: Clone, for<'workaround> E<T>: ::core::fmt::Debug, {} ") +
           HEAD + "impl<T> ::core::fmt::Display for E<T> where T: Clone { " +
           STAND_BY_DISPLAY_BODY},
      // the display stand-by repeats the where-clause as written
      {"#[error(\"u\")] union E<T> where T: Clone, T: Copy, { a: T }",
       impl_error("<T> std::error::Error for E<T> "
                  "where T: Clone, T: Copy, for<'workaround> E<T>: ::core::fmt::Debug, {} ") +
           HEAD + "impl<T> ::core::fmt::Display for E<T> where T: Clone, T: Copy, { " +
           STAND_BY_DISPLAY_BODY},
      // defaults are dropped from the impl generics
      {"#[error(\"u\")] union E<T = u8> { a: T }",
       impl_error("<T> std::error::Error for E<T> "
                  "where for<'workaround> E<T>: ::core::fmt::Debug, {} ") +
           HEAD + "impl<T> ::core::fmt::Display for E<T> { " + STAND_BY_DISPLAY_BODY},
      // Without a display attribute the user writes Display: no stand-by
      // for it, and the stand-by Error asks for the user's.
      {"union U { a: u32 }",
       impl_error("std::error::Error for U where for<'workaround> U: ::core::fmt::Debug, "
                  "for<'workaround> U: ::core::fmt::Display, {}")},
      {"union E<T> where T: Clone { a: T }",
       impl_error("<T> std::error::Error for E<T> where T: Clone, "
                  "for<'workaround> E<T>: ::core::fmt::Debug, "
                  "for<'workaround> E<T>: ::core::fmt::Display, {}")},
  };
  // The compile error has the same wording for each case, so the table holds only the text that
  // follows it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    auto e = expand_source(c.input);
    EXPECT_EQ(e->text(),
              text_of_rust("::core::compile_error! { \"union as errors are not supported\" } " +
                           c.expected_after_error));
  }
}

// The stand-by Display stands in for the one the expansion would write, and
// only there: a type with no display attribute anywhere has the user's own.
// Any `#[error...]` on the type or a variant counts, read or not.
TEST(Fallback, StandByDisplayWhereTheExpansionDisplays) {
  // `displays` says whether a stand-by Display impl is expected. Each input contains a mistake
  // that makes the derive fail, such as a doubled `#[source]`, an unknown argument or a variant
  // left without a display.
  struct Case {
    const char* input;
    bool displays;
  };
  const Case cases[] = {
      {"struct S { #[source] #[source] a: A }", false},
      {"#[error(\"x\")] struct S { #[source] #[source] a: A }", true},
      {"#[error(transparent)] struct S(A, B);", true},
      {"#[error(unknown)] struct S;", true},
      {"#[error] struct S;", true},
      {"struct S { #[error(\"on a field\")] a: A }", false},
      {"enum E { A(#[source] #[source] X), B }", false},
      {"enum E { #[error(\"a\")] A, B }", true},
      {"enum E { #[error(transparent)] A(X, Y) }", true},
      {"#[error(\"e\")] enum E { A(#[source] #[source] X) }", true},
      // An enum without variants displays (its match has no arms).
      {"#[source] enum E {}", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    auto e = expand_source(c.input);
    // Shows that the input really failed. Had the derive succeeded, the Display impl counted below
    // would be the real one.
    ASSERT_EQ(count_of(*e, "::core::compile_error!"), 1u) << e->text();
    // The two counts are opposites. Either the fallback writes the Display impl, or its Error impl
    // asks for one in a bound; doing both or neither would break the user's build with a second,
    // misleading error. The endings `for` and `,` tell an impl header from a bound.
    EXPECT_EQ(count_of(*e, "::core::fmt::Display for"), c.displays ? 1u : 0u);
    EXPECT_EQ(count_of(*e, ": ::core::fmt::Display,"), c.displays ? 0u : 1u);
    EXPECT_EQ(count_of(*e, ": ::core::fmt::Debug,"), 1u);
  }
}

// A misused attribute: one compile error first, then the two stand-by impls,
// and nothing that the successful expansion would have produced.
TEST(Fallback, ModelErrorComesFirstAndAlone) {
  auto e = expand_source(R"(#[error("x")] struct E { #[source] a: A, #[source] b: B })");
  const std::string text = e->text();
  const std::string error =
      text_of_rust(R"(::core::compile_error! { "duplicate #[source] attribute" })");
  // rfind with a start position of 0 can match only at the very beginning, so this tests that the
  // output starts with the error.
  EXPECT_EQ(text.rfind(error, 0), 0u) << text;
  EXPECT_EQ(count_of(*e, "::core::compile_error!"), 1u);
  // One bound and one unreachable body mean one stand-by Error impl and one stand-by Display impl,
  // and the missing `fn source` shows that the normal expansion left nothing behind.
  EXPECT_EQ(count_of(*e, "for<'workaround> E: ::core::fmt::Debug,"), 1u);
  EXPECT_EQ(count_of(*e, "::core::unreachable!()"), 1u);
  EXPECT_EQ(count_of(*e, "fn source"), 0u);
  // The error blames the second `#[source]`.
  EXPECT_EQ(
      testing::describe(*e->source, {e->tokens[0].span, e->tokens[8].span, ErrorKind::Other, ""}),
      "1:42-1:51: ");
}

// `impl<..> ::core::convert::From<T> for Self where .. { .. }` as the
// fallback writes it, `generics` and `where_clause` with their own spacing.
std::string stand_by_from(const std::string& generics, const std::string& from_type,
                          const std::string& self_type, const std::string& where_clause = "") {
  // The parameter is named `_`, as the body never uses it. The result ends with a blank, so the
  // texts of several conversions can be joined by simple addition.
  return HEAD + std::string("impl") + generics + " ::core::convert::From<" + from_type + "> for " +
         self_type + " " + where_clause + "{ #[allow(deprecated)] fn from(_: " + from_type +
         ") -> Self { ::core::unreachable!() } } ";
}

// The stand-by From impls of a fallback's text: every item after the
// compile error whose header converts.
std::string stand_by_from_impls(const std::string& text) {
  // Each impl in the output starts with the same two attributes, so their text serves as the
  // separator. What stands before the first of them, the compile error, is left out because the
  // search starts at that first occurrence.
  const std::string head = text_of_rust(HEAD);
  std::string out;
  for (std::size_t at = text.find(head); at != std::string::npos;) {
    // The search starts behind the current head, or it would find that same head again and the
    // loop would not end.
    const std::size_t next = text.find(head, at + head.size());
    // For the last item there is no next head; substr then gets npos as its length and takes
    // everything up to the end.
    const std::string item = text.substr(at, next == std::string::npos ? next : next - at);
    // The needle is spelt with blanks between the tokens because it is searched for in text form
    // and is not normalised here.
    if (item.find(":: core :: convert :: From <") != std::string::npos) out += item;
    at = next;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  // The blanks that separate an item from the next one have been cut from the end, so that the
  // result equals a normalised expected text.
  return out;
}

// After a failed derive, each #[from] type that occurs once gets a From impl
// whose header is the real one, so the user's conversions still compile;
// nothing that could itself fail to compile is emitted, and nothing for a
// conversion that the derive refuses: the user may write that one.
TEST(Fallback, StandByFromImpls) {
  // Each input needs a reason to fail that leaves the conversion under test readable: a variant
  // without a display among others that have one, a `#[source]` on the type itself, or a fault in
  // the conversion. An empty expected text means that no stand-by From may appear. Types are
  // compared after Option is taken off, so `Option<X>` and `X` count as the same type twice and
  // neither gets an impl.
  const TextCase cases[] = {
      {"a duplicated type leaves the others",
       R"(enum E { #[error("a")] A(#[from] io::Error), #[error("b")] B(#[from] io::Error),
                   #[error("c")] C(#[from] ParseIntError) })",
       stand_by_from("", "ParseIntError", "E")},
      {"a variant without a display; an Option is converted from its argument",
       R"(enum E { #[error("a")] A(#[from] io::Error), #[error("b")] B { #[from] source: Option<fmt::Error> }, C(u8) })",
       stand_by_from("", "io::Error", "E") + stand_by_from("", "fmt::Error", "E")},
      {"generics and the user's where-clause, as the real impl has them",
       R"(#[source] struct W<'a, T: Copy = u8> where T: Debug, { #[from] source: Wrap<T> })",
       stand_by_from("<'a, T: Copy>", "Wrap<T>", "W<'a, T>", "where T: Debug, ")},
      {"a backtrace beside the from field",
       R"(enum E { #[error("a")] A { #[from] source: io::Error, trace: Backtrace }, B })",
       stand_by_from("", "io::Error", "E")},
      // The rules about From: a conversion the derive refuses has none.
      {"two #[from] fields of one struct, of different types",
       R"(struct S { #[from] a: A, #[from] b: B })", ""},
      {"a field that a conversion cannot fill",
       R"(enum E { #[error("a")] A { #[from] source: io::Error, path: String },
                   #[error("b")] B(#[from] fmt::Error) })",
       stand_by_from("", "fmt::Error", "E")},
      {"#[from] on another field than the source",
       R"(enum E { #[error("a")] A(#[from] X, #[source] Y) })", ""},
      {"a source that is not 'static", R"(enum E<'a> { #[error("a")] A(#[from] Cow<'a, str>) })",
       ""},
      {"a refused conversion still takes its type from the others",
       R"(enum E { #[error("a")] A(#[from] X), #[error("b")] B { #[from] source: X, n: u8 } })",
       ""},
      {"types compare by text form: spelt differently, both stay",
       R"(enum E { A(#[from] io::Error), B(#[from] std::io::Error), #[error("x")] C })",
       stand_by_from("", "io::Error", "E") + stand_by_from("", "std::io::Error", "E")},
      {"an Option and its argument name the same type",
       R"(enum E { A(#[from] Option<X>), B(#[from] X), #[error("x")] C })", ""},
      {"a from field whose attributes do not read",
       R"(enum E { #[error("a")] A(#[from] #[source(x)] io::Error) })", ""},
      {"#[from] with arguments is not the attribute",
       R"(#[source] struct S { #[from(x)] a: A, #[from = "y"] b: B })", ""},
      {"a bare type parameter would collide with From<T> for T",
       R"(#[source] enum E<T> { #[error("a")] A(#[from] T), #[error("b")] B(#[from] Option<T>), #[error("c")] C(#[from] Vec<T>) })",
       stand_by_from("<T>", "Vec<T>", "E<T>")},
      {"a union has no From impls", R"(union U { #[from] a: A })", ""},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = expand_source(c.input);
    // If the derive succeeded, the conversions collected below would be the real ones and the
    // comparison would prove nothing about the fallback.
    ASSERT_EQ(count_of(*e, "::core::compile_error!"), 1u);
    const std::string expected = c.expected.empty() ? "" : text_of_rust(c.expected);
    EXPECT_EQ(stand_by_from_impls(e->text()), expected);
  }
}

// The counterpart of the Fallback tests: a correct input gives the real impl and no trace of the
// error macro.
TEST(Derive, SuccessHasNoCompileError) {
  auto e = expand_source(R"(#[error("{0}")] struct E(#[from] io::Error);)");
  EXPECT_EQ(count_of(*e, "compile_error"), 0u);
  EXPECT_EQ(count_of(*e, "std::error::Error for E"), 1u);
}

// ---- the error trait's path in a no_std build ---------------------------------

// With `core_error`, the expansion is the std one with each `std::error::Error`
// (impl headers, source signatures, transparent sources, inferred bounds, the
// stand-by impl) written `::core::error::Error`, and nothing else changed:
// the backtrace's std paths stay, since a std crate of the same build may
// still provide one.
TEST(CoreError, OnlyTheErrorTraitPathChanges) {
  // Here `expected` is the number of times the path occurs in the std form. The transparent struct
  // has it three times, in the impl header, the `source` signature and the forwarded call. The
  // generic enum has it five times: those three places and the bounds on T and U.
  const TextCase cases[] = {
      {"a source field", R"(#[error("x {0}")] struct S(#[from] io::Error);)", "2"},
      {"a transparent struct", R"(#[error(transparent)] struct S { inner: Inner })", "3"},
      {"generic source and transparent bounds",
       R"(enum E<T, U> { #[error("a")] A(#[source] Option<T>), #[error(transparent)] B(U) })", "5"},
      {"a backtrace beside a source (a std crate of the build)",
       R"(#[error("x")] struct S { #[from] source: io::Error, trace: Backtrace })", "2"},
      {"the stand-by impl of a failed derive", R"(union U { a: u32 })", "1"},
  };
  const std::string std_path = text_of_rust("std::error::Error");
  const std::string core_path = text_of_rust("::core::error::Error");
  check::Toolchain core;
  // The only setting changed, so a difference between the two outputs comes from it alone.
  core.core_error = true;
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto std_form = expand_source(c.input);
    auto core_form = expand_source(c.input, core);
    // Checked before the replacement, because with no occurrence of the path the two forms could
    // be equal without showing anything.
    EXPECT_EQ(std::to_string(count_of(*std_form, "std::error::Error")), c.expected);
    std::string replaced = std_form->text();
    // Builds the expected core form from the std form by replacing the path in the text. The
    // search goes on behind the inserted path, so it does not read the replacement again.
    for (size_t at = replaced.find(std_path); at != std::string::npos;
         at = replaced.find(std_path, at + core_path.size())) {
      replaced.replace(at, std_path.size(), core_path);
    }
    EXPECT_EQ(core_form->text(), replaced);
  }
  // Picks the backtrace case by its place in the table, so index 3 has to follow if rows are added
  // or moved before it.
  auto backtrace = expand_source(cases[3].input, core);
  EXPECT_EQ(count_of(*backtrace, "std::error::Request<'_request>"), 1u) << backtrace->text();
  EXPECT_EQ(count_of(*backtrace, "std::backtrace::Backtrace::capture()"), 1u);
}

// The transparent source's path takes the `transparent` keyword's span, in
// either form.
TEST(CoreError, TransparentPathKeepsItsSpan) {
  // The core path starts with `::`, two tokens that the std path does not have. They too must
  // carry the keyword's span, or the path would fall into two runs.
  check::Toolchain core;
  core.core_error = true;
  auto e = expand_source(R"(#[error(transparent)]
struct E { inner: Inner })",
                         core);
  EXPECT_EQ(spans_of(*e, "::core::error::Error::source(self.inner.as_dyn_error())"),
            ": : core : : error : : Error : : source ( self . @ 1:9 transparent | "
            "inner @ 2:12 inner | . as_dyn_error ( ) ) @ 1:9 transparent");
}

// ---- helpers -------------------------------------------------------------------

TEST(FieldsPat, BindsEveryField) {
  // A named field is bound under its own name, raw prefix included, and a positional one under an
  // underscore and its index. A struct without fields gives `{}`, which Rust accepts as a pattern
  // for a unit struct as well.
  struct Case {
    const char* input;
    const char* pattern;
  };
  const Case cases[] = {
      {"struct S;", "{}"},
      {"struct S {}", "{}"},
      {"struct S { a: u8, r#type: u8 }", "{a, r#type}"},
      {"struct S(u8, u8, u8);", "(_0, _1, _2)"},
      {"struct S(u8);", "(_0)"},
  };
  for (const Case& c : cases) {
    testing::BuiltModel b = testing::build_model(c.input);
    ASSERT_FALSE(b.error) << b.error_text();
    TokenStream pattern = expand::fields_pat(b.as_struct().fields);
    EXPECT_EQ(lex::text_form(pattern), text_of_rust(c.pattern)) << c.input;
  }
  // Bindings carry the member's span: the name, or the positional span.
  testing::BuiltModel named = testing::build_model("struct S { a: u8 }");
  // Token 0 of the pattern is the opening delimiter, so token 1 is the first binding. `struct S {
  // ` has eleven characters, which puts the name at column 12.
  EXPECT_EQ(named.source->at(expand::fields_pat(named.as_struct().fields)[1].span), "1:12");
  // A positional field has no name in the text, so its binding points at the argument of the
  // display attribute, here the string at column 9.
  testing::BuiltModel positional = testing::build_model(R"(#[error("x")] struct S(u8);)");
  EXPECT_EQ(positional.source->at(expand::fields_pat(positional.as_struct().fields)[1].span),
            "1:9");
}

TEST(FromInitializer, FillsSourceAndBacktrace) {
  // The initializer depends only on the fields passed in and on whether their types are an Option,
  // so the inputs need no attributes. An optional field gets its value wrapped in Some. A
  // backtrace of another type is filled through `From`, which covers both Backtrace itself and a
  // type that converts from it, such as MyTrace in the last case.
  struct Case {
    const char* input;  // the from field first, a backtrace field second if any
    const char* initializer;
  };
  const Case cases[] = {
      {"struct S { source: Option<E> }", "{source: ::core::option::Option::Some(source),}"},
      {"struct S(E);", "{0: source,}"},
      {"struct S { err: E, trace: Option<Backtrace> }",
       "{err: source, trace: ::core::option::Option::Some(std::backtrace::Backtrace::capture()),}"},
      {"struct S { err: E, trace: MyTrace }",
       "{err: source, trace: ::core::convert::From::from(std::backtrace::Backtrace::capture()),}"},
  };
  for (const Case& c : cases) {
    testing::BuiltModel b = testing::build_model(c.input);
    ASSERT_FALSE(b.error) << b.error_text();
    const auto& fields = b.as_struct().fields;
    // A null pointer stands for a type without a backtrace field, and the initializer then fills
    // the source alone.
    const model::Field* backtrace = fields.size() > 1 ? &fields[1] : nullptr;
    EXPECT_EQ(lex::text_form(expand::from_initializer(fields[0], backtrace)),
              text_of_rust(c.initializer))
        << c.input;
  }
}

// The function appends to the stream it is given, and with false it must leave the stream as it
// was.
TEST(UseAsDisplay, ImportOrNothing) {
  TokenStream out;
  expand::use_as_display(false, out);
  EXPECT_TRUE(out.empty());
  expand::use_as_display(true, out);
  EXPECT_EQ(lex::text_form(out), text_of_rust("use marrow::__private::AsDisplay as _;"));
}

TEST(OptionTypes, RecognisedShapes) {
  // A type counts as an option if the last segment of its path is spelt `Option` and has exactly
  // one argument, which must be a type. Only spelling is looked at, so `my::Option<u8>` qualifies,
  // while a lifetime, a second argument or an associated-type binding does not. A reference or
  // parentheses around it make it another type, and with `Option<T>::Assoc` the last segment is
  // `Assoc`.
  struct Case {
    const char* type;
    const char* unoptional;  // nullptr: not an option type
  };
  const Case cases[] = {
      {"Option<T>", "T"},
      {"std::option::Option<T>", "T"},
      {"::core::option::Option<Box<dyn Error>>", "Box<dyn Error>"},
      {"my::Option<u8>", "u8"},
      {"<T as Trait>::Option<u8>", "u8"},
      {"Option<Option<T>>", "Option<T>"},
      {"Option", nullptr},
      {"Option<'a>", nullptr},
      {"Option<T, U>", nullptr},
      {"Option<Item = T>", nullptr},
      {"&Option<T>", nullptr},
      {"(Option<T>)", nullptr},
      {"r#Option<T>", nullptr},
      {"OptionX<T>", nullptr},
      {"Option<T>::Assoc", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    testing::BuiltModel b = testing::build_model("struct S { f: " + std::string(c.type) + " }");
    ASSERT_FALSE(b.error) << b.error_text();
    const parse::TypeExpr& ty = *b.as_struct().fields[0].field_type;
    EXPECT_EQ(expand::type_is_option(ty), c.unoptional != nullptr);
    const std::string unoptional(lex::text_form(expand::unoptional_type(ty)));
    // Just one layer is taken off, so `Option<Option<T>>` gives `Option<T>`. For a type that is no
    // option the function returns the type unchanged, which is why the expected text falls back to
    // the input.
    EXPECT_EQ(unoptional, text_of_rust(c.unoptional ? c.unoptional : c.type));
  }
  // The argument keeps the user's spans.
  testing::BuiltModel b = testing::build_model("struct S { f: Option<Box<dyn Error>> }");
  // The spans matter because this type goes into bounds and From headers, where an error should
  // point at the user's own type. `struct S { f: Option<` has 21 characters, so `Box` starts at
  // column 22.
  TokenStream inner = expand::unoptional_type(*b.as_struct().fields[0].field_type);
  EXPECT_EQ(b.source->at(inner[0].span), "1:22");
}

}  // namespace
}  // namespace marrow
