// Where-clause predicates inferred for one generated implementation: each key
// type with its bounds, in first-seen order, repeats dropped by text form.

#include "base/text.hpp"
#include "model/generics.hpp"

namespace marrow::model {
namespace {

using lex::TokenStream;

TokenStream type_tokens(const parse::TypeExpr& ty) {
  TokenStream out;
  out.append(*ty.tokens.stream, ty.tokens.begin, ty.tokens.end);
  return out;
}

// A copy of a key or bound whose last punctuation (the `>` of `Box<T>,`)
// is no longer joined to what followed it where the user wrote it.
TokenStream detached(const TokenStream& tokens) {
  TokenStream out = tokens;
  if (!out.empty() && same(out[out.size() - 1].kind, lex::TokenKind::Punct))
    out.set_last_joint(false);
  return out;
}

// The user's `where` keyword, or a new one.
void push_where_keyword(const parse::GenericParams& generics, TokenStream& out) {
  const parse::WhereClause& clause = generics.where_clause;
  if (clause.where_kw != lex::NO_TOKEN) {
    out.append(*generics.stream, clause.where_kw, clause.where_kw + 1);
  } else {
    out.push_ident("where", CALL_SITE);
  }
}

// The user's predicates with their own commas, a trailing one included.
void append_user_predicates(const parse::GenericParams& generics, TokenStream& out) {
  const parse::WhereClause& clause = generics.where_clause;
  if (clause.where_kw == lex::NO_TOKEN) return;
  out.append(*generics.stream, clause.where_kw + 1, clause.tokens.end);
}

}  // namespace

void InferredBounds::insert(const lex::TokenStream& key, const lex::TokenStream& bound) {
  TextSet::Inserted entry = key_texts_.insert(lex::text_form(key));
  if (entry.added) keys_.push_back(KeyBounds{detached(key), {}, {}});
  KeyBounds& bounds = keys_[entry.slot];
  // A bound such as `std::error::Error + 'static` is one bound, compared
  // whole.
  Text bound_text = lex::text_form(bound);
  for (const Text& seen : bounds.bound_texts) {
    if (seen == bound_text) return;
  }
  bounds.bound_texts.push_back(MARROW_MOVE(bound_text));
  if (!bounds.bounds.empty()) bounds.bounds.push_punct('+', false, CALL_SITE);
  bounds.bounds.append(detached(bound));
}

void InferredBounds::insert(const parse::TypeExpr& key, const lex::TokenStream& bound) {
  insert(type_tokens(key), bound);
}

void InferredBounds::insert(const lex::TokenStream& key, attr::Trait bound) {
  insert(key, attr::trait_tokens(bound));
}

void InferredBounds::insert(const parse::TypeExpr& key, attr::Trait bound) {
  insert(type_tokens(key), attr::trait_tokens(bound));
}

lex::TokenStream InferredBounds::augment_where_clause(const parse::GenericParams& generics) const {
  const parse::WhereClause& clause = generics.where_clause;
  TokenStream out;
  if (clause.predicates.empty() && keys_.empty()) return out;

  push_where_keyword(generics, out);
  append_user_predicates(generics, out);
  // The user's last token may have been joined to what followed the clause
  // (`T: Clone,{`); it must not join onto the predicates appended here.
  if (!keys_.empty() && same(out[out.size() - 1].kind, lex::TokenKind::Punct)) {
    out.set_last_joint(false);
  }
  bool needs_comma = !clause.predicates.empty() && !clause.trailing_comma;
  for (const KeyBounds& entry : keys_) {
    if (needs_comma) out.push_punct(',', false, CALL_SITE);
    out.append(entry.key);
    out.push_punct(':', false, CALL_SITE);
    out.append(entry.bounds);
    needs_comma = true;
  }
  return out;
}

}  // namespace marrow::model
