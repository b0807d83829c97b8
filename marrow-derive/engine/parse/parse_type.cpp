// Types: the first token decides the shape; paths, bounds and generic
// arguments live in parse_path.cpp and parse_bounds.cpp.

#include "parse/diagnostics.hpp"
#include "parse/grammar.hpp"
#include "parse/parser.hpp"

namespace marrow::parse {

namespace {

TypeExpr shape(TypeKind kind) {
  TypeExpr t;
  set(t.kind, kind);
  return t;
}

// `(A) + B`, `$t + B`: at a `+`, the type read so far becomes the first bound
// of a trait object.
Status continue_as_trait_object(TokenCursor& c, TypeExpr& t, uint32_t depth) {
  c.consume_punct('+');
  MARROW_RETURN_IF_ERROR(parse_bounds(c, true, depth));
  set(t.kind, TypeKind::TraitObject);
  t.elems.clear();
  return {};
}

// `(T)`, `(A, B)`, `(T,)` and `()`; `(Bound) + Other` in `+` position.
Result<TypeExpr> parse_parenthesized(TokenCursor& c, bool allow_plus, uint32_t depth) {
  const uint32_t begin = c.pos();
  TokenCursor inner = TokenCursor::inside(c.stream(), c.next_tree());
  TypeExpr t = shape(TypeKind::Tuple);
  if (!inner.at_end()) {
    MARROW_ASSIGN_OR_RETURN(TypeExpr first, parse_type_at(inner, true, depth + 1));
    t.elems.push_back(MARROW_MOVE(first));
    if (inner.at_end()) {
      set(t.kind, TypeKind::Paren);
    } else {
      while (!inner.at_end()) {
        if (!inner.consume_punct(',')) return inner.error(EXPECTED_COMMA_OR_PAREN);
        if (inner.at_end()) break;
        MARROW_ASSIGN_OR_RETURN(TypeExpr next, parse_type_at(inner, true, depth + 1));
        t.elems.push_back(MARROW_MOVE(next));
      }
    }
  }
  if (same(t.kind, TypeKind::Paren) && allow_plus && c.peek_punct('+')) {
    MARROW_RETURN_IF_ERROR(continue_as_trait_object(c, t, depth));
  }
  t.tokens = range_from(c, begin);
  return t;
}

// `[T]` and `[T; N]`.
Result<TypeExpr> parse_bracketed(TokenCursor& c, uint32_t depth) {
  const uint32_t begin = c.pos();
  TokenCursor inner = TokenCursor::inside(c.stream(), c.next_tree());
  MARROW_ASSIGN_OR_RETURN(TypeExpr elem, parse_type_at(inner, true, depth + 1));
  TypeExpr t = shape(TypeKind::Slice);
  if (!inner.at_end()) {
    if (!inner.consume_punct(';')) return inner.error(EXPECTED_SEMI_OR_BRACKET);
    if (inner.at_end()) return inner.error(EXPECTED_ARRAY_LENGTH);
    set(t.kind, TypeKind::Array);
  }
  t.elems.push_back(MARROW_MOVE(elem));
  t.tokens = range_from(c, begin);
  return t;
}

// An invisibly delimited group, as a declarative macro passes a `$t:ty`. Its
// contents are parsed as a type when they are one; a path inside may go on
// after the group (`$T::Assoc`).
Result<TypeExpr> parse_invisible(TokenCursor& c, bool allow_plus, uint32_t depth) {
  const uint32_t begin = c.pos();
  TokenCursor inner = TokenCursor::inside(c.stream(), c.next_tree());
  TypeExpr t = shape(TypeKind::Group);
  Result<TypeExpr> elem = parse_type_at(inner, true, depth + 1);
  if (!elem && same(elem.error().kind, ErrorKind::NestingTooDeep)) {
    return elem.error();
  }
  if (elem && inner.at_end()) {
    if (same(elem->kind, TypeKind::Path) && !elem->qself && peek_path_sep(c) &&
        peek_path_segment(c, 2)) {
      return finish_path_type(c, elem.take(), begin, allow_plus, depth);
    }
    t.elems.push_back(elem.take());
  }
  if (allow_plus && c.peek_punct('+'))
    MARROW_RETURN_IF_ERROR(continue_as_trait_object(c, t, depth));
  t.tokens = range_from(c, begin);
  return t;
}

// `&'a mut T`. Without `+`: `&A + B` is not a type.
Result<TypeExpr> parse_reference(TokenCursor& c, uint32_t depth) {
  const uint32_t begin = c.pos();
  c.consume_punct('&');
  TypeExpr t = shape(TypeKind::Reference);
  if (c.peek_lifetime()) {
    MARROW_ASSIGN_OR_RETURN(t.lifetime, parse_lifetime(c));
  }
  t.mut_ = c.consume_word("mut");
  MARROW_ASSIGN_OR_RETURN(TypeExpr elem, parse_type_at(c, false, depth + 1));
  t.elems.push_back(MARROW_MOVE(elem));
  t.tokens = range_from(c, begin);
  return t;
}

// `*const T`, `*mut T`.
Result<TypeExpr> parse_pointer(TokenCursor& c, uint32_t depth) {
  const uint32_t begin = c.pos();
  c.consume_punct('*');
  TypeExpr t = shape(TypeKind::Pointer);
  if (c.consume_word("mut")) {
    t.mut_ = true;
  } else if (!c.consume_word("const")) {
    return c.error(EXPECTED_CONST_OR_MUT);
  }
  MARROW_ASSIGN_OR_RETURN(TypeExpr elem, parse_type_at(c, false, depth + 1));
  t.elems.push_back(MARROW_MOVE(elem));
  t.tokens = range_from(c, begin);
  return t;
}

// One parameter of a function pointer: attributes, an optional `name:` or
// `_:`, then a type or the variadic `...`.
Status parse_fn_param(TokenCursor& c, uint32_t depth, bool& variadic) {
  MARROW_RETURN_IF_ERROR(parse_outer_attributes(c));
  if (c.peek_ident() && peek_single_colon(c, 1)) {
    c.next_tree();
    c.next_tree();
  }
  if (c.consume_puncts("...")) {
    variadic = true;
    return {};
  }
  MARROW_RETURN_IF_ERROR(parse_type_at(c, true, depth + 1));
  return {};
}

// `unsafe extern "C" fn(A, ...) -> R`, after the `for<...>` binder if any;
// the type began at `begin`.
Result<TypeExpr> finish_fn_ptr(TokenCursor& c, uint32_t begin, uint32_t depth) {
  c.consume_word("unsafe");
  if (c.consume_word("extern") && peek_literal_fragment(c)) c.next_tree();
  MARROW_RETURN_IF_ERROR(c.parse_word("fn"));
  MARROW_ASSIGN_OR_RETURN(uint32_t params, c.parse_group(lex::Delimiter::Parenthesis, "`(`"));
  TokenCursor inner = TokenCursor::inside(c.stream(), params);
  bool variadic = false;
  while (!inner.at_end()) {
    if (variadic) return inner.error(EXPECTED_CLOSE_PAREN);
    MARROW_RETURN_IF_ERROR(parse_fn_param(inner, depth, variadic));
    if (inner.at_end()) break;
    if (!inner.consume_punct(',')) return inner.error(EXPECTED_COMMA_OR_PAREN);
  }
  if (c.consume_puncts("->")) {
    MARROW_RETURN_IF_ERROR(parse_type_at(c, false, depth + 1));
  }
  TypeExpr t = shape(TypeKind::FnPtr);
  t.tokens = range_from(c, begin);
  return t;
}

// `dyn A + B`, `impl A + B`: the keyword, then at least one bound.
Result<TypeExpr> parse_bounded(TokenCursor& c, TypeKind kind, bool allow_plus, uint32_t depth) {
  const uint32_t begin = c.pos();
  c.next_tree();
  if (!peek_bound_start(c)) return c.error(EXPECTED_TRAIT_BOUND);
  MARROW_RETURN_IF_ERROR(parse_bounds(c, allow_plus, depth));
  TypeExpr t = shape(kind);
  t.tokens = range_from(c, begin);
  return t;
}

// After `for<...>`: a function pointer, or a bare higher-ranked trait object
// whose first bound is the path after the binder. The binder is read once:
// binders nest inside binders, and reading each twice would cost 2^depth.
Result<TypeExpr> parse_for(TokenCursor& c, bool allow_plus, uint32_t depth) {
  const uint32_t begin = c.pos();
  MARROW_RETURN_IF_ERROR(parse_for_binder(c, depth));
  if (c.peek_word("fn") || c.peek_word("unsafe") || c.peek_word("extern")) {
    return finish_fn_ptr(c, begin, depth);
  }
  if (c.peek_group(lex::Delimiter::None)) {
    c.next_tree();  // a `$p:path` fragment
  } else {
    if (!peek_path_segment(c) && !peek_path_sep(c)) {
      return c.error(EXPECTED_TRAIT_BOUND);
    }
    MARROW_RETURN_IF_ERROR(parse_path_at(c, depth));
  }
  if (allow_plus && c.consume_punct('+')) {
    MARROW_RETURN_IF_ERROR(parse_bounds(c, true, depth));
  }
  TypeExpr t = shape(TypeKind::TraitObject);
  t.tokens = range_from(c, begin);
  return t;
}

Result<TypeExpr> parse_single(TokenCursor& c, TypeKind kind) {
  const uint32_t begin = c.pos();
  c.next_tree();
  TypeExpr t = shape(kind);
  t.tokens = range_from(c, begin);
  return t;
}

Result<TypeExpr> parse_word_type(TokenCursor& c, bool allow_plus, uint32_t depth) {
  Str w = c.stream().text(c.pos());
  if (w == "_") return parse_single(c, TypeKind::Infer);
  if (w == "fn" || w == "unsafe" || w == "extern") return finish_fn_ptr(c, c.pos(), depth);
  if (w == "for") return parse_for(c, allow_plus, depth);
  if (w == "impl") return parse_bounded(c, TypeKind::ImplTrait, allow_plus, depth);
  if (w == "dyn") return parse_bounded(c, TypeKind::TraitObject, allow_plus, depth);
  if (!peek_path_segment(c)) return c.error(EXPECTED_TYPE);
  const uint32_t begin = c.pos();
  MARROW_ASSIGN_OR_RETURN(TypeExpr path, parse_path_at(c, depth));
  return finish_path_type(c, MARROW_MOVE(path), begin, allow_plus, depth);
}

Result<TypeExpr> parse_punct_type(TokenCursor& c, bool allow_plus, uint32_t depth) {
  switch (c.stream().punct(c.pos())) {
    case '&':
      return parse_reference(c, depth);
    case '*':
      return parse_pointer(c, depth);
    case '!':
      return parse_single(c, TypeKind::Never);
    case '<':
    case ':': {
      if (c.peek_punct(':') && !peek_path_sep(c)) break;
      const uint32_t begin = c.pos();
      MARROW_ASSIGN_OR_RETURN(TypeExpr path, parse_path_at(c, depth));
      return finish_path_type(c, MARROW_MOVE(path), begin, allow_plus, depth);
    }
    default:
      break;
  }
  return c.error(EXPECTED_TYPE);
}

}  // namespace

Result<TypeExpr> parse_type_at(TokenCursor& c, bool allow_plus, uint32_t depth) {
  if (c.at_end()) return c.error(EXPECTED_TYPE);
  if (depth >= MAX_DEPTH) return c.error(NESTING_TOO_DEEP);
  const lex::Token& t = c.stream()[c.pos()];
  switch (t.kind) {
    case lex::TokenKind::Open:
      if (same(t.delim, lex::Delimiter::Parenthesis)) {
        return parse_parenthesized(c, allow_plus, depth);
      }
      if (same(t.delim, lex::Delimiter::Bracket)) return parse_bracketed(c, depth);
      if (same(t.delim, lex::Delimiter::None)) return parse_invisible(c, allow_plus, depth);
      break;
    case lex::TokenKind::Punct:
      return parse_punct_type(c, allow_plus, depth);
    case lex::TokenKind::Ident:
      return parse_word_type(c, allow_plus, depth);
    default:
      break;
  }
  return c.error(EXPECTED_TYPE);
}

Result<TypeExpr> parse_type(TokenCursor& c, bool allow_plus) {
  return parse_type_at(c, allow_plus, 0);
}

}  // namespace marrow::parse
