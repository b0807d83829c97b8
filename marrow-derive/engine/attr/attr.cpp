// The attribute reader: `#[error(...)]`, `#[source]`, `#[backtrace]` and
// `#[from]` condensed into Attrs; the collector of a display attribute's
// argument tokens; rendering a Display as its write statement; the
// formatting traits as paths.
#include "attr/attr.hpp"

#include <stddef.h>

#include "attr/diagnostics.hpp"
#include "base/maybe.hpp"
#include "base/text.hpp"
#include "base/vec.hpp"
#include "lex/keywords.hpp"
#include "lex/literals.hpp"
#include "parse/diagnostics.hpp"
#include "parse/expr_depth.hpp"

namespace marrow::attr {
namespace {

using lex::Delimiter;
using lex::TokenKind;
using lex::TokenStream;
using parse::AttrArgs;
using parse::AttributeNode;
using parse::TokenCursor;

// ---- names -------------------------------------------------------------------

constexpr Str ERROR_ATTR = "error";
constexpr Str SOURCE_ATTR = "source";
constexpr Str BACKTRACE_ATTR = "backtrace";
constexpr Str FROM_ATTR = "from";
constexpr Str TRANSPARENT_KEYWORD = "transparent";

// The keywords after which an expression begins.
constexpr Str EXPR_START_KEYWORDS[] = {
    "break", "continue", "if", "in", "match", "mut", "return", "while",
};
// The punctuation characters after which an expression begins; a token
// counts by its first character, so `==`, `->` and `&&` count too.
constexpr Str EXPR_START_PUNCTS = "+&!^,/=><|%;*-";

constexpr Str TRAIT_NAMES[] = {
    "Debug",   "Display", "Octal",    "LowerHex", "UpperHex",
    "Pointer", "Binary",  "LowerExp", "UpperExp",
};
static_assert(count_of(TRAIT_NAMES) == static_cast<size_t>(Trait::UpperExp) + 1,
              "one name per Trait");

// ---- the reader --------------------------------------------------------------

// `#[source]`, `#[backtrace]`: the bare form once. Arguments are blamed at
// their first token: the opening delimiter of `(...)` (its span alone, not the
// group's), or the `=`.
Status read_marker(const AttributeNode& attribute, const AttributeNode*& slot,
                   Diagnostic duplicate) {
  if (!same(attribute.args_kind, AttrArgs::None)) {
    const TokenStream& s = *attribute.tokens.stream;
    return error_at(s[attribute.args].span, UNEXPECTED_IN_ATTRIBUTE);
  }
  if (slot) return lex::error_spanning(attribute.tokens, duplicate);
  slot = &attribute;
  return {};
}

// `#[from]`: only the bare form is ours; `#[from(...)]` and `#[from = ...]`
// are left alone.
Status read_from(const AttributeNode& attribute, Attrs& attrs) {
  if (!same(attribute.args_kind, AttrArgs::None)) return {};
  if (attrs.from) return lex::error_spanning(attribute.tokens, DUPLICATE_FROM);
  attrs.from = &attribute;
  return {};
}

Status read_attribute(const AttributeNode& attribute, Attrs& attrs) {
  Str name = attribute.name();
  if (name == ERROR_ATTR) return parse_error_attribute(attrs, attribute);
  if (name == SOURCE_ATTR) return read_marker(attribute, attrs.source, DUPLICATE_SOURCE);
  if (name == BACKTRACE_ATTR) {
    return read_marker(attribute, attrs.backtrace, DUPLICATE_BACKTRACE);
  }
  if (name == FROM_ATTR) return read_from(attribute, attrs);
  return {};
}

// The format literal and what follows it, up to the closing parenthesis.
Status parse_display(TokenCursor& c, const AttributeNode& attribute, Attrs& attrs) {
  MARROW_ASSIGN_OR_RETURN(parse::StringLit format, parse::parse_string_lit(c));

  TokenStream args;
  Vec<uint32_t> member_refs;
  if (c.at_end()) {
    // `#[error("...")]`
  } else if (c.peek_punct(',') && c.peek(1) == nullptr) {
    c.consume_punct(',');  // `#[error("...",)]`
  } else {
    MARROW_RETURN_IF_ERROR(parse::check_expression_depth(c));
    MARROW_ASSIGN_OR_RETURN(args, parse_token_expr(c, false, &member_refs));
  }

  if (attrs.display) {
    return lex::error_spanning(attribute.tokens, ONLY_ONE_DISPLAY);
  }
  Display display;
  display.attribute = &attribute;
  display.format = MARROW_MOVE(format);
  display.args = MARROW_MOVE(args);
  display.member_refs = MARROW_MOVE(member_refs);
  display.needs_write_macro = !display.args.empty();
  attrs.display = MARROW_MOVE(display);
  return {};
}

Status parse_transparent_marker(TokenCursor& c, const AttributeNode& attribute, Attrs& attrs) {
  MARROW_ASSIGN_OR_RETURN(SpanId keyword, parse_transparent(c));
  if (attrs.transparent) {
    return lex::error_spanning(attribute.tokens, DUPLICATE_TRANSPARENT);
  }
  attrs.transparent = Transparent{&attribute, keyword};
  return {};
}

// ---- the collector -----------------------------------------------------------

// An integer literal as a field index: no suffix, and a value that fits in
// 32 bits.
Result<uint32_t> field_index(const TokenStream& s, uint32_t literal) {
  SpanId span = s[literal].span;
  Maybe<lex::IntLiteral> parts = lex::split_int_literal(s.text(literal));
  if (!parts || !parts->suffix.empty()) {
    return error_at(span, SUFFIXED_INDEX);
  }
  // split_int_literal gives digits of their base only, so what parse_u32
  // refuses is too large.
  Maybe<uint32_t> value = lex::parse_u32(parts->digits, parts->base);
  if (!value) return error_at(span, INDEX_TOO_LARGE);
  return *value;
}

// `0.1` read as the two field indexes 0 and 1; none for anything else
// (`1e3`, `0.1f32`, `1.`).
struct FieldIndexes {
  uint32_t first;
  uint32_t second;
};
Maybe<FieldIndexes> split_float_index(Str text) {
  size_t dot = text.find('.');
  if (dot == Str::NPOS) return NOTHING;
  Maybe<uint32_t> first = lex::parse_u32(text.substr(0, dot));
  Maybe<uint32_t> second = lex::parse_u32(text.substr(dot + 1));
  if (!first || !second) return NOTHING;  // a further `.` fails here too
  return FieldIndexes{*first, *second};
}

Text binding_name(uint32_t index) {
  Text name = "_";
  name.append_number(index);
  return name;
}

// At a `.` that begins an expression: `.name` drops the dot, `.0` becomes
// `_0`, `.0.1` becomes `_0.1`. Returns whether it rewrote anything; nothing
// is consumed when it did not. The index of each binding name it writes goes
// to `member_refs` when given.
Result<bool> rewrite_member_access(TokenCursor& input, TokenStream& out,
                                   Vec<uint32_t>* member_refs) {
  const TokenStream& s = input.stream();
  uint32_t after = input.peek_index(1);
  if (after == lex::NO_TOKEN) return false;
  const auto note_member = [&] {
    if (member_refs != nullptr) member_refs->push_back(out.size());
  };

  if (input.peek_ident(1)) {
    if (lex::is_reserved_word(s.text(after))) return false;
    input.next_tree();  // the dot
    input.next_tree();  // the identifier, taken as it stands
    note_member();
    out.append(s, after, after + 1);
    return true;
  }
  if (!same(s[after].kind, TokenKind::Literal)) return false;

  SpanId span = s[after].span;
  switch (lex::literal_kind(s.text(after))) {
    case lex::LiteralKind::Int: {
      input.next_tree();
      input.next_tree();
      MARROW_ASSIGN_OR_RETURN(uint32_t index, field_index(s, after));
      note_member();
      out.push_ident(binding_name(index), span);
      return true;
    }
    case lex::LiteralKind::Float: {
      Maybe<FieldIndexes> indexes = split_float_index(s.text(after));
      if (!indexes) return false;
      TokenCursor fork = input.fork();
      fork.next_tree();
      fork.next_tree();
      input.advance_to(fork);
      note_member();
      out.push_ident(binding_name(indexes->first), span);
      out.push_punct('.', false, span);
      out.push_literal(decimal_text(indexes->second), span);
      return true;
    }
    default:
      return false;
  }
}

// Whether the token about to be taken leaves the position after it at the
// beginning of an expression.
// It runs once per token of the arguments: the token is looked up once and
// its kind picks the one table to search.
bool begins_expression_after(const TokenCursor& input) {
  const uint32_t i = input.peek_index();
  if (i == lex::NO_TOKEN) return false;
  const TokenStream& s = input.stream();
  switch (s[i].kind) {
    case TokenKind::Punct:
      return EXPR_START_PUNCTS.find(s.punct(i)) != Str::NPOS;
    case TokenKind::Ident:
      for (Str keyword : EXPR_START_KEYWORDS) {
        if (s.is_ident(i, keyword)) return true;
      }
      return false;
    default:
      return false;
  }
}

// A delimited group whose contents are being collected: the cursor of the
// level around it, already past the group, and whether an expression begins
// after the group there.
struct Enclosing {
  TokenCursor cursor;
  bool expr_start;
};

// ---- rendering ---------------------------------------------------------------

void push_path_separator(TokenStream& out) {
  out.push_punct(':', true, CALL_SITE);
  out.push_punct(':', false, CALL_SITE);
}

}  // namespace

// ---- Attrs -----------------------------------------------------------------------

Maybe<SpanId> Attrs::span() const {
  if (display) return display.format.span;
  if (transparent) return transparent.span;
  return NOTHING;
}

Result<Attrs> get(const Vec<parse::AttributeNode>& attributes) {
  Attrs attrs;
  for (const parse::AttributeNode& attribute : attributes) {
    MARROW_RETURN_IF_ERROR(read_attribute(attribute, attrs));
  }
  return attrs;
}

bool is_error_attribute(const parse::AttributeNode& attribute) {
  return attribute.name() == ERROR_ATTR;
}

Status parse_error_attribute(Attrs& attrs, const parse::AttributeNode& attribute) {
  const TokenStream& s = *attribute.tokens.stream;
  switch (attribute.args_kind) {
    case AttrArgs::None:
      return lex::error_spanning(attribute.path, EXPECTED_ERROR_LIST);
    case AttrArgs::NameValue:
      return error_at(s[attribute.args].span, EXPECTED_ERROR_PARENS);
    case AttrArgs::List:
      break;
  }

  TokenCursor c = TokenCursor::inside(s, attribute.args);
  parse::Lookahead lookahead(c);
  Status parsed;
  if (lookahead.peek_string_literal()) {
    parsed = parse_display(c, attribute, attrs);
  } else if (lookahead.peek_word(TRANSPARENT_KEYWORD, TRANSPARENT_DISPLAY)) {
    parsed = parse_transparent_marker(c, attribute, attrs);
  } else {
    return lookahead.error();
  }
  if (!parsed) return parsed;
  return c.expect_end();
}

// ---- the `transparent` keyword ---------------------------------------------------

bool peek_transparent(const parse::TokenCursor& c) { return c.peek_word(TRANSPARENT_KEYWORD); }

Result<SpanId> parse_transparent(parse::TokenCursor& c) {
  if (!peek_transparent(c)) return c.error(parse::EXPECTED, TRANSPARENT_DISPLAY);
  return c.stream()[c.next_tree()].span;
}

// ---- the collector -----------------------------------------------------------------

// A delimited group has its contents collected anew and is rebuilt around
// them with the span of the whole group. Groups are entered on an explicit
// stack rather than by recursion: the compiler passes token trees nested
// thousands deep, and each level costs a few words here.
Result<lex::TokenStream> parse_token_expr(parse::TokenCursor& input, bool expr_start,
                                          Vec<uint32_t>* member_refs) {
  TokenStream out;
  Vec<Enclosing> enclosing;
  TokenCursor c = input.fork();
  for (;;) {
    if (c.at_end()) {
      if (enclosing.empty()) break;
      out.close();
      c = enclosing.back().cursor;
      expr_start = enclosing.back().expr_start;
      enclosing.pop_back();
      continue;
    }
    if (c.peek_group(Delimiter::None)) {
      uint32_t i = c.next_tree();
      out.append(c.stream(), i, c.stream().tree_end(i));
      expr_start = false;
      continue;
    }
    if (expr_start && c.peek_punct('.')) {
      MARROW_ASSIGN_OR_RETURN(const bool rewritten, rewrite_member_access(c, out, member_refs));
      if (rewritten) {
        expr_start = false;
        continue;
      }
    }
    expr_start = begins_expression_after(c);
    const TokenStream& s = c.stream();
    const uint32_t i = c.next_tree();
    if (!same(s[i].kind, TokenKind::Open)) {
      out.append(s, i, i + 1);
      continue;
    }
    enclosing.push_back(Enclosing{c, expr_start});
    out.open(s[i].delim, s.group_span(i));
    c = TokenCursor::inside(s, i);
    expr_start = true;
  }
  input.advance_to(c);
  return out;
}

Str trait_name(Trait t) { return TRAIT_NAMES[static_cast<size_t>(t)]; }

void trait_to_tokens(Trait t, lex::TokenStream& out) {
  push_path_separator(out);
  out.push_ident("core", CALL_SITE);
  push_path_separator(out);
  out.push_ident("fmt", CALL_SITE);
  push_path_separator(out);
  out.push_ident(trait_name(t), CALL_SITE);
}

lex::TokenStream trait_tokens(Trait t) {
  TokenStream out;
  trait_to_tokens(t, out);
  return out;
}

}  // namespace marrow::attr
