// Where-clause predicates inferred for one generated implementation: each key
// type with its bounds, in first-seen order, repeats dropped by text form.
#include <string>
#include <utility>

#include "generics.hpp"

namespace marrow::generics {
namespace {

using rust::TokenStream;

TokenStream type_tokens(const rust::TypeExpr& ty) {
  TokenStream out;
  out.append(*ty.tokens.stream, ty.tokens.begin, ty.tokens.end);
  return out;
}

// A copy of a key or bound whose last punctuation (the `>` of `Box<T>,`)
// is no longer joined to what followed it where the user wrote it.
TokenStream detached(const TokenStream& tokens) {
  TokenStream out = tokens;
  if (!out.empty() && out[out.size() - 1].kind == rust::TokenKind::Punct) out.set_last_joint(false);
  return out;
}

// The user's `where` keyword, or a new one.
void push_where_keyword(const rust::GenericParams& generics, TokenStream& out) {
  const rust::WhereClause& clause = generics.where_clause;
  if (clause.where_kw != rust::NO_TOKEN) {
    out.append(*generics.stream, clause.where_kw, clause.where_kw + 1);
  } else {
    out.push_ident("where", rust::CALL_SITE);
  }
}

// The user's predicates with their own commas, a trailing one included.
void append_user_predicates(const rust::GenericParams& generics, TokenStream& out) {
  const rust::WhereClause& clause = generics.where_clause;
  if (clause.where_kw == rust::NO_TOKEN) return;
  out.append(*generics.stream, clause.where_kw + 1, clause.tokens.end);
}

}  // namespace

void InferredBounds::insert(const rust::TokenStream& key, const rust::TokenStream& bound) {
  TextSet::Inserted entry = key_texts_.insert(rust::text_form(key));
  if (entry.added) keys_.push_back(KeyBounds{detached(key), {}, {}});
  KeyBounds& bounds = keys_[entry.slot];
  // A bound such as `std::error::Error + 'static` is one bound, compared
  // whole.
  std::string bound_text = rust::text_form(bound);
  for (const std::string& seen : bounds.bound_texts) {
    if (seen == bound_text) return;
  }
  bounds.bound_texts.push_back(std::move(bound_text));
  if (!bounds.bounds.empty()) bounds.bounds.push_punct('+', false, rust::CALL_SITE);
  bounds.bounds.append(detached(bound));
}

void InferredBounds::insert(const rust::TypeExpr& key, const rust::TokenStream& bound) {
  insert(type_tokens(key), bound);
}

void InferredBounds::insert(const rust::TokenStream& key, attr::Trait bound) {
  insert(key, attr::trait_tokens(bound));
}

void InferredBounds::insert(const rust::TypeExpr& key, attr::Trait bound) {
  insert(type_tokens(key), attr::trait_tokens(bound));
}

rust::TokenStream InferredBounds::augment_where_clause(const rust::GenericParams& generics) const {
  const rust::WhereClause& clause = generics.where_clause;
  TokenStream out;
  if (clause.predicates.empty() && keys_.empty()) return out;

  push_where_keyword(generics, out);
  append_user_predicates(generics, out);
  // The user's last token may have been joined to what followed the clause
  // (`T: Clone,{`); it must not join onto the predicates appended here.
  if (!keys_.empty() && out[out.size() - 1].kind == rust::TokenKind::Punct) {
    out.set_last_joint(false);
  }
  bool needs_comma = !clause.predicates.empty() && !clause.trailing_comma;
  for (const KeyBounds& entry : keys_) {
    if (needs_comma) out.push_punct(',', false, rust::CALL_SITE);
    out.append(entry.key);
    out.push_punct(':', false, rust::CALL_SITE);
    out.append(entry.bounds);
    needs_comma = true;
  }
  return out;
}

}  // namespace marrow::generics
