// Where-clause predicates inferred for one generated implementation: each key
// type with its bounds, in first-seen order, repeats dropped by text form.
#include <cassert>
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
  std::string key_text = rust::text_form(key);
  auto entry = bounds_by_key_.find(key_text);
  if (entry == bounds_by_key_.end()) {
    keys_in_order_.push_back(detached(key));
    entry = bounds_by_key_.emplace(std::move(key_text), KeyBounds{}).first;
  }
  KeyBounds& bounds = entry->second;
  // A bound such as `std::error::Error + 'static` is one bound, compared
  // whole.
  if (!bounds.bound_texts.insert(rust::text_form(bound)).second) return;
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
  if (clause.predicates.empty() && keys_in_order_.empty()) return out;

  push_where_keyword(generics, out);
  append_user_predicates(generics, out);
  // The user's last token may have been joined to what followed the clause
  // (`T: Clone,{`); it must not join onto the predicates appended here.
  if (!keys_in_order_.empty() && out[out.size() - 1].kind == rust::TokenKind::Punct) {
    out.set_last_joint(false);
  }
  bool needs_comma = !clause.predicates.empty() && !clause.trailing_comma;
  for (const TokenStream& key : keys_in_order_) {
    if (needs_comma) out.push_punct(',', false, rust::CALL_SITE);
    out.append(key);
    out.push_punct(':', false, rust::CALL_SITE);
    auto entry = bounds_by_key_.find(rust::text_form(key));
    assert(entry != bounds_by_key_.end());  // every key has its entry
    out.append(entry->second.bounds);
    needs_comma = true;
  }
  return out;
}

}  // namespace marrow::generics
