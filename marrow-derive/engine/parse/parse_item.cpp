// A struct, enum or union definition: attributes, visibility, keyword, name,
// generics, where-clause and body.

#include "parse/diagnostics.hpp"
#include "parse/grammar.hpp"
#include "parse/parser.hpp"

namespace marrow::parse {

namespace {

// `pub(crate)`, `pub(self)`, `pub(super)` and `pub(in path)` restrict; in
// `pub (A, B)` the group is a tuple type, not part of the visibility.
bool is_restriction(const TokenCursor& c) {
  if (!c.peek_group(lex::Delimiter::Parenthesis)) return false;
  // A separate cursor looks inside, so the caller's stays before the group whatever the answer.
  TokenCursor inner = TokenCursor::inside(c.stream(), c.pos());
  // `in` is a keyword that cannot begin a type, so it decides alone.
  if (inner.peek_word("in")) return true;
  // In `pub (crate::A, B)` the group also starts with `crate`, but more tokens follow, so it is
  // read as a tuple type.
  const bool single = inner.peek_index(1) == lex::NO_TOKEN;
  return single &&
         (inner.peek_word("crate") || inner.peek_word("self") || inner.peek_word("super"));
}

// A visibility without invisible groups; false when none is next.
bool consume_plain_visibility(TokenCursor& c) {
  if (c.consume_word("pub")) {
    if (is_restriction(c)) c.next_tree();
    return true;
  }
  // The old `crate` visibility, unless `crate::path` follows.
  if (c.peek_word("crate") && !peek_path_sep(c, 1)) {
    c.next_tree();
    return true;
  }
  return false;
}

// A visibility, possibly empty. A declarative macro passes `$vis:vis` as an
// invisible group holding the visibility or nothing.
lex::TokenRange parse_visibility(TokenCursor& c) {
  const uint32_t begin = c.pos();
  if (c.peek_group(lex::Delimiter::None)) {
    TokenCursor inner = TokenCursor::inside(c.stream(), c.pos());
    consume_plain_visibility(inner);
    // The group is stepped over only if the visibility used up all of it, which an empty group
    // satisfies at once. Otherwise it may be a field's type passed as `$t:ty`: the cursor stays
    // before it and the returned range is empty.
    if (inner.at_end()) c.next_tree();
  } else {
    consume_plain_visibility(c);
  }
  return range_from(c, begin);
}

// Gives the index of the identifier token, not its text.
Result<uint32_t> parse_name(TokenCursor& c) {
  if (!peek_name(c)) return c.error(EXPECTED_IDENT);
  return c.next_through_invisible();
}

// Attributes and visibility of a field.
Status parse_field_head(TokenCursor& c, FieldNode& f) {
  MARROW_ASSIGN_OR_RETURN(f.attrs, parse_outer_attributes(c));
  f.vis = parse_visibility(c);
  return {};
}

Status parse_field_type(TokenCursor& c, FieldNode& f) {
  MARROW_ASSIGN_OR_RETURN(f.ty, parse_type(c));
  return {};
}

Result<FieldNode> parse_named_field(TokenCursor& c) {
  const uint32_t begin = c.pos();
  FieldNode f;
  MARROW_RETURN_IF_ERROR(parse_field_head(c, f));
  MARROW_ASSIGN_OR_RETURN(f.name, parse_name(c));
  MARROW_ASSIGN_OR_RETURN(f.colon, c.parse_punct(':'));
  MARROW_RETURN_IF_ERROR(parse_field_type(c, f));
  // The comma is left to parse_fields, so it is not part of the field's tokens.
  f.tokens = range_from(c, begin);
  return f;
}

// With no name to read, `name` and `colon` keep NO_TOKEN.
Result<FieldNode> parse_positional_field(TokenCursor& c) {
  const uint32_t begin = c.pos();
  FieldNode f;
  MARROW_RETURN_IF_ERROR(parse_field_head(c, f));
  MARROW_RETURN_IF_ERROR(parse_field_type(c, f));
  f.tokens = range_from(c, begin);
  return f;
}

// `{ a: A, b: B, }` or `(A, B,)`: the group is next.
Status parse_fields(TokenCursor& c, Fields& out) {
  set(out.shape,
      c.peek_group(lex::Delimiter::Brace) ? FieldsShape::Named : FieldsShape::Positional);
  // The shape must be chosen before this call, which moves past the group. An empty group still
  // counts as Named or Positional, so `struct S {}` differs from `struct S;`, which stays Unit.
  out.group = c.next_tree();
  TokenCursor inner = TokenCursor::inside(c.stream(), out.group);
  while (!inner.at_end()) {
    MARROW_ASSIGN_OR_RETURN(FieldNode f, same(out.shape, FieldsShape::Named)
                                             ? parse_named_field(inner)
                                             : parse_positional_field(inner));
    out.fields.push_back(MARROW_MOVE(f));
    // The last field may end without a comma. In `(A, B,)` the comma after `B` is consumed and the
    // loop condition ends the list.
    if (inner.at_end()) break;
    MARROW_RETURN_IF_ERROR(inner.parse_punct(','));
  }
  return {};
}

Result<VariantNode> parse_variant(TokenCursor& c) {
  const uint32_t begin = c.pos();
  VariantNode v;
  MARROW_ASSIGN_OR_RETURN(v.attrs, parse_outer_attributes(c));
  parse_visibility(c);  // rejected by the compiler later, not our concern
  MARROW_ASSIGN_OR_RETURN(v.name, parse_name(c));
  // A variant with neither group keeps the default Unit shape.
  if (c.peek_group(lex::Delimiter::Brace) || c.peek_group(lex::Delimiter::Parenthesis)) {
    MARROW_RETURN_IF_ERROR(parse_fields(c, v.fields));
  }
  // An empty range after the name and fields stands for no discriminant until an expression
  // replaces it.
  v.discriminant = lex::TokenRange{&c.stream(), c.pos(), c.pos()};
  if (c.peek_punct('=')) {
    v.eq = c.next_tree();
    const uint32_t expr = c.pos();
    skip_expression(c);
    // An unmoved cursor is the only sign that nothing was written after `=`. The skip has to stop
    // before the separating comma, since parse_variants expects that comma or the end of the body.
    if (c.pos() == expr) return c.error(EXPECTED_EXPRESSION);
    v.discriminant = range_from(c, expr);
  }
  v.tokens = range_from(c, begin);
  return v;
}

Status parse_variants(TokenCursor& c, TypeDefinition& d) {
  // Unlike parse_fields, this checks the delimiter itself, so an enum without braces fails here.
  // An empty `{}` gives no variants.
  MARROW_ASSIGN_OR_RETURN(d.body, c.parse_group(lex::Delimiter::Brace, "`{`"));
  TokenCursor inner = TokenCursor::inside(c.stream(), d.body);
  while (!inner.at_end()) {
    MARROW_ASSIGN_OR_RETURN(VariantNode v, parse_variant(inner));
    d.variants.push_back(MARROW_MOVE(v));
    if (inner.at_end()) break;
    MARROW_RETURN_IF_ERROR(inner.parse_punct(','));
  }
  return {};
}

Status parse_optional_where(TokenCursor& c, TypeDefinition& d) {
  // Without a clause, `where_kw` stays NO_TOKEN, which parse_struct_body uses to choose its error.
  if (!c.peek_word("where")) return {};
  return parse_where_clause(c, d.generics.where_clause);
}

// `{...}`, `(...) where ...;`, `where ... {...}`, `where ...;` or `;`.
Status parse_struct_body(TokenCursor& c, TypeDefinition& d) {
  // A tuple struct has its where-clause after the fields, the other forms before the body, so the
  // parenthesis must be tested first.
  if (c.peek_group(lex::Delimiter::Parenthesis)) {
    MARROW_RETURN_IF_ERROR(parse_fields(c, d.fields));
    MARROW_RETURN_IF_ERROR(parse_optional_where(c, d));
    MARROW_ASSIGN_OR_RETURN(d.semi, c.parse_punct(';'));
    return {};
  }
  MARROW_RETURN_IF_ERROR(parse_optional_where(c, d));
  if (c.peek_group(lex::Delimiter::Brace)) return parse_fields(c, d.fields);
  if (c.peek_punct(';')) {
    d.semi = c.next_tree();
    return {};
  }
  // `struct S` with nothing after it lacks a body altogether; once a where-clause has been read,
  // only `{` or `;` can follow.
  if (d.generics.where_clause.where_kw == lex::NO_TOKEN) return c.error(EXPECTED_BODY);
  return c.error(EXPECTED_BRACE_OR_SEMI);
}

Status parse_union_body(TokenCursor& c, TypeDefinition& d) {
  MARROW_RETURN_IF_ERROR(parse_optional_where(c, d));
  // Checked here because parse_fields takes whatever group is next and treats one without braces
  // as positional.
  if (!c.peek_group(lex::Delimiter::Brace)) return c.error(EXPECTED_BRACE);
  return parse_fields(c, d.fields);
}

// `union` is a keyword only in context, so it counts only when an identifier follows.
Status parse_keyword(TokenCursor& c, TypeDefinition& d) {
  if (c.peek_word("struct")) {
    set(d.kind, BodyKind::Struct);
  } else if (c.peek_word("enum")) {
    set(d.kind, BodyKind::Enum);
  } else if (c.peek_word("union") && c.peek_ident(1)) {
    set(d.kind, BodyKind::Union);
  } else {
    return c.error(EXPECTED_ITEM_KEYWORD);
  }
  d.keyword = c.next_tree();
  return {};
}

Status parse_definition(TokenCursor& c, TypeDefinition& d) {
  MARROW_ASSIGN_OR_RETURN(d.attrs, parse_outer_attributes(c));
  d.vis = parse_visibility(c);
  MARROW_RETURN_IF_ERROR(parse_keyword(c, d));
  MARROW_ASSIGN_OR_RETURN(d.name, parse_name(c));
  // Without `<` the parameter list stays empty and `lt` stays NO_TOKEN; a where-clause may still
  // follow.
  if (c.peek_punct('<')) {
    MARROW_RETURN_IF_ERROR(parse_generic_params(c, d.generics));
  }
  // Each branch reads the where-clause itself, because its place depends on the kind of body.
  switch (d.kind) {
    case BodyKind::Struct:
      return parse_struct_body(c, d);
    case BodyKind::Enum: {
      MARROW_RETURN_IF_ERROR(parse_optional_where(c, d));
      return parse_variants(c, d);
    }
    case BodyKind::Union:
      return parse_union_body(c, d);
  }
  return {};
}

}  // namespace

// The result points into `s` through its stream pointers and token ranges, so `s` must outlive it.
Result<TypeDefinition> parse_type_definition(const lex::TokenStream& s) {
  TokenCursor c(s, 0, s.size());
  TypeDefinition d;
  d.stream = &s;
  d.generics.stream = &s;
  // Gives the clause a valid empty range in this stream, which remains if no `where` is found.
  d.generics.where_clause.tokens = lex::TokenRange{&s, 0, 0};
  MARROW_RETURN_IF_ERROR(parse_definition(c, d));
  d.tokens = lex::TokenRange{&s, 0, c.pos()};
  // parse_definition stops after one item, so a second item or a stray token is caught only here.
  MARROW_RETURN_IF_ERROR(c.expect_end());
  return d;
}

}  // namespace marrow::parse
