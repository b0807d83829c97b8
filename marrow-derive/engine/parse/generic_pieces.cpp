// The generic pieces of an impl header, copied from the user's parameter
// list: `<'a, T: Bound, const N: usize>`, `<'a, T, N>` and the where-clause.
#include "parse/parser.hpp"

namespace marrow::parse {

namespace {

void append_range(lex::TokenStream& out, const lex::TokenRange& r) {
  out.append(*r.stream, r.begin, r.end);
}

// A parameter as an impl header declares it: no attributes, no default.
void append_declared(lex::TokenStream& out, const GenericParam& p) {
  const lex::TokenStream& s = *p.name.stream;
  if (same(p.kind, GenericParamKind::Const)) {
    // `const N: usize`: the keyword follows the attributes. The name may be
    // a fragment inside invisible groups, of which only the name is kept.
    out.append(s, p.attrs.end, p.attrs.end + 1);
  }
  append_range(out, p.name);
  if (p.colon != lex::NO_TOKEN) {
    out.append(s, p.colon, p.colon + 1);
    append_range(out, p.bounds);
  }
}

void append_name(lex::TokenStream& out, const GenericParam& p) { append_range(out, p.name); }

// `<` the parameters, lifetimes first, separated by commas `>`; nothing for
// an empty list. Each is emitted by `emit(out, param)`.
template <class Emit>
void append_list(const GenericParams& g, lex::TokenStream& out, Emit emit) {
  if (g.params.empty()) return;
  out.push_punct('<', false, CALL_SITE);
  bool first = true;
  auto one = [&](const GenericParam& p) {
    if (!first) out.push_punct(',', false, CALL_SITE);
    first = false;
    emit(out, p);
  };
  for (const GenericParam& p : g.params) {
    if (same(p.kind, GenericParamKind::Lifetime)) one(p);
  }
  for (const GenericParam& p : g.params) {
    if (!same(p.kind, GenericParamKind::Lifetime)) one(p);
  }
  out.push_punct('>', false, CALL_SITE);
}

}  // namespace

bool GenericParams::has_type_params() const {
  for (const GenericParam& p : params) {
    if (same(p.kind, GenericParamKind::Type)) return true;
  }
  return false;
}

void impl_generics(const GenericParams& g, lex::TokenStream& out) {
  append_list(g, out, append_declared);
}

void type_generics(const GenericParams& g, lex::TokenStream& out) {
  append_list(g, out, append_name);
}

void where_clause_tokens(const GenericParams& g, lex::TokenStream& out) {
  const WhereClause& w = g.where_clause;
  if (w.predicates.empty()) return;
  out.append(*g.stream, w.tokens.begin, w.tokens.end);
}

}  // namespace marrow::parse
