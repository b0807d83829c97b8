// Path types and their generic arguments: `a::b<'a, T, 3, Item = U>`,
// `Fn(A) -> B`, `<Q as Trait<A>>::Name`, `<Q>::Name`, `::a::b`, `m!(...)`;
// and paths in expressions, where arguments need the turbofish:
// `a::<T>::b`, `<Q as Trait>::f`.

#include "parse/diagnostics.hpp"
#include "parse/grammar.hpp"
#include "parse/parser.hpp"

namespace marrow::parse {

namespace {

Status parse_segment_args(TokenCursor& c, PathSegment& seg, uint32_t depth, PathStyle style);

// `(A, B) -> C` after a segment; `depth` is that of the type owning it.
Status parse_paren_args(TokenCursor& c, PathSegment& seg, uint32_t depth) {
  const uint32_t begin = c.pos();
  set(seg.args_kind, PathArgsKind::Paren);
  TokenCursor inner = TokenCursor::inside(c.stream(), c.next_tree());
  while (!inner.at_end()) {
    MARROW_RETURN_IF_ERROR(parse_type_at(inner, true, depth + 1));
    if (inner.at_end()) break;
    if (!inner.consume_punct(',')) return inner.error(EXPECTED_COMMA_OR_PAREN);
  }
  if (c.consume_puncts("->")) {
    MARROW_RETURN_IF_ERROR(parse_type_at(c, false, depth + 1));
  }
  seg.paren = range_from(c, begin);
  return {};
}

// After `Name =` in an argument list: a constant or a type.
Status parse_binding_value(TokenCursor& c, GenericArg& arg, uint32_t depth) {
  if (consume_const_value(c)) {
    set(arg.kind, GenericArgKind::AssocConst);
    return {};
  }
  MARROW_ASSIGN_OR_RETURN(TypeExpr ty, parse_type_at(c, true, depth));
  set(arg.kind, GenericArgKind::AssocType);
  arg.type = Box<TypeExpr>(MARROW_MOVE(ty));
  return {};
}

// An argument that starts with an identifier: `Name = T`, `Name<A> = T`,
// `Name: Bound`, or a type whose first segment is already read. The segment
// is parsed once and then classified, so nested arguments are read once.
Status parse_word_arg(TokenCursor& c, GenericArg& arg, uint32_t depth) {
  const uint32_t begin = c.pos();
  if (depth >= MAX_DEPTH) return c.error(NESTING_TOO_DEEP);
  PathSegment seg;
  seg.ident = c.next_through_invisible();
  MARROW_RETURN_IF_ERROR(parse_segment_args(c, seg, depth, PathStyle::Type));
  const bool bare = !same(seg.args_kind, PathArgsKind::Paren);
  if (bare && c.peek_punct('=')) {
    c.consume_punct('=');
    arg.ident = begin;
    return parse_binding_value(c, arg, depth);
  }
  if (bare && peek_single_colon(c)) {
    c.consume_punct(':');
    set(arg.kind, GenericArgKind::Constraint);
    arg.ident = begin;
    MARROW_RETURN_IF_ERROR(parse_bounds(c, true, depth));
    return {};
  }
  TypeExpr path;
  set(path.kind, TypeKind::Path);
  path.segments.push_back(MARROW_MOVE(seg));
  MARROW_ASSIGN_OR_RETURN(TypeExpr ty, finish_path_type(c, MARROW_MOVE(path), begin, true, depth));
  set(arg.kind, GenericArgKind::Type);
  arg.type = Box<TypeExpr>(MARROW_MOVE(ty));
  return {};
}

// An invisible group in argument position: a type when it holds one, else a
// constant (`$n:expr`).
Status parse_group_arg(TokenCursor& c, GenericArg& arg, uint32_t depth) {
  TokenCursor ahead = c.fork();
  Result<TypeExpr> ty = parse_type_at(ahead, true, depth);
  if (ty && !(same(ty->kind, TypeKind::Group) && ty->elems.empty())) {
    c.advance_to(ahead);
    set(arg.kind, GenericArgKind::Type);
    arg.type = Box<TypeExpr>(ty.take());
    return {};
  }
  if (!ty && same(ty.error().kind, ErrorKind::NestingTooDeep)) return ty.error();
  c.next_tree();
  set(arg.kind, GenericArgKind::Const);
  return {};
}

// One generic argument at nesting `depth`.
Result<GenericArg> parse_generic_arg(TokenCursor& c, uint32_t depth) {
  const uint32_t begin = c.pos();
  GenericArg arg;
  Status st;
  if (c.at_end()) {
    return c.error(EXPECTED_GENERIC_ARG);
  } else if (c.peek_lifetime()) {
    set(arg.kind, GenericArgKind::Lifetime);
    MARROW_ASSIGN_OR_RETURN(arg.ident, parse_lifetime(c));
  } else if (consume_const_value(c)) {
    set(arg.kind, GenericArgKind::Const);
  } else if (c.peek_group(lex::Delimiter::None)) {
    st = parse_group_arg(c, arg, depth);
  } else if (peek_path_segment(c)) {
    st = parse_word_arg(c, arg, depth);
  } else {
    MARROW_ASSIGN_OR_RETURN(TypeExpr ty, parse_type_at(c, true, depth));
    set(arg.kind, GenericArgKind::Type);
    arg.type = Box<TypeExpr>(MARROW_MOVE(ty));
  }
  if (!st) return st.error();
  arg.tokens = range_from(c, begin);
  return arg;
}

// Arguments of a segment, if any: `::<...>`, and in a type `<...>` or
// `(...) -> R`.
Status parse_segment_args(TokenCursor& c, PathSegment& seg, uint32_t depth, PathStyle style) {
  if (peek_path_sep(c) && c.peek_punct('<', 2)) {
    c.consume_puncts("::");
    return parse_angle_args(c, seg, depth);
  }
  if (same(style, PathStyle::Expr)) return {};
  if (c.peek_punct('<')) return parse_angle_args(c, seg, depth);
  if (c.peek_group(lex::Delimiter::Parenthesis)) return parse_paren_args(c, seg, depth);
  return {};
}

Status parse_segment(TokenCursor& c, TypeExpr& path, uint32_t depth, PathStyle style) {
  if (!peek_path_segment(c)) return c.error(EXPECTED_IDENT);
  PathSegment seg;
  seg.ident = c.next_through_invisible();
  MARROW_RETURN_IF_ERROR(parse_segment_args(c, seg, depth, style));
  path.segments.push_back(MARROW_MOVE(seg));
  return {};
}

// Further `::name` segments. In a type a `::` that no name follows is left
// to the caller; in an expression it must be followed by one.
Status parse_more_segments(TokenCursor& c, TypeExpr& path, uint32_t depth, PathStyle style) {
  while (peek_path_sep(c) && (same(style, PathStyle::Expr) || peek_path_segment(c, 2))) {
    c.consume_puncts("::");
    MARROW_RETURN_IF_ERROR(parse_segment(c, path, depth, style));
  }
  return {};
}

// A `$p:path` fragment: an invisible group holding a path, whose segments
// join those of `path`.
Status parse_path_fragment(TokenCursor& c, TypeExpr& path, uint32_t depth) {
  TokenCursor inner = TokenCursor::inside(c.stream(), c.pos());
  MARROW_ASSIGN_OR_RETURN(TypeExpr fragment, parse_path_at(inner, depth + 1));
  MARROW_RETURN_IF_ERROR(inner.expect_end());
  c.next_tree();
  for (PathSegment& seg : fragment.segments) path.segments.push_back(MARROW_MOVE(seg));
  return {};
}

// `<Q as Trait<A>>::Name...` or `<Q>::Name...`, from the `<`.
Status parse_qualified(TokenCursor& c, TypeExpr& path, uint32_t depth, PathStyle style) {
  c.consume_punct('<');
  MARROW_ASSIGN_OR_RETURN(TypeExpr qself, parse_type_at(c, true, depth + 1));
  path.qself = Box<TypeExpr>(MARROW_MOVE(qself));
  if (c.consume_word("as")) {
    path.qself_as_trait = true;
    if (c.peek_group(lex::Delimiter::None)) {
      MARROW_RETURN_IF_ERROR(parse_path_fragment(c, path, depth));
    } else {
      c.consume_puncts("::");
      MARROW_RETURN_IF_ERROR(parse_segment(c, path, depth, PathStyle::Type));
    }
    MARROW_RETURN_IF_ERROR(parse_more_segments(c, path, depth, PathStyle::Type));
    if (!c.consume_punct('>')) return c.error(EXPECTED_GT);
  } else if (!c.consume_punct('>')) {
    return c.error(EXPECTED_AS_OR_GT);
  }
  if (!c.consume_puncts("::")) return c.error(EXPECTED_PATH_SEP);
  MARROW_RETURN_IF_ERROR(parse_segment(c, path, depth, style));
  return parse_more_segments(c, path, depth, style);
}

}  // namespace

Status parse_angle_args(TokenCursor& c, PathSegment& seg, uint32_t depth) {
  c.consume_punct('<');
  set(seg.args_kind, PathArgsKind::Angle);
  if (c.consume_punct('>')) return {};
  for (;;) {
    MARROW_ASSIGN_OR_RETURN(GenericArg arg, parse_generic_arg(c, depth + 1));
    seg.args.push_back(MARROW_MOVE(arg));
    if (c.consume_punct('>')) return {};
    if (!c.consume_punct(',')) return c.error(EXPECTED_COMMA_OR_GT);
    if (c.consume_punct('>')) return {};
  }
}

Result<TypeExpr> parse_path_at(TokenCursor& c, uint32_t depth, PathStyle style) {
  const uint32_t begin = c.pos();
  TypeExpr path;
  set(path.kind, TypeKind::Path);
  if (c.peek_punct('<')) {
    MARROW_RETURN_IF_ERROR(parse_qualified(c, path, depth, style));
  } else {
    path.leading_colon = c.consume_puncts("::");
    MARROW_RETURN_IF_ERROR(parse_segment(c, path, depth, style));
    MARROW_RETURN_IF_ERROR(parse_more_segments(c, path, depth, style));
  }
  path.tokens = range_from(c, begin);
  return path;
}

Result<TypeExpr> finish_path_type(TokenCursor& c, TypeExpr path, uint32_t begin, bool allow_plus,
                                  uint32_t depth) {
  MARROW_RETURN_IF_ERROR(parse_more_segments(c, path, depth, PathStyle::Type));
  if (!path.qself && c.peek_punct('!') &&
      (c.peek_group(lex::Delimiter::Parenthesis, 1) || c.peek_group(lex::Delimiter::Bracket, 1) ||
       c.peek_group(lex::Delimiter::Brace, 1))) {
    c.next_tree();
    c.next_tree();
    set(path.kind, TypeKind::Macro);
  } else if (allow_plus && c.peek_punct('+')) {
    // A bare trait object: `Trait + Send`.
    c.consume_punct('+');
    MARROW_RETURN_IF_ERROR(parse_bounds(c, true, depth));
    set(path.kind, TypeKind::TraitObject);
    path.qself.reset();
    path.qself_as_trait = false;
    path.leading_colon = false;
    path.segments.clear();
  }
  path.tokens = range_from(c, begin);
  return path;
}

}  // namespace marrow::parse
