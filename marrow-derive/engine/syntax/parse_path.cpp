// Path types and their generic arguments: `a::b<'a, T, 3, Item = U>`,
// `Fn(A) -> B`, `<Q as Trait<A>>::Name`, `<Q>::Name`, `::a::b`, `m!(...)`.
#include <utility>

#include "syntax/grammar.hpp"
#include "syntax/parser.hpp"

namespace marrow::syntax {

namespace path_parse {
namespace {

using grammar::range_from;

Status parse_segment_args(TokenCursor& c, PathSegment& seg, uint32_t depth);

// `(A, B) -> C` after a segment; `depth` is that of the type owning it.
Status parse_paren_args(TokenCursor& c, PathSegment& seg, uint32_t depth) {
  const uint32_t begin = c.pos();
  seg.args_kind = PathArgsKind::Paren;
  TokenCursor inner = TokenCursor::inside(c.stream(), c.next_tree());
  while (!inner.at_end()) {
    Result<TypeExpr> arg = grammar::parse_type_at(inner, true, depth + 1);
    if (!arg) return std::move(arg).error();
    if (inner.at_end()) break;
    if (!inner.consume_punct(',')) return inner.error("expected `,` or `)`");
  }
  if (c.consume_puncts("->")) {
    Result<TypeExpr> ret = grammar::parse_type_at(c, false, depth + 1);
    if (!ret) return std::move(ret).error();
  }
  seg.paren = range_from(c, begin);
  return {};
}

// After `Name =` in an argument list: a constant or a type.
Status parse_binding_value(TokenCursor& c, GenericArg& arg, uint32_t depth) {
  if (grammar::consume_const_value(c)) {
    arg.kind = GenericArgKind::AssocConst;
    return {};
  }
  Result<TypeExpr> ty = grammar::parse_type_at(c, true, depth);
  if (!ty) return std::move(ty).error();
  arg.kind = GenericArgKind::AssocType;
  arg.type = Box<TypeExpr>(ty.take());
  return {};
}

// An argument that starts with an identifier: `Name = T`, `Name<A> = T`,
// `Name: Bound`, or a type whose first segment is already read. The segment
// is parsed once and then classified, so nested arguments are read once.
Status parse_word_arg(TokenCursor& c, GenericArg& arg, uint32_t depth) {
  const uint32_t begin = c.pos();
  if (depth >= grammar::MAX_DEPTH) return c.error(grammar::NESTING_TOO_DEEP);
  PathSegment seg;
  seg.ident = c.next_tree();
  Status args = parse_segment_args(c, seg, depth);
  if (!args) return args;
  const bool bare = seg.args_kind != PathArgsKind::Paren;
  if (bare && c.peek_punct('=')) {
    c.consume_punct('=');
    arg.ident = begin;
    return parse_binding_value(c, arg, depth);
  }
  if (bare && grammar::peek_single_colon(c)) {
    c.consume_punct(':');
    arg.kind = GenericArgKind::Constraint;
    arg.ident = begin;
    Result<uint32_t> bounds = grammar::parse_bounds(c, true, depth);
    if (!bounds) return std::move(bounds).error();
    return {};
  }
  TypeExpr path;
  path.kind = TypeKind::Path;
  path.segments.push_back(std::move(seg));
  Result<TypeExpr> ty = grammar::finish_path_type(c, std::move(path), begin, true, depth);
  if (!ty) return std::move(ty).error();
  arg.kind = GenericArgKind::Type;
  arg.type = Box<TypeExpr>(ty.take());
  return {};
}

// An invisible group in argument position: a type when it holds one, else a
// constant (`$n:expr`).
Status parse_group_arg(TokenCursor& c, GenericArg& arg, uint32_t depth) {
  TokenCursor ahead = c.fork();
  Result<TypeExpr> ty = grammar::parse_type_at(ahead, true, depth);
  if (ty && !(ty->kind == TypeKind::Group && ty->elems.empty())) {
    c.advance_to(ahead);
    arg.kind = GenericArgKind::Type;
    arg.type = Box<TypeExpr>(ty.take());
    return {};
  }
  if (!ty && ty.error().message == grammar::NESTING_TOO_DEEP) return std::move(ty).error();
  c.next_tree();
  arg.kind = GenericArgKind::Const;
  return {};
}

// One generic argument at nesting `depth`.
Result<GenericArg> parse_generic_arg(TokenCursor& c, uint32_t depth) {
  const uint32_t begin = c.pos();
  GenericArg arg;
  Status st;
  if (c.at_end()) {
    return c.error("expected generic argument");
  } else if (c.peek_lifetime()) {
    arg.kind = GenericArgKind::Lifetime;
    Result<uint32_t> lt = grammar::parse_lifetime(c);
    if (!lt) return std::move(lt).error();
    arg.ident = *lt;
  } else if (grammar::consume_const_value(c)) {
    arg.kind = GenericArgKind::Const;
  } else if (c.peek_group(Delimiter::None)) {
    st = parse_group_arg(c, arg, depth);
  } else if (grammar::peek_path_segment(c)) {
    st = parse_word_arg(c, arg, depth);
  } else {
    Result<TypeExpr> ty = grammar::parse_type_at(c, true, depth);
    if (!ty) return std::move(ty).error();
    arg.kind = GenericArgKind::Type;
    arg.type = Box<TypeExpr>(ty.take());
  }
  if (!st) return std::move(st).error();
  arg.tokens = range_from(c, begin);
  return arg;
}

// `<...>` after a segment (the `<` is next); `depth` is that of the type
// owning the segment. Each `>` token closes one list, so `>>` closes two.
Status parse_angle_args(TokenCursor& c, PathSegment& seg, uint32_t depth) {
  c.consume_punct('<');
  seg.args_kind = PathArgsKind::Angle;
  if (c.consume_punct('>')) return {};
  for (;;) {
    Result<GenericArg> arg = parse_generic_arg(c, depth + 1);
    if (!arg) return std::move(arg).error();
    seg.args.push_back(arg.take());
    if (c.consume_punct('>')) return {};
    if (!c.consume_punct(',')) return c.error("expected `,` or `>`");
    if (c.consume_punct('>')) return {};
  }
}

// Arguments of a segment, if any: `<...>`, `::<...>` or `(...) -> R`.
Status parse_segment_args(TokenCursor& c, PathSegment& seg, uint32_t depth) {
  if (grammar::peek_path_sep(c) && c.peek_punct('<', 2)) {
    c.consume_puncts("::");
    return parse_angle_args(c, seg, depth);
  }
  if (c.peek_punct('<')) return parse_angle_args(c, seg, depth);
  if (c.peek_group(Delimiter::Parenthesis)) return parse_paren_args(c, seg, depth);
  return {};
}

Status parse_segment(TokenCursor& c, TypeExpr& path, uint32_t depth) {
  if (!grammar::peek_path_segment(c)) return c.error("expected identifier");
  PathSegment seg;
  seg.ident = c.next_tree();
  Status args = parse_segment_args(c, seg, depth);
  if (!args) return args;
  path.segments.push_back(std::move(seg));
  return {};
}

// Further `::name` segments.
Status parse_more_segments(TokenCursor& c, TypeExpr& path, uint32_t depth) {
  while (grammar::peek_path_sep(c) && grammar::peek_path_segment(c, 2)) {
    c.consume_puncts("::");
    Status seg = parse_segment(c, path, depth);
    if (!seg) return seg;
  }
  return {};
}

// `<Q as Trait<A>>::Name...` or `<Q>::Name...`, from the `<`.
Status parse_qualified(TokenCursor& c, TypeExpr& path, uint32_t depth) {
  c.consume_punct('<');
  Result<TypeExpr> qself = grammar::parse_type_at(c, true, depth + 1);
  if (!qself) return std::move(qself).error();
  path.qself = Box<TypeExpr>(qself.take());
  if (c.consume_word("as")) {
    path.qself_as_trait = true;
    c.consume_puncts("::");
    Status trait = parse_segment(c, path, depth);
    if (!trait) return trait;
    Status rest = parse_more_segments(c, path, depth);
    if (!rest) return rest;
    if (!c.consume_punct('>')) return c.error("expected `>`");
  } else if (!c.consume_punct('>')) {
    return c.error("expected `as` or `>`");
  }
  if (!c.consume_puncts("::")) return c.error("expected `::`");
  Status name = parse_segment(c, path, depth);
  if (!name) return name;
  return parse_more_segments(c, path, depth);
}

}  // namespace
}  // namespace path_parse

namespace grammar {

Result<TypeExpr> parse_path_at(TokenCursor& c, uint32_t depth) {
  const uint32_t begin = c.pos();
  TypeExpr path;
  path.kind = TypeKind::Path;
  Status st;
  if (c.peek_punct('<')) {
    st = path_parse::parse_qualified(c, path, depth);
  } else {
    path.leading_colon = c.consume_puncts("::");
    st = path_parse::parse_segment(c, path, depth);
    if (st) st = path_parse::parse_more_segments(c, path, depth);
  }
  if (!st) return std::move(st).error();
  path.tokens = range_from(c, begin);
  return path;
}

Result<TypeExpr> finish_path_type(TokenCursor& c, TypeExpr path, uint32_t begin, bool allow_plus,
                                  uint32_t depth) {
  Status more = path_parse::parse_more_segments(c, path, depth);
  if (!more) return std::move(more).error();
  if (!path.qself && c.peek_punct('!') &&
      (c.peek_group(Delimiter::Parenthesis, 1) || c.peek_group(Delimiter::Bracket, 1) ||
       c.peek_group(Delimiter::Brace, 1))) {
    c.next_tree();
    c.next_tree();
    path.kind = TypeKind::Macro;
  } else if (allow_plus && c.peek_punct('+')) {
    // A bare trait object: `Trait + Send`.
    c.consume_punct('+');
    Result<uint32_t> bounds = parse_bounds(c, true, depth);
    if (!bounds) return std::move(bounds).error();
    path.kind = TypeKind::TraitObject;
    path.qself.reset();
    path.qself_as_trait = false;
    path.leading_colon = false;
    path.segments.clear();
  }
  path.tokens = range_from(c, begin);
  return path;
}

}  // namespace grammar

}  // namespace marrow::syntax
