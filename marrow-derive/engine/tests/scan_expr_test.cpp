#include "parse/scan_expr.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "lex/tokens.hpp"
#include "parse/cursor.hpp"
#include "support/test_support.hpp"

namespace marrow {
namespace {

using lex::Delimiter;
using lex::TokenStream;
using parse::TokenCursor;
using testing::lex_source;

// Scans `code` with a cursor over the inside of `(code)`, so that the end of
// input is the closing parenthesis and the tokens after the group (`+ tail`)
// would show up in the result if the scanner ever read past its end.
// Success: "ok" followed by the text form of what the scan left, e.g.
// "ok , c". Failure: "`blamed text`: message".
std::string scan(std::string_view code) {
  auto src = lex_source("(" + std::string(code) + ") + tail");
  if (src->tokens.empty()) return "lex error";
  TokenCursor c = TokenCursor::inside(src->tokens, 0);
  Status st = parse::scan_expr(c);
  EXPECT_LE(c.pos(), c.end()) << code;
  if (!st) {
    return "`" + std::string(src->text_of(st.error().start)) +
           "`: " + std::string(st.error().message);
  }
  std::string rest(lex::text_form(src->tokens, c.pos(), c.end()));
  return rest.empty() ? "ok" : "ok " + rest;
}

struct Case {
  const char* code;
  const char* expected;
};

void expect_all(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    EXPECT_EQ(scan(c->code), c->expected) << "code: " << c->code;
  }
}

TEST(ScanExpr, StopsInFrontOfTheCommaThatEndsTheArgument) {
  const Case cases[] = {
      {"a + b, c", "ok , c"},
      {"a", "ok"},
      {"a,", "ok ,"},
      // Commas inside a turbofish, a closure's parameters or a cast's type
      // belong to the expression.
      {"f::<A, B>(x), y", "ok , y"},
      {"x.method::<T, U>(), y", "ok , y"},
      {"|a, b| a + b, c", "ok , c"},
      {"|x: (u8, u8), y| x.0 + y, z", "ok , z"},
      {"x as HashMap<K, V>, y", "ok , y"},
      {"<Vec<u8> as Trait<A, B>>::f(x), y", "ok , y"},
      {"::std::mem::take(&mut x), y", "ok , y"},
      {"a::b::<C, D>::e, f", "ok , f"},
      {"f::<'a, 3, -1, { N }, Item = u8, Out: Clone + 'a>(), g", "ok , g"},
      // In an expression a path takes arguments only after `::`: `<` compares.
      {"a < b, c", "ok , c"},
      {"a::b < c, d", "ok , d"},
      {"f::<u8>(x) < Self::g(y), z", "ok , z"},
      // Control flow: the counter closes every condition it opens.
      {"if x { 1 } else { 2 }, y", "ok , y"},
      {"if x { 1 } else if y { 2 } else { 3 }, z", "ok , z"},
      {"if x { 1 }, y", "ok , y"},
      {"match x { _ => 1 }, y", "ok , y"},
      {"while a < b { a += 1 }, y", "ok , y"},
      {"for i in 0..n { }, y", "ok , y"},
      {"for i in 0.. { }", "ok"},
      {"for (a, b) in pairs { }", "ok"},
      {"if let Some(x) = y { x } else { 0 }, z", "ok , z"},
      // A brace group after an operand is a struct literal at depth 0.
      {"Point { x: 1 }, y", "ok , y"},
      {"Point { x: 1 }.x + 1", "ok"},
  };
  expect_all(std::begin(cases), std::end(cases));
}

TEST(ScanExpr, TakesEachKindOfOperandAndOperatorAsOneExpression) {
  const Case cases[] = {
      {"|| 1", "ok"},
      {"move |x| x", "ok"},
      {"async move { 1 }", "ok"},
      {"async { 1 }.await", "ok"},
      {"static || 1", "ok"},
      {"for<'a> |x: &'a u8| *x", "ok"},
      {"|x: &[u8]| -> usize { x.len() }, n", "ok , n"},
      {"const { 1 }", "ok"},
      {"unsafe { f() }", "ok"},
      {"x as u8 + 1, y", "ok , y"},
      {"x?", "ok"},
      {"x.f()?.g, y", "ok , y"},
      {"x.await", "ok"},
      {"x.0", "ok"},
      {"x.0.1", "ok"},
      {"x.r#type", "ok"},
      {"x.method::<T>()", "ok"},
      {"&raw const x", "ok"},
      {"&raw mut x", "ok"},
      {"&raw", "ok"},
      {"&&x", "ok"},
      {"&mut x", "ok"},
      {"-1", "ok"},
      {"!x", "ok"},
      {"*x = 1", "ok"},
      {"..", "ok"},
      {".., x", "ok , x"},
      {"..=b", "ok"},
      {"a..b", "ok"},
      {"a..=b, c", "ok , c"},
      {"#[attr] x", "ok"},
      {"'label: loop { }", "ok"},
      {"let x = 1", "ok"},
      {"let Some(ref mut x) = y", "ok"},
      {"break 'a value", "ok"},
      {"break 'a", "ok"},
      {"break", "ok"},
      {"continue 'a, x", "ok , x"},
      {"return", "ok"},
      {"return, x", "ok , x"},
      {"return x + 1", "ok"},
      // What follows `return` starts an operand only when it can.
      {"return != x", "ok"},
      {"return -= 1", "ok"},
      {"return as u8", "ok"},
      {"yield x", "ok"},
      {"_ = x", "ok"},
      {"true && false", "ok"},
      {"x <<= 2", "ok"},
      {"a == b && c != d || !e", "ok"},
      {"x != y", "ok"},
      {"format!(\"{}\", a), b", "ok , b"},
      {"vec![1, 2][0], b", "ok , b"},
      {"self.a.b()", "ok"},
      {"Self::new()", "ok"},
      {"crate::f(super::X)", "ok"},
      {"r#match + 1", "ok"},
  };
  expect_all(std::begin(cases), std::end(cases));
}

TEST(ScanExpr, FailsAtTheTokenNoRowAccepts) {
  const Case cases[] = {
      // Empty input: only PathExpression applies, and it finds no path.
      {"", "`()`: unexpected end of input, expected identifier"},
      {", a", "`,`: expected identifier"},
      // A condition without its block: Stop with the counter above 0.
      {"if x", "`(if x)`: unexpected end of input, unsupported expression"},
      {"match x", "`(match x)`: unexpected end of input, unsupported expression"},
      {"for x in y", "`(for x in y)`: unexpected end of input, unsupported expression"},
      {"if x { 1 } else", "`(if x { 1 } else)`: unexpected end of input, unsupported expression"},
      // After `break`, `|` opens a closure whose parameters never close.
      {"break | x", "`(break | x)`: unexpected end of input, unsupported expression"},
      {"'a x", "`x`: unsupported expression"},
      {"'a", "`('a)`: unexpected end of input, unsupported expression"},
      {"a b", "`b`: unsupported expression"},
      {"x.match", "`match`: unsupported expression"},
      {"loop x", "`x`: unsupported expression"},
      {"a +", "`(a +)`: unexpected end of input, expected identifier"},
      // Punctuation that is not joined forms no longer symbol.
      {"a = = b", "`=`: expected identifier"},
      {"a . . b", "`.`: unsupported expression"},
      // With no condition open, a brace group is a struct literal, not a
      // block that `else` could follow.
      {"S { } else { 1 }", "`else`: unsupported expression"},
      // The parser-backed tests pass on the parser's own failure.
      {"x as", "`(x as)`: unexpected end of input, expected type"},
      {"x.f::g()", "`g`: expected `<`"},
      {"f::<A B>(x)", "`B`: expected `,` or `>`"},
      {"a::", "`(a::)`: unexpected end of input, expected identifier"},
      {"|x| -> { x }", "`{ x }`: expected type"},
  };
  expect_all(std::begin(cases), std::end(cases));
}

TEST(ScanExpr, NeverReadsPastTheCursorsEnd) {
  // `a + b c d` with a cursor over `a +` only: the scan must fail at the
  // end rather than take `b`.
  auto src = lex_source("a + b c d");
  TokenCursor c(src->tokens, 0, 2, SpanId{0});
  Status st = parse::scan_expr(c);
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().message, "unexpected end of input, expected identifier");
  EXPECT_LE(c.pos(), 2u);

  TokenCursor whole(src->tokens, 0, 3);
  ASSERT_TRUE(parse::scan_expr(whole));
  EXPECT_EQ(whole.pos(), 3u);
}

// ---- invisible groups ----------------------------------------------------------

// Builds `a ⟦ + ⟧ b , c`-like streams: `[` and `]` in `layout` open and close
// an invisible group, every other character is one token (letters are
// identifiers, digits literals, `{}` and `()` delimit groups, anything else
// is punctuation, joint to a punctuation character right after it).
TokenStream with_invisible_groups(std::string_view layout) {
  TokenStream s;
  for (std::size_t i = 0; i < layout.size(); ++i) {
    char ch = layout[i];
    if (ch == ' ') continue;
    if (ch == '[') {
      s.open(Delimiter::None, CALL_SITE);
    } else if (ch == ']') {
      s.close();
    } else if (ch == '{' || ch == '(') {
      s.open(ch == '{' ? Delimiter::Brace : Delimiter::Parenthesis, CALL_SITE);
    } else if (ch == '}' || ch == ')') {
      s.close();
    } else if ((ch >= 'a' && ch <= 'z') || ch == '_') {
      std::size_t j = i;
      while (j < layout.size() && ((layout[j] >= 'a' && layout[j] <= 'z') || layout[j] == '_')) ++j;
      s.push_ident(layout.substr(i, j - i), CALL_SITE);
      i = j - 1;
    } else if (ch >= '0' && ch <= '9') {
      s.push_literal(layout.substr(i, 1), CALL_SITE);
    } else {
      char next = i + 1 < layout.size() ? layout[i + 1] : ' ';
      bool joint = std::string_view("!#$%&*+,-./:;<=>?@^|~").find(next) != std::string_view::npos;
      s.push_punct(ch, joint, CALL_SITE);
    }
  }
  return s;
}

std::string scan_stream(const TokenStream& s) {
  TokenCursor c(s, 0, s.size());
  Status st = parse::scan_expr(c);
  if (!st) return std::string(st.error().message);
  std::string rest(lex::text_form(s, c.pos(), c.end()));
  return rest.empty() ? "ok" : "ok " + rest;
}

TEST(ScanExpr, LooksThroughInvisibleGroupsOnlyForTheTestsThatDo) {
  const Case cases[] = {
      // AnyGroup takes an invisible group whole.
      {"[a , b] , c", "ok , c"},
      // BinaryOperator (as Symbol), Word, Identifier, AnyLiteral, Block and
      // BlockInCondition see the first token inside.
      {"a [+] b , c", "ok , c"},
      {"a [[[&&]]] b , c", "ok , c"},
      {"x . [await] , c", "ok , c"},
      {"x . [f] () , c", "ok , c"},
      {"x . [0] , c", "ok , c"},
      {"let - [1] = x", "ok"},
      // ... but where AnyGroup comes first, it takes the group whole.
      {"[-] 1", "unsupported expression"},
      {"if x [{ }] , c", "ok , c"},
      {"loop [{ }]", "ok"},
      {"x [as] u , c", "ok , c"},
      // A closure's parameters are token trees: the invisible group is one.
      {"| [a , b] | a", "ok"},
      // An invisible group is not a brace block.
      {"loop [a]", "unsupported expression"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scan_stream(with_invisible_groups(c.code)), c.expected) << "stream: " << c.code;
  }
}

// ---- no recursion --------------------------------------------------------------

TEST(ScanExpr, HandlesDeepNestingAndLongChainsWithoutRecursion) {
  constexpr int N = 10000;
  {
    // 10,000 nested parentheses, then `, y`.
    TokenStream s;
    for (int i = 0; i < N; ++i) s.open(Delimiter::Parenthesis, CALL_SITE);
    s.push_ident("x", CALL_SITE);
    for (int i = 0; i < N; ++i) s.close();
    s.push_punct(',', false, CALL_SITE);
    s.push_ident("y", CALL_SITE);
    TokenCursor c(s, 0, s.size());
    ASSERT_TRUE(parse::scan_expr(c));
    EXPECT_EQ(c.pos(), s.size() - 2);
  }
  {
    // `a` and 10,000 nested invisible groups around `+`, then `b`.
    TokenStream s;
    s.push_ident("a", CALL_SITE);
    for (int i = 0; i < N; ++i) s.open(Delimiter::None, CALL_SITE);
    s.push_punct('+', false, CALL_SITE);
    for (int i = 0; i < N; ++i) s.close();
    s.push_ident("b", CALL_SITE);
    TokenCursor c(s, 0, s.size());
    ASSERT_TRUE(parse::scan_expr(c));
    EXPECT_TRUE(c.at_end());
  }
  {
    // Long runs of operators, prefixes, method calls and `else if`.
    std::string chain = "a";
    std::string prefixes;
    std::string calls = "x";
    std::string ifs = "if a { 0 }";
    for (int i = 0; i < N; ++i) {
      chain += " + a";
      prefixes += "!-*&";
      calls += ".f()?";
      ifs += " else if a { 0 }";
    }
    prefixes += "x";
    ifs += " else { 1 }";
    for (const std::string& code : {chain, prefixes, calls, ifs}) {
      auto src = lex_source(code + ", y");
      TokenCursor c(src->tokens, 0, src->tokens.size());
      ASSERT_TRUE(parse::scan_expr(c)) << code.substr(0, 40);
      EXPECT_EQ(c.pos(), src->tokens.size() - 2) << code.substr(0, 40);
    }
  }
}

}  // namespace
}  // namespace marrow
