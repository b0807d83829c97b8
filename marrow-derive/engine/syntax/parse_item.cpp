// A struct, enum or union definition: attributes, visibility, keyword, name,
// generics, where-clause and body.
#include <utility>

#include "syntax/grammar.hpp"
#include "syntax/parser.hpp"

namespace marrow::syntax {

namespace item_parse {
namespace {

using grammar::range_from;

// `pub(crate)`, `pub(self)`, `pub(super)` and `pub(in path)` restrict; in
// `pub (A, B)` the group is a tuple type, not part of the visibility.
bool is_restriction(const TokenCursor& c) {
  if (!c.peek_group(Delimiter::Parenthesis)) return false;
  // A separate cursor reads the group's contents, so the caller's cursor stays in front of the
  // group.
  TokenCursor inner = TokenCursor::inside(c.stream(), c.pos());
  if (inner.peek_word("in")) return true;
  // The word must be alone in the group: `pub (crate::A, B)` also begins with `crate` but is a
  // tuple type.
  const bool single = inner.peek_index(1) == NO_TOKEN;
  return single && (inner.peek_word("crate") || inner.peek_word("self") || inner.peek_word("super"));
}

// A visibility without invisible groups; false when none is next.
bool consume_plain_visibility(TokenCursor& c) {
  if (c.consume_word("pub")) {
    if (is_restriction(c)) c.next_tree();
    return true;
  }
  // The old `crate` visibility, unless `crate::path` follows.
  if (c.peek_word("crate") && !grammar::peek_path_sep(c, 1)) {
    c.next_tree();
    return true;
  }
  return false;
}

// A visibility, possibly empty. A declarative macro passes `$vis:vis` as an
// invisible group holding the visibility or nothing.
TokenRange parse_visibility(TokenCursor& c) {
  const uint32_t begin = c.pos();
  if (c.peek_group(Delimiter::None)) {
    // The group may hold something else, such as a field's type, so it is examined with its own
    // cursor first.
    TokenCursor inner = TokenCursor::inside(c.stream(), c.pos());
    consume_plain_visibility(inner);
    // The group is stepped over only if the visibility used up its contents, or if it was empty. A
    // group holding `u32` is not at its end, so it stays unread for the type parser and the
    // visibility is an empty range.
    if (inner.at_end()) c.next_tree();
  } else {
    consume_plain_visibility(c);
  }
  return range_from(c, begin);
}

Result<uint32_t> parse_name(TokenCursor& c) {
  if (!grammar::peek_name(c)) return c.error("expected identifier");
  return c.next_through_invisible();
}

// Attributes and visibility of a field.
Status parse_field_head(TokenCursor& c, FieldNode& f) {
  // The order is fixed by the syntax: attributes come before the visibility, and both are
  // optional.
  Result<Vec<AttributeNode>> attrs = parse_outer_attributes(c);
  if (!attrs) return std::move(attrs).error();
  f.attrs = attrs.take();
  f.vis = parse_visibility(c);
  return {};
}

Status parse_field_type(TokenCursor& c, FieldNode& f) {
  Result<TypeExpr> ty = parse_type(c);
  if (!ty) return std::move(ty).error();
  f.ty = ty.take();
  return {};
}

Result<FieldNode> parse_named_field(TokenCursor& c) {
  const uint32_t begin = c.pos();
  FieldNode f;
  Status head = parse_field_head(c, f);
  if (!head) return std::move(head).error();
  Result<uint32_t> name = parse_name(c);
  if (!name) return std::move(name).error();
  f.name = *name;
  Result<uint32_t> colon = c.parse_punct(':');
  if (!colon) return std::move(colon).error();
  f.colon = *colon;
  Status ty = parse_field_type(c, f);
  if (!ty) return std::move(ty).error();
  // The field's range starts at its attributes and stops before the separating comma, which
  // parse_fields reads.
  f.tokens = range_from(c, begin);
  return f;
}

Result<FieldNode> parse_positional_field(TokenCursor& c) {
  const uint32_t begin = c.pos();
  // `name` and `colon` are not set for a positional field; its place in the list identifies it.
  FieldNode f;
  Status head = parse_field_head(c, f);
  if (!head) return std::move(head).error();
  Status ty = parse_field_type(c, f);
  if (!ty) return std::move(ty).error();
  f.tokens = range_from(c, begin);
  return f;
}

// `{ a: A, b: B, }` or `(A, B,)`: the group is next.
Status parse_fields(TokenCursor& c, Fields& out) {
  // Anything but a brace group counts as positional, so callers must first make sure that a brace
  // or parenthesis group is next.
  out.shape = c.peek_group(Delimiter::Brace) ? FieldsShape::Named : FieldsShape::Positional;
  out.group = c.next_tree();
  TokenCursor inner = TokenCursor::inside(c.stream(), out.group);
  while (!inner.at_end()) {
    Result<FieldNode> f = out.shape == FieldsShape::Named ? parse_named_field(inner)
                                                          : parse_positional_field(inner);
    if (!f) return std::move(f).error();
    out.fields.push_back(f.take());
    // A last field needs no comma. If one is there, it is read below and the loop condition ends
    // the list, so `(A, B,)` gives two fields.
    if (inner.at_end()) break;
    Result<uint32_t> comma = inner.parse_punct(',');
    if (!comma) return std::move(comma).error();
  }
  return {};
}

Result<VariantNode> parse_variant(TokenCursor& c) {
  const uint32_t begin = c.pos();
  VariantNode v;
  Result<Vec<AttributeNode>> attrs = parse_outer_attributes(c);
  if (!attrs) return std::move(attrs).error();
  v.attrs = attrs.take();
  parse_visibility(c);  // rejected by the compiler later, not our concern
  Result<uint32_t> name = parse_name(c);
  if (!name) return std::move(name).error();
  v.name = *name;
  if (c.peek_group(Delimiter::Brace) || c.peek_group(Delimiter::Parenthesis)) {
    Status fields = parse_fields(c, v.fields);
    if (!fields) return std::move(fields).error();
  }
  // Without a `=` the discriminant is this empty range just after the name or the fields.
  v.discriminant = TokenRange{&c.stream(), c.pos(), c.pos()};
  if (c.peek_punct('=')) {
    v.eq = c.next_tree();
    const uint32_t expr = c.pos();
    grammar::skip_expression(c);
    // skip_expression returns no status, so an unmoved cursor is the sign that nothing follows the
    // `=`, as in `A = ,`.
    if (c.pos() == expr) return c.error("expected expression");
    v.discriminant = range_from(c, expr);
  }
  v.tokens = range_from(c, begin);
  return v;
}

Status parse_variants(TokenCursor& c, TypeDefinition& d) {
  Result<uint32_t> body = c.parse_group(Delimiter::Brace, "`{`");
  if (!body) return std::move(body).error();
  d.body = *body;
  TokenCursor inner = TokenCursor::inside(c.stream(), d.body);
  while (!inner.at_end()) {
    Result<VariantNode> v = parse_variant(inner);
    if (!v) return std::move(v).error();
    d.variants.push_back(v.take());
    if (inner.at_end()) break;
    Result<uint32_t> comma = inner.parse_punct(',');
    if (!comma) return std::move(comma).error();
  }
  return {};
}

Status parse_optional_where(TokenCursor& c, TypeDefinition& d) {
  // An absent clause is no error: it keeps its unset `where_kw`, which parse_struct_body tests
  // later.
  if (!c.peek_word("where")) return {};
  return grammar::parse_where_clause(c, d.generics.where_clause);
}

// `{...}`, `(...) where ...;`, `where ... {...}`, `where ...;` or `;`.
Status parse_struct_body(TokenCursor& c, TypeDefinition& d) {
  // A tuple struct has its where-clause after the fields and must end in `;`; the other forms have
  // the clause before the body, so the parentheses are tested first.
  if (c.peek_group(Delimiter::Parenthesis)) {
    Status fields = parse_fields(c, d.fields);
    if (!fields) return fields;
    Status where = parse_optional_where(c, d);
    if (!where) return where;
    Result<uint32_t> semi = c.parse_punct(';');
    if (!semi) return std::move(semi).error();
    d.semi = *semi;
    return {};
  }
  Status where = parse_optional_where(c, d);
  if (!where) return where;
  if (c.peek_group(Delimiter::Brace)) return parse_fields(c, d.fields);
  if (c.peek_punct(';')) {
    d.semi = c.next_tree();
    return {};
  }
  // Once a where-clause has been read, a tuple body can no longer follow, so `(` is named only
  // when there was none.
  if (d.generics.where_clause.where_kw == NO_TOKEN) return c.error("expected `{`, `(` or `;`");
  return c.error("expected `{` or `;`");
}

Status parse_union_body(TokenCursor& c, TypeDefinition& d) {
  Status where = parse_optional_where(c, d);
  if (!where) return where;
  // parse_fields takes the next tree unchecked and would treat a non-brace as positional, so the
  // brace is required here.
  if (!c.peek_group(Delimiter::Brace)) return c.error("expected `{`");
  return parse_fields(c, d.fields);
}

// `union` is an ordinary identifier elsewhere in Rust, so it counts as the keyword only when
// another identifier follows.
Status parse_keyword(TokenCursor& c, TypeDefinition& d) {
  if (c.peek_word("struct")) {
    d.kind = BodyKind::Struct;
  } else if (c.peek_word("enum")) {
    d.kind = BodyKind::Enum;
  } else if (c.peek_word("union") && c.peek_ident(1)) {
    d.kind = BodyKind::Union;
  } else {
    return c.error("expected `struct`, `enum` or `union`");
  }
  d.keyword = c.next_tree();
  return {};
}

Status parse_definition(TokenCursor& c, TypeDefinition& d) {
  Result<Vec<AttributeNode>> attrs = parse_outer_attributes(c);
  if (!attrs) return std::move(attrs).error();
  d.attrs = attrs.take();
  d.vis = parse_visibility(c);
  Status kw = parse_keyword(c, d);
  if (!kw) return kw;
  Result<uint32_t> name = parse_name(c);
  if (!name) return std::move(name).error();
  d.name = *name;
  // Generics are read before the body because a where-clause is stored in the same `d.generics`.
  if (c.peek_punct('<')) {
    Status g = grammar::parse_generic_params(c, d.generics);
    if (!g) return g;
  }
  switch (d.kind) {
    case BodyKind::Struct: return parse_struct_body(c, d);
    case BodyKind::Enum: {
      Status where = parse_optional_where(c, d);
      if (!where) return where;
      return parse_variants(c, d);
    }
    case BodyKind::Union: return parse_union_body(c, d);
  }
  return {};
}

}  // namespace
}  // namespace item_parse

// The definition and its ranges point into `s` rather than copying tokens, so the stream must
// outlive the result.
Result<TypeDefinition> parse_type_definition(const TokenStream& s) {
  TokenCursor c(s, 0, s.size());
  TypeDefinition d;
  d.stream = &s;
  d.generics.stream = &s;
  // Gives the clause a valid empty range, which stays in place when no `where` is found.
  d.generics.where_clause.tokens = TokenRange{&s, 0, 0};
  Status st = item_parse::parse_definition(c, d);
  if (!st) return std::move(st).error();
  d.tokens = TokenRange{&s, 0, c.pos()};
  // The item must use up the whole stream; tokens left after it make the parse fail.
  Status end = c.expect_end();
  if (!end) return std::move(end).error();
  return d;
}

}  // namespace marrow::syntax
