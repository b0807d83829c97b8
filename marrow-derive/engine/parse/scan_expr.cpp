// Skipping one expression without parsing it: a state machine over constant
// tables. Each state is an ordered list of rows; the first row whose input
// test matches (consuming what the test takes) performs its action. One
// counter tracks the conditions of `if`, `match`, `while` and `for` that are
// still open, so that a brace group after an operand is known to be the
// block of a condition rather than a struct literal.
#include "parse/scan_expr.hpp"

#include <stddef.h>
#include <stdint.h>

#include "base/str.hpp"
#include "base/vec.hpp"
#include "lex/keywords.hpp"
#include "lex/literals.hpp"
#include "parse/diagnostics.hpp"
#include "parse/grammar.hpp"
#include "parse/parser.hpp"

namespace marrow::parse {
namespace {

using lex::Delimiter;
using lex::TokenKind;
using lex::TokenStream;

// ---- the tables -------------------------------------------------------------

// The scanner's states, listed once: the enum State and the table STATES
// below are both made from this list, so they cannot fall out of step. Each
// state's rows are the constant array of its name.
#define MARROW_SCAN_STATES(X) \
  X(INIT)                     \
  X(POSTFIX)                  \
  X(ASYNC)                    \
  X(BREAK_LABEL)              \
  X(BREAK_VALUE)              \
  X(CONST)                    \
  X(CONTINUE)                 \
  X(FOR)                      \
  X(PATTERN)                  \
  X(BLOCK)                    \
  X(CLOSURE)                  \
  X(RETURN)                   \
  X(ATTR)                     \
  X(REFERENCE)                \
  X(RAW)                      \
  X(RANGE)                    \
  X(CLOSURE_ARGS)             \
  X(CLOSURE_RET)              \
  X(CLOSURE_RET_TYPE)         \
  X(LABEL)                    \
  X(PATH)                     \
  X(CAST)                     \
  X(DOT)                      \
  X(METHOD)                   \
  X(IF_THEN)                  \
  X(IF_ELSE)

enum class State : uint8_t {
#define MARROW_SCAN_STATE_ENUM(name) name,
  MARROW_SCAN_STATES(MARROW_SCAN_STATE_ENUM)
#undef MARROW_SCAN_STATE_ENUM
};

enum class Test : uint8_t {
  Word,
  Symbol,
  AnyTokenTree,
  BinaryOperator,
  Block,
  BlockInCondition,
  AnyGroup,
  Identifier,
  AnyLifetime,
  AnyLiteral,
  PathExpression,
  OptionalTurbofish,
  PlainType,
  OperandAhead,
  Always,
  ArgumentEnd,
};

// An input test; `text` is the word of Word and the punctuation of Symbol.
struct Input {
  Test test;
  Str text;
};

enum class Effect : uint8_t { GoTo, EnterCondition, LeaveCondition, Stop };

struct Action {
  Effect effect;
  State target;  // GoTo
};

struct Row {
  Input input;
  Action action;
};

constexpr Input Word(Str w) { return {Test::Word, w}; }
constexpr Input Symbol(Str s) { return {Test::Symbol, s}; }
constexpr Input ANY_TOKEN_TREE{Test::AnyTokenTree, {}};
constexpr Input BINARY_OPERATOR{Test::BinaryOperator, {}};
constexpr Input BRACE_BLOCK{Test::Block, {}};
constexpr Input BLOCK_IN_CONDITION{Test::BlockInCondition, {}};
constexpr Input ANY_GROUP{Test::AnyGroup, {}};
constexpr Input IDENTIFIER{Test::Identifier, {}};
constexpr Input ANY_LIFETIME{Test::AnyLifetime, {}};
constexpr Input ANY_LITERAL{Test::AnyLiteral, {}};
constexpr Input PATH_EXPRESSION{Test::PathExpression, {}};
constexpr Input OPTIONAL_TURBOFISH{Test::OptionalTurbofish, {}};
constexpr Input PLAIN_TYPE{Test::PlainType, {}};
constexpr Input OPERAND_AHEAD{Test::OperandAhead, {}};
constexpr Input ALWAYS{Test::Always, {}};
constexpr Input ARGUMENT_END{Test::ArgumentEnd, {}};

constexpr Action GoTo(State s) { return {Effect::GoTo, s}; }
constexpr Action ENTER_CONDITION{Effect::EnterCondition, State::INIT};
constexpr Action LEAVE_CONDITION{Effect::LeaveCondition, State::POSTFIX};
constexpr Action STOP{Effect::Stop, State::INIT};

// The start of an expression.
constexpr Row INIT[] = {
    {ANY_GROUP, GoTo(State::POSTFIX)},
    {Word("async"), GoTo(State::ASYNC)},
    {Word("break"), GoTo(State::BREAK_LABEL)},
    {Word("const"), GoTo(State::CONST)},
    {Word("continue"), GoTo(State::CONTINUE)},
    {Word("for"), GoTo(State::FOR)},
    {Word("if"), ENTER_CONDITION},
    {Word("let"), GoTo(State::PATTERN)},
    {Word("loop"), GoTo(State::BLOCK)},
    {Word("match"), ENTER_CONDITION},
    {Word("move"), GoTo(State::CLOSURE)},
    {Word("return"), GoTo(State::RETURN)},
    {Word("static"), GoTo(State::CLOSURE)},
    {Word("unsafe"), GoTo(State::BLOCK)},
    {Word("while"), ENTER_CONDITION},
    {Word("yield"), GoTo(State::RETURN)},
    {Word("_"), GoTo(State::POSTFIX)},
    {Symbol("!"), GoTo(State::INIT)},
    {Symbol("#"), GoTo(State::ATTR)},
    {Symbol("&"), GoTo(State::REFERENCE)},
    {Symbol("*"), GoTo(State::INIT)},
    {Symbol("-"), GoTo(State::INIT)},
    {Symbol("..="), GoTo(State::INIT)},
    {Symbol(".."), GoTo(State::RANGE)},
    {Symbol("|"), GoTo(State::CLOSURE_ARGS)},
    {ANY_LIFETIME, GoTo(State::LABEL)},
    {ANY_LITERAL, GoTo(State::POSTFIX)},
    {PATH_EXPRESSION, GoTo(State::PATH)},
};

// After a complete operand.
constexpr Row POSTFIX[] = {
    {Word("as"), GoTo(State::CAST)},     {Symbol("..="), GoTo(State::INIT)},
    {Symbol(".."), GoTo(State::RANGE)},  {Symbol("."), GoTo(State::DOT)},
    {Symbol("?"), GoTo(State::POSTFIX)}, {BINARY_OPERATOR, GoTo(State::INIT)},
    {Symbol("="), GoTo(State::INIT)},    {BLOCK_IN_CONDITION, GoTo(State::IF_THEN)},
    {ANY_GROUP, GoTo(State::POSTFIX)},   {ARGUMENT_END, STOP},
};

// After `async`.
constexpr Row ASYNC[] = {
    {Word("move"), GoTo(State::ASYNC)},
    {Symbol("|"), GoTo(State::CLOSURE_ARGS)},
    {BRACE_BLOCK, GoTo(State::POSTFIX)},
};

// After `break`.
constexpr Row BREAK_LABEL[] = {
    {ANY_LIFETIME, GoTo(State::BREAK_VALUE)},
    {ALWAYS, GoTo(State::BREAK_VALUE)},
};

// After `break` and its optional label.
constexpr Row BREAK_VALUE[] = {
    {BLOCK_IN_CONDITION, GoTo(State::IF_THEN)},
    {OPERAND_AHEAD, GoTo(State::INIT)},
    {ALWAYS, GoTo(State::POSTFIX)},
};

// After `const`.
constexpr Row CONST[] = {
    {Symbol("|"), GoTo(State::CLOSURE_ARGS)},
    {BRACE_BLOCK, GoTo(State::POSTFIX)},
};

// After `continue`.
constexpr Row CONTINUE[] = {
    {ANY_LIFETIME, GoTo(State::POSTFIX)},
    {ALWAYS, GoTo(State::POSTFIX)},
};

// After `for`: a closure's `for<...>` binder, or a loop's pattern.
constexpr Row FOR[] = {
    {Symbol("<"), GoTo(State::CLOSURE)},
    {ALWAYS, GoTo(State::PATTERN)},
};

// The pattern of `let` or of a `for` loop.
constexpr Row PATTERN[] = {
    {ANY_GROUP, GoTo(State::PATTERN)},       {Word("box"), GoTo(State::PATTERN)},
    {Word("in"), ENTER_CONDITION},           {Word("mut"), GoTo(State::PATTERN)},
    {Word("ref"), GoTo(State::PATTERN)},     {Word("_"), GoTo(State::PATTERN)},
    {Symbol("!"), GoTo(State::PATTERN)},     {Symbol("&"), GoTo(State::PATTERN)},
    {Symbol("..="), GoTo(State::PATTERN)},   {Symbol(".."), GoTo(State::PATTERN)},
    {Symbol("="), GoTo(State::INIT)},        {Symbol("@"), GoTo(State::PATTERN)},
    {Symbol("|"), GoTo(State::PATTERN)},     {ANY_LITERAL, GoTo(State::PATTERN)},
    {PATH_EXPRESSION, GoTo(State::PATTERN)},
};

// A block must follow: after `loop`, `unsafe` or a closure's return type.
constexpr Row BLOCK[] = {
    {BRACE_BLOCK, GoTo(State::POSTFIX)},
};

// After `move`, `static` or `for<`.
constexpr Row CLOSURE[] = {
    {Word("async"), GoTo(State::CLOSURE)},    {Word("move"), GoTo(State::CLOSURE)},
    {Symbol(","), GoTo(State::CLOSURE)},      {Symbol(">"), GoTo(State::CLOSURE)},
    {Symbol("|"), GoTo(State::CLOSURE_ARGS)}, {ANY_LIFETIME, GoTo(State::CLOSURE)},
};

// After `return` or `yield`.
constexpr Row RETURN[] = {
    {OPERAND_AHEAD, GoTo(State::INIT)},
    {ALWAYS, GoTo(State::POSTFIX)},
};

// After `#` (an outer attribute on the expression).
constexpr Row ATTR[] = {
    {ANY_GROUP, GoTo(State::INIT)},
};

// After `&`.
constexpr Row REFERENCE[] = {
    {Word("mut"), GoTo(State::INIT)},
    {Word("raw"), GoTo(State::RAW)},
    {ALWAYS, GoTo(State::INIT)},
};

// After `&raw`; without `const` or `mut`, `raw` was the operand itself.
constexpr Row RAW[] = {
    {Word("const"), GoTo(State::INIT)},
    {Word("mut"), GoTo(State::INIT)},
    {ALWAYS, GoTo(State::POSTFIX)},
};

// After `..`: the end of the range is optional.
constexpr Row RANGE[] = {
    {Symbol("..="), GoTo(State::INIT)},
    {Symbol(".."), GoTo(State::RANGE)},
    {Symbol("."), GoTo(State::DOT)},
    {BLOCK_IN_CONDITION, GoTo(State::IF_THEN)},
    {ARGUMENT_END, STOP},
    {ALWAYS, GoTo(State::INIT)},
};

// Inside a closure's parameter list, taken token tree by token tree.
constexpr Row CLOSURE_ARGS[] = {
    {Symbol("|"), GoTo(State::CLOSURE_RET)},
    {ANY_TOKEN_TREE, GoTo(State::CLOSURE_ARGS)},
};

// After the closing `|` of a closure's parameters.
constexpr Row CLOSURE_RET[] = {
    {Symbol("->"), GoTo(State::CLOSURE_RET_TYPE)},
    {ALWAYS, GoTo(State::INIT)},
};

// After the `->` of a closure: its return type, then its block.
constexpr Row CLOSURE_RET_TYPE[] = {
    {PLAIN_TYPE, GoTo(State::BLOCK)},
};

// After a lifetime in operand position: a loop label.
constexpr Row LABEL[] = {
    {Symbol(":"), GoTo(State::INIT)},
};

// After a path.
constexpr Row PATH[] = {
    {Symbol("!="), GoTo(State::INIT)},
    {Symbol("!"), GoTo(State::INIT)},  // a macro call; its group follows as an operand
    {BLOCK_IN_CONDITION, GoTo(State::IF_THEN)},
    {ALWAYS, GoTo(State::POSTFIX)},
};

// After `as`.
constexpr Row CAST[] = {
    {PLAIN_TYPE, GoTo(State::POSTFIX)},
};

// After `.`.
constexpr Row DOT[] = {
    {Word("await"), GoTo(State::POSTFIX)},
    {IDENTIFIER, GoTo(State::METHOD)},
    {ANY_LITERAL, GoTo(State::POSTFIX)},
};

// After `.name`.
constexpr Row METHOD[] = {
    {OPTIONAL_TURBOFISH, GoTo(State::POSTFIX)},
};

// After the block that closes a condition.
constexpr Row IF_THEN[] = {
    {Word("else"), GoTo(State::IF_ELSE)},
    {ALWAYS, LEAVE_CONDITION},
};

// After `else`.
constexpr Row IF_ELSE[] = {
    {Word("if"), GoTo(State::INIT)},
    {BRACE_BLOCK, LEAVE_CONDITION},
};

struct StateRows {
  const Row* rows;
  size_t count;
};

template <size_t N>
constexpr StateRows rows_of(const Row (&rows)[N]) {
  return {rows, N};
}

// Indexed by State.
constexpr StateRows STATES[] = {
#define MARROW_SCAN_STATE_ROWS(name) rows_of(name),
    MARROW_SCAN_STATES(MARROW_SCAN_STATE_ROWS)
#undef MARROW_SCAN_STATE_ROWS
};

// Binary operators, longest first where one is a prefix of another.
constexpr Str BINARY_OPERATORS[] = {
    "+=", "-=", "*=", "/=", "%=", "^=", "&=", "|=", "<<=", ">>=", "&&", "||", "<<", ">>",
    "==", "<=", "!=", ">=", "+",  "-",  "*",  "/",  "%",   "^",   "&",  "|",  "<",  ">",
};

// ---- token access -------------------------------------------------------------

enum class Outcome : uint8_t { NoMatch, Match, Fail };

bool is_open(const lex::TokenStream& s, uint32_t i, lex::Delimiter d) {
  return same(s[i].kind, lex::TokenKind::Open) && same(s[i].delim, d);
}
bool is_invisible_open(const lex::TokenStream& s, uint32_t i) {
  return is_open(s, i, lex::Delimiter::None);
}
bool is_invisible_close(const lex::TokenStream& s, uint32_t i) {
  return same(s[i].kind, lex::TokenKind::Close) && same(s[i].delim, lex::Delimiter::None);
}

bool is_numeric_literal(Str text) {
  lex::LiteralKind k = lex::literal_kind(text);
  return same(k, lex::LiteralKind::Int) || same(k, lex::LiteralKind::Float);
}

// The scanner's view of the tokens: a position in [pos, end) of the stream.
// Invisible groups are entered when a test looks through them; their closing
// tokens are then stepped over as if they were not there.
class Scanner {
 public:
  explicit Scanner(const TokenCursor& c)
      : s_(c.stream()), pos_(c.pos()), end_(c.end()), scope_(c.scope()) {}

  uint32_t pos() const { return pos_; }
  uint32_t depth() const { return depth_; }
  TokenCursor cursor() const { return TokenCursor(s_, pos_, end_, scope_); }
  void move_to(const TokenCursor& c) { pos_ = c.pos(); }

  // Steps out of invisible groups that were entered and are now used up.
  void settle() {
    while (pos_ < end_ && is_invisible_close(s_, pos_)) ++pos_;
  }

  Outcome run(const Input& in, ExpansionError& error);

  void enter_condition() { ++depth_; }
  void leave_condition() {
    // LeaveCondition follows a block taken by BlockInCondition, so a
    // condition is open.
    if (depth_ > 0) --depth_;
  }

 private:
  // The first token at or after `i` once invisible groups are looked
  // through, or NO_TOKEN at the end.
  uint32_t see(uint32_t i) const {
    while (i < end_ && (is_invisible_open(s_, i) || is_invisible_close(s_, i))) ++i;
    return i < end_ ? i : lex::NO_TOKEN;
  }
  // The next token without looking through anything.
  uint32_t next() const { return pos_ < end_ ? pos_ : lex::NO_TOKEN; }

  // Whether the punctuation run `p` starts at `i` (looking through invisible
  // groups before each character); on a match, `after` is one past it.
  bool symbol_at(uint32_t i, Str p, uint32_t& after) const;

  bool word(Str w);
  bool symbol(Str p);
  bool any_token_tree();
  bool binary_operator();
  bool block();
  bool block_in_condition() { return depth_ > 0 && block(); }
  bool any_group();
  bool identifier();
  bool any_lifetime();
  bool any_literal();
  bool lifetime_at(uint32_t i) const;
  bool literal_at(uint32_t i, uint32_t& after) const;
  bool operand_ahead() const;
  bool argument_end() const {
    uint32_t i = next();
    return i == lex::NO_TOKEN || s_.is_punct(i, ',');
  }

  // Parser-backed tests: they match or fail, never miss.
  Status path_expression();
  Status optional_turbofish();
  Status plain_type();

  const lex::TokenStream& s_;
  uint32_t pos_;
  uint32_t end_;
  SpanId scope_;
  uint32_t depth_ = 0;
};

bool Scanner::symbol_at(uint32_t i, Str p, uint32_t& after) const {
  for (size_t k = 0; k < p.size(); ++k) {
    uint32_t t = see(i);
    if (t == lex::NO_TOKEN || s_.punct(t) != p[k]) return false;
    if (k + 1 < p.size() && !s_.is_joint(t)) return false;
    i = t + 1;
  }
  after = i;
  return true;
}

bool Scanner::word(Str w) {
  uint32_t i = see(pos_);
  if (i == lex::NO_TOKEN || !s_.is_ident(i, w)) return false;
  pos_ = i + 1;
  return true;
}

bool Scanner::symbol(Str p) {
  uint32_t after = 0;
  if (!symbol_at(pos_, p, after)) return false;
  pos_ = after;
  return true;
}

bool Scanner::any_token_tree() {
  uint32_t i = next();
  if (i == lex::NO_TOKEN) return false;
  pos_ = s_.tree_end(i);
  return true;
}

bool Scanner::binary_operator() {
  // Most places hold no operator: the first character is looked at once,
  // not once for each entry of the table.
  const uint32_t i = see(pos_);
  if (i == lex::NO_TOKEN) return false;
  const char c = s_.punct(i);
  if (c == '\0') return false;
  for (Str op : BINARY_OPERATORS) {
    if (op.front() == c && symbol(op)) return true;
  }
  return false;
}

bool Scanner::block() {
  uint32_t i = see(pos_);
  if (i == lex::NO_TOKEN || !is_open(s_, i, lex::Delimiter::Brace)) return false;
  pos_ = s_.tree_end(i);
  return true;
}

bool Scanner::any_group() {
  uint32_t i = next();
  if (i == lex::NO_TOKEN || !same(s_[i].kind, lex::TokenKind::Open)) return false;
  pos_ = s_.tree_end(i);
  return true;
}

bool Scanner::identifier() {
  uint32_t i = see(pos_);
  if (i == lex::NO_TOKEN || !same(s_[i].kind, lex::TokenKind::Ident)) return false;
  if (lex::is_reserved_word(s_.text(i))) return false;
  pos_ = i + 1;
  return true;
}

bool Scanner::lifetime_at(uint32_t i) const {
  return i + 1 < end_ && s_.is_punct(i, '\'') && s_.is_joint(i) &&
         same(s_[i + 1].kind, lex::TokenKind::Ident);
}

bool Scanner::any_lifetime() {
  uint32_t i = see(pos_);
  if (i == lex::NO_TOKEN || !lifetime_at(i)) return false;
  pos_ = i + 2;
  return true;
}

bool Scanner::literal_at(uint32_t i, uint32_t& after) const {
  uint32_t t = see(i);
  if (t == lex::NO_TOKEN) return false;
  if (same(s_[t].kind, lex::TokenKind::Literal) || s_.is_ident(t, "true") ||
      s_.is_ident(t, "false")) {
    after = t + 1;
    return true;
  }
  if (!s_.is_punct(t, '-')) return false;
  uint32_t n = see(t + 1);
  if (n == lex::NO_TOKEN || !same(s_[n].kind, lex::TokenKind::Literal) ||
      !is_numeric_literal(s_.text(n))) {
    return false;
  }
  after = n + 1;
  return true;
}

bool Scanner::any_literal() {
  uint32_t after = 0;
  if (!literal_at(pos_, after)) return false;
  pos_ = after;
  return true;
}

bool Scanner::operand_ahead() const {
  uint32_t i = next();
  if (i == lex::NO_TOKEN) return false;
  uint32_t ignored = 0;
  if (literal_at(pos_, ignored)) return true;
  const lex::Token& t = s_[i];
  switch (t.kind) {
    case lex::TokenKind::Ident:
      return !s_.is_ident(i, "as");
    case lex::TokenKind::Open:
      return !same(t.delim, lex::Delimiter::None);
    case lex::TokenKind::Literal:
      return true;
    case lex::TokenKind::Close:
      return false;
    case lex::TokenKind::Punct:
      break;
  }
  auto forms = [&](Str p) { return symbol_at(pos_, p, ignored); };
  switch (s_.punct(i)) {
    case '!':
      return !forms("!=");
    case '-':
      return !forms("-=") && !forms("->");
    case '*':
      return !forms("*=");
    case '|':
      return !forms("|=");
    case '&':
      return !forms("&=");
    case '.':
      return forms("..");
    case '<':
      return !forms("<=") && !forms("<<=");
    case ':':
      return forms("::");
    case '\'':
      return lifetime_at(i);
    case '#':
      return true;
    default:
      return false;
  }
}

// ---- paths, generic arguments and types ------------------------------------------

// A path in expression form: `#[attr] <T as Tr>::a::<B>::c`.
Status skip_path_expression(TokenCursor& c) {
  MARROW_RETURN_IF_ERROR(parse_outer_attributes(c));
  MARROW_RETURN_IF_ERROR(parse_path_at(c, 0, PathStyle::Expr));
  return {};
}

Status Scanner::path_expression() {
  TokenCursor c = cursor();
  Status st = skip_path_expression(c);
  move_to(c);
  return st;
}

Status Scanner::optional_turbofish() {
  TokenCursor c = cursor();
  if (!c.consume_puncts("::")) return {};
  Status st;
  if (c.peek_punct('<')) {
    PathSegment method;
    st = parse_angle_args(c, method, 0);
  } else {
    st = c.error(EXPECTED_LT);
  }
  move_to(c);
  return st;
}

Status Scanner::plain_type() {
  TokenCursor c = cursor();
  Result<TypeExpr> ty = parse_type(c, /*allow_plus=*/false);
  move_to(c);
  if (!ty) return ty.error();
  return {};
}

Outcome matched(bool hit) { return hit ? Outcome::Match : Outcome::NoMatch; }

Outcome Scanner::run(const Input& in, ExpansionError& error) {
  switch (in.test) {
    case Test::Word:
      return matched(word(in.text));
    case Test::Symbol:
      return matched(symbol(in.text));
    case Test::AnyTokenTree:
      return matched(any_token_tree());
    case Test::BinaryOperator:
      return matched(binary_operator());
    case Test::Block:
      return matched(block());
    case Test::BlockInCondition:
      return matched(block_in_condition());
    case Test::AnyGroup:
      return matched(any_group());
    case Test::Identifier:
      return matched(identifier());
    case Test::AnyLifetime:
      return matched(any_lifetime());
    case Test::AnyLiteral:
      return matched(any_literal());
    case Test::OperandAhead:
      return matched(operand_ahead());
    case Test::Always:
      return Outcome::Match;
    case Test::ArgumentEnd:
      return matched(argument_end());
    case Test::PathExpression:
    case Test::OptionalTurbofish:
    case Test::PlainType:
      break;
  }
  Status st = same(in.test, Test::PathExpression)      ? path_expression()
              : same(in.test, Test::OptionalTurbofish) ? optional_turbofish()
                                                       : plain_type();
  if (st) return Outcome::Match;
  error = st.error();
  return Outcome::Fail;
}

}  // namespace

Status scan_expr(TokenCursor& input) {
  Scanner sc(input);
  State state = State::INIT;
  for (;;) {
    sc.settle();
    const StateRows& rows = STATES[static_cast<size_t>(state)];
    const Row* hit = nullptr;
    ExpansionError error;
    for (size_t r = 0; r < rows.count && hit == nullptr; ++r) {
      Outcome o = sc.run(rows.rows[r].input, error);
      if (same(o, Outcome::Fail)) {
        input.advance_to(sc.cursor());
        return error;
      }
      if (same(o, Outcome::Match)) hit = &rows.rows[r];
    }
    if (hit == nullptr) {
      input.advance_to(sc.cursor());
      return input.error(UNSUPPORTED_EXPRESSION);
    }
    const Action& a = hit->action;
    switch (a.effect) {
      case Effect::GoTo:
        set(state, a.target);
        break;
      case Effect::EnterCondition:
        sc.enter_condition();
        set(state, State::INIT);
        break;
      case Effect::LeaveCondition:
        sc.leave_condition();
        set(state, State::POSTFIX);
        break;
      case Effect::Stop:
        input.advance_to(sc.cursor());
        if (sc.depth() == 0) return {};
        return input.error(UNSUPPORTED_EXPRESSION);
    }
  }
}

}  // namespace marrow::parse

#undef MARROW_SCAN_STATES
