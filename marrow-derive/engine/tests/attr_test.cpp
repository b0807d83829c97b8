/*
 * Checks how attributes are read into one record and how the arguments after a format literal are
 * rewritten. The reader tests go through `read`, which lexes and parses a definition, passes one
 * attribute list to `attr::get`, and keeps source, definition and result together, because the
 * result points into the definition and its spans are resolved against the source. The collector
 * tests run `attr::parse_token_expr` over a token cursor, mostly through `collect`, and compare
 * the tokens, spans or spacing that come out. The final test covers the token paths made for the
 * formatting traits.
 */
#include "attr/attr.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "parse/cursor.hpp"
#include "parse/parser.hpp"
#include "source/lexer.hpp"
#include "source/token_dump.hpp"
#include "support/test_support.hpp"

namespace marrow {
namespace {

using testing::describe;
using testing::lex_source;
using testing::Source;
using testing::text_of_rust;

// A lexed and parsed definition with the attributes of the definition itself
// (or of its first field) read by attr::get.
struct ReadAttrs {
  // Spans are only ids, so the source is kept to turn them back into positions and text.
  std::unique_ptr<Source> src;
  // The attributes that were read point into this definition's attribute lists, so it has to live
  // as long as `attrs`.
  std::optional<parse::TypeDefinition> def;
  // Two layers with different meanings: an empty optional says the reader never ran because
  // parsing failed, while a `Result` without a value carries the reader's own error.
  std::optional<Result<attr::Attrs>> attrs;

  bool ok() const { return attrs && attrs->ok(); }
  // Unwraps both layers unchecked, so call it only after `ok()` has returned true.
  const attr::Attrs& get() const { return **attrs; }
  // The empty string covers both success and a reader that never ran. The error table therefore
  // asserts that `attrs` is set before it compares messages.
  std::string error() const { return attrs && !attrs->ok() ? describe(*src, attrs->error()) : ""; }
};

// With `first_field` set, the definition needs at least one field, because element 0 is taken
// without a check.
std::unique_ptr<ReadAttrs> read(std::string_view code, bool first_field = false) {
  auto r = std::make_unique<ReadAttrs>();
  r->src = lex_source(code);
  Result<parse::TypeDefinition> def = testing::parse_source(*r->src);
  // GoogleTest's fatal assertions only work in functions that return void, so the failure is
  // recorded here and the early return below hands back a record without attributes.
  EXPECT_TRUE(def.ok()) << "parse error: " << (def.ok() ? "" : def.error().message) << " in "
                        << code;
  if (!def.ok()) return r;
  // The definition is moved to its final place before the reader runs. Pointers taken into the
  // local `def` would not match the addresses in `r->def` that the tests compare with.
  r->def = def.take();
  const Vec<parse::AttributeNode>& list =
      first_field ? r->def->fields.fields[0].attrs : r->def->attrs;
  r->attrs = attr::get(list);
  return r;
}

// ---- the reader's messages ---------------------------------------------------

struct ErrorCase {
  const char* code;
  const char* expected;  // "L:C-L:C: message"
};

// Columns count from one and the end is exclusive: in `#[error("a")] #[error("b")]` the second
// attribute starts at 15, is 13 characters long and ends at 28. Empty parentheses offer no token
// to blame, so 1:8-1:10 covers the pair itself. 4294967296 is one more than a 32-bit index can
// hold. In the last row the bad `.0u8` is reported instead of the duplicate, so the arguments are
// read before the second display is refused.
TEST(AttrGet, ReportsMisuseAtTheBlamedTokens) {
  const ErrorCase cases[] = {
      // Duplicates blame the whole second attribute, `#` through `]`.
      {R"(#[error("a")] #[error("b")] struct S;)",
       "1:15-1:28: only one #[error(...)] attribute is allowed"},
      {R"(#[error(transparent)] #[error(transparent)] struct S;)",
       "1:23-1:44: duplicate #[error(transparent)] attribute"},
      {"#[source] #[source] struct S;", "1:11-1:20: duplicate #[source] attribute"},
      {"#[backtrace] #[backtrace] struct S;", "1:14-1:26: duplicate #[backtrace] attribute"},
      {"#[from] #[from] struct S;", "1:9-1:16: duplicate #[from] attribute"},
      {"/// docs\n#[error(\"a\")]\n#[error(\"b\")]\nstruct S;",
       "3:1-3:14: only one #[error(...)] attribute is allowed"},
      // The first token inside the parentheses.
      {"#[error(r#transparent)] struct S;", "1:9-1:22: expected string literal or `transparent`"},
      {"#[error(Transparent)] struct S;", "1:9-1:20: expected string literal or `transparent`"},
      {"#[error(5)] struct S;", "1:9-1:10: expected string literal or `transparent`"},
      {"#[error(b\"a\")] struct S;", "1:9-1:13: expected string literal or `transparent`"},
      {"#[error()] struct S;",
       "1:8-1:10: unexpected end of input, expected string literal or `transparent`"},
      {"#[error(transparent, x)] struct S;", "1:20-1:21: unexpected token"},
      {"#[error(transparent transparent)] struct S;", "1:21-1:32: unexpected token"},
      // Wrong shapes.
      {"#[error] struct S;", "1:3-1:8: expected attribute arguments in parentheses: #[error(...)]"},
      {R"(#[error = "a"] struct S;)", "1:9-1:10: expected parentheses: #[error(...)]"},
      // Arguments of a marker are blamed at the opening delimiter alone, or
      // at the `=`.
      {"#[source(x)] struct S;", "1:9-1:10: unexpected token in attribute"},
      {"#[source[x, y]] struct S;", "1:9-1:10: unexpected token in attribute"},
      {"#[source{}] struct S;", "1:9-1:10: unexpected token in attribute"},
      {"#[source = x] struct S;", "1:10-1:11: unexpected token in attribute"},
      {"#[backtrace(x)] struct S;", "1:12-1:13: unexpected token in attribute"},
      {"#[backtrace[]] struct S;", "1:12-1:13: unexpected token in attribute"},
      {"#[backtrace{ a b }] struct S;", "1:12-1:13: unexpected token in attribute"},
      {"#[backtrace = x] struct S;", "1:13-1:14: unexpected token in attribute"},
      // The shape is judged before the duplicate.
      {"#[source] #[source(x)] struct S;", "1:19-1:20: unexpected token in attribute"},
      // The collector's errors, at the integer literal, even inside a group
      // and even on a duplicate display attribute.
      {R"(#[error("a", .0u8)] struct S;)", "1:15-1:18: expected unsuffixed integer"},
      {R"(#[error("a", .4294967296)] struct S;)",
       "1:15-1:25: number too large to fit in target type"},
      {R"(#[error("a", f(.1i32))] struct S;)", "1:17-1:21: expected unsuffixed integer"},
      {R"(#[error("a")] #[error("b", .0u8)] struct S;)", "1:29-1:32: expected unsuffixed integer"},
  };
  for (const ErrorCase& c : cases) {
    auto r = read(c.code);
    ASSERT_TRUE(r->attrs) << c.code;
    EXPECT_FALSE(r->ok()) << c.code;
    EXPECT_EQ(r->error(), c.expected) << c.code;
  }
}

// The pointers show that unrelated attributes keep their place in the list: `doc` is entry 0, so
// `from` is entry 1 and `backtrace` entry 2. `#[from]` alone leaves `source` null, because the
// record holds only what was written.
TEST(AttrGet, ReadsFieldAttributes) {
  auto r = read("struct S { #[source] #[source] a: E }", true);
  EXPECT_EQ(r->error(), "1:22-1:31: duplicate #[source] attribute");

  auto ok = read("struct S { #[doc = \"x\"] #[from] #[backtrace] a: E }", true);
  ASSERT_TRUE(ok->ok()) << ok->error();
  const auto& field_attrs = ok->def->fields.fields[0].attrs;
  EXPECT_EQ(ok->get().from, &field_attrs[1]);
  EXPECT_EQ(ok->get().backtrace, &field_attrs[2]);
  EXPECT_EQ(ok->get().source, nullptr);
}

// The reader gives no error for this pair, unlike two displays or two keywords, so its callers
// have to cope with both being set.
TEST(AttrGet, AcceptsDisplayTogetherWithTransparent) {
  auto r = read(R"(#[error("a")] #[error(transparent)] struct S;)");
  ASSERT_TRUE(r->ok()) << r->error();
  const attr::Attrs& a = r->get();
  ASSERT_TRUE(a.display);
  ASSERT_TRUE(a.transparent);
  EXPECT_EQ(a.display.attribute, &r->def->attrs[0]);
  EXPECT_EQ(a.transparent.attribute, &r->def->attrs[1]);
  EXPECT_EQ(r->src->text_of(a.transparent.span), "transparent");
  // The format literal wins.
  ASSERT_TRUE(a.span());
  EXPECT_EQ(r->src->text_of(*a.span()), "\"a\"");
}

// Only the display and the keyword supply a span. A marker such as `#[source]` leaves it empty,
// and the caller needs a fallback of its own.
TEST(AttrGet, SpanFallsBackToTransparentThenNothing) {
  auto t = read("#[error(transparent)] struct S;");
  ASSERT_TRUE(t->ok()) << t->error();
  ASSERT_TRUE(t->get().span());
  EXPECT_EQ(t->src->text_of(*t->get().span()), "transparent");
  EXPECT_FALSE(t->get().display);

  auto none = read("#[source] struct S;");
  ASSERT_TRUE(none->ok()) << none->error();
  EXPECT_FALSE(none->get().span());
}

// The arguments keep their leading comma, but a lone trailing comma after the literal is dropped
// and the flag stays false. The value is the unescaped text: `\n` in the Rust literal is compared
// with a real line break. `.0` already arrives as `_0`, so the shorthand has been rewritten by the
// time the reader returns.
TEST(AttrGet, ReadsTheDisplayAttribute) {
  struct Case {
    const char* code;
    const char* value;
    const char* args;  // as Rust source
    bool needs_write_macro;
  };
  const Case cases[] = {
      {R"(#[error("a")] struct S;)", "a", "", false},
      {R"(#[error("a",)] struct S;)", "a", "", false},
      {R"(#[error("a", x)] struct S;)", "a", ", x", true},
      {R"(#[error("a\n{}", x,)] struct S;)", "a\n{}", ", x,", true},
      {R"(#[error(r"{0}" , .0)] struct S;)", "{0}", ", _0", true},
      // No comma after the literal: collected as it stands, for the
      // formatting macro to judge.
      {R"(#[error("a" x)] struct S;)", "a", "x", true},
  };
  for (const Case& c : cases) {
    auto r = read(c.code);
    ASSERT_TRUE(r->ok()) << c.code << ": " << r->error();
    const attr::Attrs& a = r->get();
    ASSERT_TRUE(a.display) << c.code;
    EXPECT_EQ(a.display.format.value, c.value) << c.code;
    EXPECT_EQ(lex::text_form(a.display.args), text_of_rust(c.args)) << c.code;
    EXPECT_EQ(a.display.needs_write_macro, c.needs_write_macro) << c.code;
    EXPECT_FALSE(a.transparent);
  }
}

// Only the single-segment path `error` counts, so `a::error`, `::error` and `error::x` are passed
// over, and nothing inside `cfg_attr` is looked at. `#[from(x)]` and `#[from = x]` are ignored
// too, where `#[source(x)]` would be an error, so they do not make the later bare `#[from]` a
// duplicate. Counting from zero, `#[source]` is entry 7 and that `#[from]` is entry 8.
TEST(AttrGet, IgnoresOtherPathsAndForeignFromForms) {
  auto r = read(
      "#[doc = \"error\"] #[serde(error)] #[a::error(5)] #[::error] #[error::x] "
      "#[from(x)] #[from = x] #[source] #[from] #[cfg_attr(x, error(5))] struct S;");
  ASSERT_TRUE(r->ok()) << r->error();
  const attr::Attrs& a = r->get();
  EXPECT_FALSE(a.display);
  EXPECT_FALSE(a.transparent);
  EXPECT_EQ(a.source, &r->def->attrs[7]);
  EXPECT_EQ(a.from, &r->def->attrs[8]);
  EXPECT_EQ(a.backtrace, nullptr);
}

TEST(AttrTransparent, KeywordPeekAndParse) {
  auto src = lex_source("transparent r#transparent ,");
  parse::TokenCursor c(src->tokens, 0, src->tokens.size(), SpanId{0});
  // Peeking does not move the cursor, so the parse that follows still finds the keyword.
  ASSERT_TRUE(attr::peek_transparent(c));
  Result<SpanId> kw = attr::parse_transparent(c);
  ASSERT_TRUE(kw.ok());
  EXPECT_EQ(src->text_of(*kw), "transparent");

  EXPECT_FALSE(attr::peek_transparent(c));  // the raw identifier
  Result<SpanId> raw = attr::parse_transparent(c);
  ASSERT_FALSE(raw.ok());
  EXPECT_EQ(describe(*src, raw.error()), "1:13-1:26: expected `transparent`");
  EXPECT_EQ(c.pos(), 1u);  // nothing consumed on failure
}

// ---- the collector -----------------------------------------------------------

Result<lex::TokenStream> collect(const Source& src, bool expr_start) {
  parse::TokenCursor c(src.tokens, 0, src.tokens.size());
  Result<lex::TokenStream> out = attr::parse_token_expr(c, expr_start);
  // Only a successful run has to use up all the input. After an error the cursor may stop part
  // way, and the caller looks at the error instead.
  if (out.ok()) {
    EXPECT_TRUE(c.at_end()) << "collector left tokens in " << src.text;
  }
  return out;
}

// The text form with every punctuation taken as standing alone. Dropping a
// dot can leave the punctuation before it joined to an identifier (`-.0`
// gives `-` joined to `_0`, as the user's `-` was); the table below compares
// tokens, not that spacing.
std::string unjoined_text(const lex::TokenStream& s) {
  // The stream is rebuilt token by token, with texts and spans carried over, so the joint flag is
  // the only thing left out on purpose.
  lex::TokenStream copy;
  for (uint32_t i = 0; i < s.size(); ++i) {
    const lex::Token& t = s[i];
    switch (t.kind) {
      case lex::TokenKind::Ident:
        copy.push_ident(s.text(i), t.span);
        break;
      case lex::TokenKind::Punct:
        copy.push_punct(s.punct(i), false, t.span);
        break;
      case lex::TokenKind::Literal:
        copy.push_literal(s.text(i), t.span);
        break;
      case lex::TokenKind::Open:
        copy.open(t.delim, t.span);
        break;
      case lex::TokenKind::Close:
        // `close` takes no delimiter and ends the innermost open group, so replaying the tokens in
        // order restores the nesting.
        copy.close();
        break;
    }
  }
  return std::string(lex::text_form(copy));
}

// The expected side goes through the same flattening, so a row may be written with ordinary Rust
// spacing. Expected text that does not lex is reported here and then compared as an empty string.
std::string unjoined_rust(std::string_view code) {
  Result<lex::TokenStream> r = source::lex(code, nullptr);
  EXPECT_TRUE(r.ok()) << code;
  return r.ok() ? unjoined_text(*r) : std::string();
}

// A dot is shorthand only where an expression can start: after a comma, an operator, an opening
// delimiter or a keyword such as `if` or `return`. After an identifier, a literal or a closed
// group it is ordinary member access, so `f().x` stays. The lexer reads `.0.1` as a dot and the
// float `0.1`, which is split into `_0`, `.` and `1`. `1e3` and `0.1f32` do not split into two
// indexes and stay whole. `as` is followed by a type, so `.y` stays after it.
TEST(AttrCollector, RewritesFieldShorthandAtExpressionStarts) {
  struct Case {
    const char* input;
    const char* expected;
  };
  const Case cases[] = {
      {"", ""},
      // The worked examples.
      {", .source, -.0.1", ", source, - _0.1"},
      {", f(.0)", ", f(_0)"},
      {", a.b", ", a.b"},
      // Members.
      {", .field", ", field"},
      {", .0", ", _0"},
      {", .0.1", ", _0.1"},
      {", .r#type", ", r#type"},
      {", .a.b", ", a.b"},
      {", .12", ", _12"},
      // Floats that are not two field indexes stay.
      {", .1e3", ", .1e3"},
      {", .0.1f32", ", .0.1f32"},
      {", .1f32", ", .1f32"},
      // Reserved words after the dot stay.
      {", .await", ", .await"},
      {", .match", ", .match"},
      {", .self", ", .self"},
      {", .Self", ", .Self"},
      {", ._", ", ._"},
      // Not at the start of an expression.
      {", f().x", ", f().x"},
      {", x[0].y", ", x[0].y"},
      {", x.0", ", x.0"},
      {", ..x", ", ..x"},
      {", 'a: loop { .x }", ", 'a: loop { x }"},
      // Groups start an expression.
      {", (.a, .b)", ", (a, b)"},
      {", [.0]", ", [_0]"},
      {", { .x }", ", { x }"},
      {", f((.0.1))", ", f((_0.1))"},
      // Keywords and punctuation that start an expression, joined or not.
      {", x == .y", ", x == y"},
      {", a && .b || !.c", ", a && b || !c"},
      {", x -> .y", ", x -> y"},
      {", x as .y", ", x as .y"},
      {", if .a { .b } else { .c }", ", if a { b } else { c }"},
      {", match .x { _ => .y }", ", match x { _ => y }"},
      {", return .x; break .y; continue .z", ", return x; break y; continue z"},
      {", for x in .items", ", for x in items"},
      {", &mut .x", ", &mut x"},
      {", *.x + .y - .z / .a % .b ^ .c | .d < .e > .f", ", *x + y - z / a % b ^ c | d < e > f"},
      {", while .x {}", ", while x {}"},
      {", r#if .x", ", r#if .x"},
  };
  for (const Case& c : cases) {
    auto src = lex_source(c.input);
    // Passing false means the position before the first token is no expression start. The leading
    // comma in the rows makes it one, just as it does after a format literal.
    Result<lex::TokenStream> out = collect(*src, false);
    ASSERT_TRUE(out.ok()) << c.input << ": " << out.error().message;
    EXPECT_EQ(unjoined_text(*out), unjoined_rust(c.expected)) << c.input;
    // Groups are opened and closed anew while their contents are rewritten, so the result is
    // checked for a group left open.
    EXPECT_TRUE(out->balanced());
  }
}

// The binding names made of `.name` and `.N` are reported by their index in
// the result, and no other token is: the shorthand rewrite resolves exactly
// these where the fields' bindings are made.
TEST(AttrCollector, ReportsTheBindingNamesItMade) {
  struct Case {
    const char* input;
    const char* members;  // the texts at the reported indices, in order
  };
  // In `(.0 + .b.c) * .0.1` the reported names are `_0`, `b` and `_0`: `c` follows a name and is
  // plain member access, and the `1` split from the float is a literal. In `.a, a` only the first
  // `a` came from shorthand. After `as` the dot stays, so `z` is not reported.
  const Case cases[] = {
      {"", ""},
      {", a, x.b, f().c, .await, .1e3", ""},
      {", .a, a", "a"},
      {", (.0 + .b.c) * .0.1", "_0 b _0"},
      {", if .a { .r#type } else { [.x] }", "a r#type x"},
      {", x == .y, x as .z", "y"},
  };
  for (const Case& c : cases) {
    auto src = lex_source(c.input);
    parse::TokenCursor cursor(src->tokens, 0, src->tokens.size());
    // Filled with positions in the output, not the input. For `, .a, a` the name sits at 2 in the
    // input but at 1 in the result, because the dot in front of it is gone.
    Vec<uint32_t> members;
    Result<lex::TokenStream> out = attr::parse_token_expr(cursor, false, &members);
    ASSERT_TRUE(out.ok()) << c.input << ": " << out.error().message;
    std::string texts;
    for (uint32_t i : members) {
      ASSERT_LT(i, out->size()) << c.input;
      ASSERT_EQ((*out)[i].kind, lex::TokenKind::Ident) << c.input;
      if (!texts.empty()) texts += ' ';
      texts += std::string_view(out->text(i));
    }
    EXPECT_EQ(texts, c.members) << c.input;
  }
}

// The same tokens give both results, so what comes before the cursor has to be passed in by the
// caller. With false the dot reads as member access on something earlier, and with true it is
// shorthand.
TEST(AttrCollector, ExprStartParameterDecidesTheFirstToken) {
  auto src = lex_source(".x");
  Result<lex::TokenStream> not_start = collect(*src, false);
  ASSERT_TRUE(not_start.ok());
  EXPECT_EQ(lex::text_form(*not_start), ". x");
  Result<lex::TokenStream> start = collect(*src, true);
  ASSERT_TRUE(start.ok());
  EXPECT_EQ(lex::text_form(*start), "x");
}

// Dumps include spans, which the text form does not show, so a token that was recreated with the
// right text but another span would fail here.
TEST(AttrCollector, UntouchedTokensKeepSpansAndSpacing) {
  auto src = lex_source(", a.b, ..x, .1e3, .await, x == y, 'a");
  Result<lex::TokenStream> out = collect(*src, false);
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(lex::dump(*out), lex::dump(src->tokens));
}

// One float literal becomes three tokens, and all of them take its span because the parts have
// none of their own. The new dot is not joint, so it cannot merge with punctuation that follows. A
// plain index or name keeps the span of what stood after the dropped dot.
TEST(AttrCollector, RewrittenTokensCarryTheLiteralSpan) {
  auto src = lex_source(", .0.1, .7, .name");
  Result<lex::TokenStream> out = collect(*src, false);
  ASSERT_TRUE(out.ok());
  const lex::TokenStream& t = *out;
  // , _0 . 1 , _7 , name
  ASSERT_EQ(t.size(), 8u) << lex::dump(t);
  EXPECT_TRUE(t.is_ident(1, "_0"));
  EXPECT_TRUE(t.is_punct(2, '.'));
  EXPECT_FALSE(t.is_joint(2));
  EXPECT_EQ(t[3].kind, lex::TokenKind::Literal);
  EXPECT_EQ(t.text(3), "1");
  for (uint32_t i : {1u, 2u, 3u}) EXPECT_EQ(src->text_of(t[i].span), "0.1") << i;
  EXPECT_TRUE(t.is_ident(5, "_7"));
  EXPECT_EQ(src->text_of(t[5].span), "7");
  EXPECT_TRUE(t.is_ident(7, "name"));
  EXPECT_EQ(src->text_of(t[7].span), "name");
}

// In the source the `-` touches the dot, so it is marked joint and stays so once the dot is gone,
// which prints as `-_0`. The rewriting table flattens this flag, so the spacing is checked here.
TEST(AttrCollector, PunctuationBeforeADroppedDotKeepsItsSpacing) {
  auto src = lex_source(", -.0.1, !.x");
  Result<lex::TokenStream> out = collect(*src, false);
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(lex::text_form(*out), ", -_0 . 1 , !x");
}

// A rebuilt group puts the span of the whole group on both its delimiters, so the separate spans
// of the opening and closing tokens are not carried over. In `, f ( a , [ b ] )`, counted from
// zero, the parentheses are tokens 2 and 8 and the brackets 5 and 7.
TEST(AttrCollector, RebuiltGroupsTakeTheWholeGroupSpan) {
  auto src = lex_source(", f(.a, [.b])");
  Result<lex::TokenStream> out = collect(*src, false);
  ASSERT_TRUE(out.ok());
  const lex::TokenStream& t = *out;
  // , f ( a , [ b ] )
  ASSERT_EQ(t.size(), 9u) << lex::dump(t);
  ASSERT_EQ(t[2].kind, lex::TokenKind::Open);
  ASSERT_EQ(t[5].kind, lex::TokenKind::Open);
  EXPECT_EQ(t.partner(2), 8u);
  EXPECT_EQ(t.partner(5), 7u);
  EXPECT_EQ(src->text_of(t.group_span(2)), "(.a, [.b])");
  EXPECT_EQ(src->text_of(t[2].span), "(.a, [.b])");
  EXPECT_EQ(src->text_of(t[8].span), "(.a, [.b])");
  EXPECT_EQ(src->text_of(t.group_span(5)), "[.b]");
  EXPECT_EQ(src->text_of(t[5].span), "[.b]");
  EXPECT_EQ(t[5].delim, lex::Delimiter::Bracket);
}

TEST(AttrCollector, InvisibleGroupsAreTakenUnchanged) {
  // , «.field» .y  — after the group the position is no expression start.
  lex::TokenStream in;
  in.push_punct(',', false, SpanId{1});
  // Three different spans are given so that a rebuilt group would show in the dump. The first is
  // the one `group_span` returns.
  in.open(lex::Delimiter::None, SpanId{2}, SpanId{3}, SpanId{4});
  in.push_punct('.', false, SpanId{5});
  in.push_ident("field", SpanId{6});
  in.close();
  in.push_punct('.', false, SpanId{7});
  in.push_ident("y", SpanId{8});
  parse::TokenCursor c(in, 0, in.size());
  Result<lex::TokenStream> out = attr::parse_token_expr(c, false);
  ASSERT_TRUE(out.ok());
  // The `.field` inside would become `field` in a visible group, so equality with the input shows
  // that this group was copied whole.
  EXPECT_EQ(lex::dump(*out), lex::dump(in));
  EXPECT_EQ(out->group_span(1), SpanId{2});
}

// ---- traits ------------------------------------------------------------------

TEST(AttrTrait, RendersEachTraitAsACorePath) {
  const std::pair<attr::Trait, const char*> cases[] = {
      {attr::Trait::Debug, "Debug"},       {attr::Trait::Display, "Display"},
      {attr::Trait::Octal, "Octal"},       {attr::Trait::LowerHex, "LowerHex"},
      {attr::Trait::UpperHex, "UpperHex"}, {attr::Trait::Pointer, "Pointer"},
      {attr::Trait::Binary, "Binary"},     {attr::Trait::LowerExp, "LowerExp"},
      {attr::Trait::UpperExp, "UpperExp"},
  };
  for (const auto& [t, name] : cases) {
    EXPECT_EQ(attr::trait_name(t), name);
    lex::TokenStream tokens = attr::trait_tokens(t);
    EXPECT_EQ(lex::text_form(tokens), text_of_rust(std::string("::core::fmt::") + name));
    for (uint32_t i = 0; i < tokens.size(); ++i) EXPECT_EQ(tokens[i].span, CALL_SITE);
    // Three `::` of two colons each plus three identifiers make nine tokens. The first colon is
    // joint and the second is not, which is how Rust tokens spell one `::`.
    ASSERT_EQ(tokens.size(), 9u);
    EXPECT_TRUE(tokens.is_joint(0));
    EXPECT_FALSE(tokens.is_joint(1));
  }
}

}  // namespace
}  // namespace marrow
