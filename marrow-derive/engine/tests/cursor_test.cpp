/*
 * Drives the token cursor and its lookahead helper over short lexed texts and checks what each
 * peek or consume accepts, where the cursor stands afterwards, and the wording and place of the
 * errors. The message tests are tables: a case is lexed, a cursor is set inside its first group,
 * and the resulting error is turned into one line of place and message. The cursor reads tokens
 * held by the source, so each test keeps that source in a local while the cursor is in use. Peek
 * offsets count token trees, while positions count single tokens.
 */
#include "parse/cursor.hpp"

#include <gtest/gtest.h>

#include <string>

#include "parse/diagnostics.hpp"
#include "parse/parser.hpp"
#include "source/lexer.hpp"
#include "support/test_support.hpp"

namespace marrow::parse {
namespace {

using testing::lex_source;
using testing::Source;

// A cursor over the contents of the first group of `src` (whose tokens
// start with an opening delimiter).
TokenCursor inside_first(const Source& src) { return TokenCursor::inside(src.tokens, 0); }

TEST(CursorTest, PeekPunctIgnoresWhatIsJoinedButPeekPunctsRequiresJoints) {
  auto src = lex_source("== = = -> - > ::");
  TokenCursor c(src->tokens, 0, src->tokens.size());
  EXPECT_TRUE(c.peek_punct('='));
  EXPECT_TRUE(c.peek_puncts("=="));
  // A run of one character asks for no joint, so `=` matches here although a second `=` is joined
  // to it.
  EXPECT_TRUE(c.peek_puncts("="));
  EXPECT_TRUE(c.consume_puncts("=="));
  // `= =` is two separate tokens: not the run `==`.
  EXPECT_TRUE(c.peek_punct('='));
  EXPECT_FALSE(c.peek_puncts("=="));
  EXPECT_TRUE(c.peek_punct('=', 1));
  EXPECT_FALSE(c.consume_puncts("=="));
  EXPECT_TRUE(c.consume_punct('='));
  EXPECT_TRUE(c.consume_punct('='));
  EXPECT_TRUE(c.peek_puncts("->"));
  EXPECT_TRUE(c.consume_puncts("->"));
  // What follows is `- >` with a blank, so the two characters match one at a time but not as a
  // run; the two next_tree calls below step over them separately.
  EXPECT_FALSE(c.peek_puncts("->"));
  c.next_tree();
  c.next_tree();
  EXPECT_TRUE(c.consume_puncts("::"));
  EXPECT_TRUE(c.at_end());
  // At the end both peeks answer false instead of reading past the last token.
  EXPECT_FALSE(c.peek_punct(':'));
  EXPECT_FALSE(c.peek_puncts(":"));
}

TEST(CursorTest, PeeksLookAtWholeTokenTrees) {
  auto src = lex_source("a (b c) [d] 'x r#if if \"s\" 1 {e}");
  // The lifetime `'x` counts as two trees, the quote and the name. The offsets are therefore a 0,
  // (b c) 1, [d] 2, 'x 3 and 4, r#if 5, if 6, "s" 7, 1 8, {e} 9, and 10 is past the end.
  TokenCursor c(src->tokens, 0, src->tokens.size());
  EXPECT_TRUE(c.peek_ident());
  EXPECT_TRUE(c.peek_group(lex::Delimiter::Parenthesis, 1));
  EXPECT_TRUE(c.peek_group(lex::Delimiter::Bracket, 2));
  // The bracket group is one tree but three tokens, `[`, `d` and `]`, so the index of the next
  // tree is three further on.
  EXPECT_EQ(c.peek_index(3), c.peek_index(2) + 3);
  EXPECT_TRUE(c.peek_literal(8));
  EXPECT_TRUE(c.peek_group(lex::Delimiter::Brace, 9));
  EXPECT_EQ(c.peek_index(10), lex::NO_TOKEN);
  EXPECT_EQ(c.peek(10), nullptr);

  c.next_tree();
  uint32_t group = c.next_tree();
  EXPECT_EQ(src->tokens[group].kind, lex::TokenKind::Open);
  // Taking a group returns the index of its opening token and leaves the cursor just after the
  // matching close.
  EXPECT_EQ(c.pos(), src->tokens.partner(group) + 1);
  c.next_tree();
  EXPECT_TRUE(c.peek_lifetime());
  EXPECT_TRUE(c.peek_punct('\''));
  // Two steps, because the quote and the name of the lifetime are separate trees.
  c.next_tree();
  c.next_tree();
  // A raw identifier is not the keyword.
  EXPECT_TRUE(c.peek_ident());
  EXPECT_FALSE(c.peek_word("if"));
  EXPECT_TRUE(c.peek_word("r#if"));
  EXPECT_TRUE(c.peek_word("if", 1));
  EXPECT_TRUE(c.peek_string_literal(2));
  EXPECT_FALSE(c.peek_string_literal(3));
  EXPECT_TRUE(c.peek_literal(3));
}

TEST(CursorTest, ForkMovesOnItsOwnUntilAdvancedTo) {
  auto src = lex_source("a b c");
  TokenCursor c(src->tokens, 0, src->tokens.size());
  TokenCursor f = c.fork();
  f.next_tree();
  f.next_tree();
  // The fork has taken two trees, yet the first cursor is still at 0; only advance_to carries the
  // fork's position over, which leaves it at `c`.
  EXPECT_EQ(c.pos(), 0u);
  c.advance_to(f);
  EXPECT_TRUE(c.peek_word("c"));
}

TEST(CursorTest, ParseVerbsMoveOnlyOnSuccess) {
  auto src = lex_source("x , \"s\" y");
  TokenCursor c(src->tokens, 0, src->tokens.size());
  EXPECT_FALSE(c.consume_word("y"));
  EXPECT_FALSE(c.consume_punct(','));
  Result<uint32_t> w = c.parse_word("x");
  ASSERT_TRUE(w.ok());
  EXPECT_EQ(*w, 0u);
  // The next token is the comma at index 1. The failed parse must leave it there, or the
  // parse_punct below would not find it.
  Result<uint32_t> bad = c.parse_ident();
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(c.pos(), 1u);
  ASSERT_TRUE(c.parse_punct(',').ok());
  ASSERT_TRUE(parse_string_lit(c).ok());
  ASSERT_TRUE(c.parse_ident().ok());
  EXPECT_TRUE(c.expect_end().ok());
}

struct MessageCase {
  const char* source;  // the cursor runs inside its first group
  int skip;            // token trees skipped before the failing step
  const char* step;
  const char* expected;  // "L:C-L:C: message"
};

// Runs the step named in the table and hands back its error. The known steps take the error
// without testing for success, so a case must be one in which the step fails. An unknown name
// yields the "bad step" message, which shows up as a mismatch instead of passing unnoticed.
ExpansionError run_step(TokenCursor& c, std::string_view step) {
  if (step == "punct") return c.parse_punct(',').error();
  if (step == "puncts") return c.parse_puncts("::").error();
  if (step == "ident") return c.parse_ident().error();
  if (step == "word") return c.parse_word("where").error();
  if (step == "string") return parse_string_lit(c).error();
  if (step == "group") return c.parse_group(lex::Delimiter::Brace, "`{`").error();
  if (step == "end") return c.expect_end().error();
  return c.error(diagnostic("bad step"));
}

TEST(CursorTest, MessagesPointAtTheTokenOrAtTheEnclosingGroupAtTheEnd) {
  const MessageCase cases[] = {
      {"(a)", 0, "punct", "1:2-1:3: expected `,`"},
      {"(a)", 0, "puncts", "1:2-1:3: expected `::`"},
      {"(1)", 0, "ident", "1:2-1:3: expected identifier"},
      {"(what)", 0, "word", "1:2-1:6: expected `where`"},
      {"(\"s\" 2)", 1, "string", "1:6-1:7: expected string literal"},
      {"(x)", 0, "group", "1:2-1:3: expected `{`"},
      {"(a, b)", 1, "end", "1:3-1:4: unexpected token"},
      // A group is blamed as a whole.
      {"(a [b c])", 1, "end", "1:4-1:9: unexpected token"},
      {"( a )", 1, "punct", "1:1-1:6: unexpected end of input, expected `,`"},
      {"[]", 0, "ident", "1:1-1:3: unexpected end of input, expected identifier"},
      {"{x}", 1, "string", "1:1-1:4: unexpected end of input, expected string literal"},
      {"(\n  a,\n)", 2, "word", "1:1-3:2: unexpected end of input, expected `where`"},
  };
  for (const MessageCase& t : cases) {
    auto src = lex_source(t.source);
    TokenCursor c = inside_first(*src);
    // Skipping decides which form of message is tested: in `(a, b)` one skip stops at the comma,
    // while in `( a )` one skip reaches the end of the group, and the whole group is blamed.
    for (int k = 0; k < t.skip; ++k) c.next_tree();
    ExpansionError e = run_step(c, t.step);
    EXPECT_EQ(testing::describe(*src, e), t.expected) << t.source << " " << t.step;
  }
}

// A kind survives an error at a token; the end-of-input form is a message of
// its own and keeps none, so a caller never mistakes it for the original.
TEST(CursorTest, ErrorKindIsKeptAtATokenAndDroppedAtTheEnd) {
  static constexpr Diagnostic DEEP = diagnostic("too deep", ErrorKind::NestingTooDeep);
  auto src = lex_source("(a)");
  TokenCursor c = inside_first(*src);
  ExpansionError at_token = c.error(DEEP);
  EXPECT_EQ(at_token.kind, ErrorKind::NestingTooDeep);
  EXPECT_EQ(at_token.message, "too deep");
  // Steps over `a`, the group's only token, so that the same diagnostic is now raised at the end
  // of input.
  c.next_tree();
  ExpansionError at_end = c.error(DEEP);
  EXPECT_EQ(at_end.kind, ErrorKind::Other);
  EXPECT_EQ(at_end.message, "unexpected end of input, too deep");
  ExpansionError with_detail = c.error(EXPECTED, "`;`");
  EXPECT_EQ(with_detail.message, "unexpected end of input, expected `;`");
}

TEST(CursorTest, ExpectEndAcceptsAnEmptyRest) {
  auto src = lex_source("()");
  TokenCursor c = inside_first(*src);
  EXPECT_TRUE(c.expect_end().ok());
}

TEST(CursorTest, ErrorsWithoutEnclosingGroupBlameTheCallSiteAtTheEnd) {
  auto src = lex_source("a");
  // This cursor covers the whole stream and not the inside of a group, so at the end there is no
  // enclosing group whose span could be blamed.
  TokenCursor c(src->tokens, 0, src->tokens.size());
  c.next_tree();
  ExpansionError e = c.parse_punct(';').error();
  EXPECT_EQ(e.start, CALL_SITE);
  EXPECT_EQ(e.end, CALL_SITE);
  EXPECT_EQ(e.message, "unexpected end of input, expected `;`");
}

struct LookaheadCase {
  const char* source;
  // How many alternatives are asked for before the error is taken, in the fixed order string
  // literal, `transparent`, comma, identifier.
  int alternatives;
  const char* expected;
};

TEST(LookaheadTest, NamesWhatWasAskedFor) {
  const LookaheadCase cases[] = {
      {"(x)", 1, "1:2-1:3: expected string literal"},
      {"(x)", 2, "1:2-1:3: expected string literal or `transparent`"},
      {"(x)", 3, "1:2-1:3: expected one of: string literal, `transparent`, `,`"},
      {"(1)", 4, "1:2-1:3: expected one of: string literal, `transparent`, `,`, identifier"},
      {"()", 2, "1:1-1:3: unexpected end of input, expected string literal or `transparent`"},
      {"(r#transparent)", 2, "1:2-1:15: expected string literal or `transparent`"},
  };
  for (const LookaheadCase& t : cases) {
    auto src = lex_source(t.source);
    TokenCursor c = inside_first(*src);
    Lookahead look(c);
    bool hit = look.peek_string_literal();
    // The `||` stops asking after a hit, and an alternative that was not asked for is missing from
    // the message. The cases are chosen so that each peek misses; `r#transparent` does because a
    // raw identifier is not the plain word.
    if (t.alternatives > 1) hit = hit || look.peek_word("transparent", "`transparent`");
    if (t.alternatives > 2) hit = hit || look.peek_punct(',', "`,`");
    if (t.alternatives > 3) hit = hit || look.peek_ident();
    EXPECT_FALSE(hit) << t.source;
    EXPECT_EQ(testing::describe(*src, look.error()), t.expected) << t.source;
  }
}

TEST(LookaheadTest, RepeatedAlternativesAreNamedOnce) {
  auto src = lex_source("(x)");
  TokenCursor c = inside_first(*src);
  Lookahead look(c);
  EXPECT_FALSE(look.peek_punct(',', "`,`"));
  EXPECT_FALSE(look.peek_punct(',', "`,`"));
  EXPECT_FALSE(look.peek_word("a", "`a`"));
  // The comma was asked for twice but is listed once, which leaves two names and so the "or" form
  // instead of "one of".
  EXPECT_EQ(look.error().message, "expected `,` or `a`");
}

TEST(LookaheadTest, HitsOnTheNextToken) {
  auto src = lex_source("(\"lit\")");
  TokenCursor c = inside_first(*src);
  Lookahead look(c);
  EXPECT_FALSE(look.peek_word("transparent", "`transparent`"));
  EXPECT_TRUE(look.peek_string_literal());
}

}  // namespace
}  // namespace marrow::parse

namespace marrow::parse {
namespace {

// A `$msg:literal` fragment reaches the derive as an invisible group around
// the literal; the string-literal verbs look through it, and only through
// groups that hold the one token.
TEST(CursorTest, StringLiteralsAreFoundInsideInvisibleGroups) {
  // Built by hand because invisible groups have no spelling that could be lexed. The first group
  // holds just a literal; the second holds a literal and a comma.
  lex::TokenStream s;
  s.open(lex::Delimiter::None, SpanId{1});
  s.push_literal("\"in a fragment\"", SpanId{2});
  s.close();
  s.open(lex::Delimiter::None, SpanId{3});
  s.push_literal("\"a\"", SpanId{4});
  s.push_punct(',', false, SpanId{5});
  s.close();
  TokenCursor c(s, 0, s.size());
  EXPECT_TRUE(c.peek_string_literal());
  Result<StringLit> lit = parse_string_lit(c);
  ASSERT_TRUE(lit.ok());
  EXPECT_EQ(lit->value, "in a fragment");
  // The span is that of the literal itself, 2, and not that of the invisible group around it, 1.
  EXPECT_EQ(lit->span.v, 2u);
  // Parsing took the whole first group, so the cursor now stands at the second one.
  EXPECT_FALSE(c.peek_string_literal()) << "a group of two tokens is not a literal";
}

}  // namespace
}  // namespace marrow::parse
