#include "derives.hpp"

#include <utility>

namespace marrow::tools {
namespace {

using lex::Delimiter;
using lex::TokenKind;
using lex::TokenStream;
using source::SourceMap;

// A derive found in the file: the item's tokens (derive attributes removed)
// and the span to use as the call site.
struct Item {
  uint32_t begin = 0, end = 0;
  std::vector<std::pair<uint32_t, uint32_t>> skipped;  // derive attributes
  uint32_t call_begin = 0, call_end = 0;               // byte range of `Error`
};

bool is_punct(const TokenStream& s, uint32_t i, char c) { return i < s.size() && s.is_punct(i, c); }

// Whether the attribute group at `open` (`[...]`) is `derive(..., Error, ...)`
// naming `Error` or `marrow::Error`; sets `at` to the `Error` token.
bool derives_error(const TokenStream& s, uint32_t open, uint32_t& at) {
  uint32_t i = open + 1;
  if (!s.is_ident(i, "derive")) return false;
  ++i;
  if (s[i].kind != TokenKind::Open || s[i].delim != Delimiter::Parenthesis) return false;
  uint32_t close = s.partner(i);
  for (uint32_t j = i + 1; j < close; j = s.tree_end(j)) {
    if (!s.is_ident(j, "Error")) continue;
    // `Error` alone, or the last segment of a path ending in `marrow::Error`.
    bool path_start = j == i + 1 || is_punct(s, j - 1, ',');
    bool marrow_path = j >= i + 4 && is_punct(s, j - 1, ':') && is_punct(s, j - 2, ':') &&
                       s.is_ident(j - 3, "marrow");
    bool ends = j + 1 == close || is_punct(s, j + 1, ',');
    if ((path_start || marrow_path) && ends) {
      at = j;
      return true;
    }
  }
  return false;
}

// The end of the item starting after its attributes at `i`: past its brace
// body, or past its `;`.
uint32_t item_end(const TokenStream& s, uint32_t i, uint32_t limit) {
  int angle = 0;
  while (i < limit) {
    const auto& t = s[i];
    if (t.kind == TokenKind::Punct) {
      char c = s.punct(i);
      if (c == '<') ++angle;
      if (c == '>' && !(i > 0 && s.is_punct(i - 1, '-') && s.is_joint(i - 1)) && angle > 0) --angle;
      if (c == ';' && angle == 0) return i + 1;
    }
    if (t.kind == TokenKind::Open && t.delim == Delimiter::Brace && angle == 0)
      return s.partner(i) + 1;
    i = s.tree_end(i);
  }
  return limit;
}

bool is_group(const TokenStream& s, uint32_t i, uint32_t end) {
  return i < end && s[i].kind == TokenKind::Open;
}

// Where a macro definition starting at `i` ends: past `macro_rules! name
// {...}` (or `(...)`, `[...]`) or `macro name(...) {...}` / `macro name
// {...}`; `i` when none starts there.
uint32_t macro_definition_end(const TokenStream& s, uint32_t i, uint32_t end) {
  if (s.is_ident(i, "macro_rules") && is_punct(s, i + 1, '!') && i + 2 < end &&
      s[i + 2].kind == TokenKind::Ident && is_group(s, i + 3, end)) {
    return s.tree_end(i + 3);
  }
  if (s.is_ident(i, "macro") && i + 1 < end && s[i + 1].kind == TokenKind::Ident &&
      is_group(s, i + 2, end)) {
    uint32_t j = s.tree_end(i + 2);
    if (s[i + 2].delim == Delimiter::Parenthesis && is_group(s, j, end)) j = s.tree_end(j);
    return j;
  }
  return i;
}

// The derive attributes in [begin, end) of a macro definition, in every
// group of its matchers and templates.
void find_in_macro(const TokenStream& s, const SourceMap& map, uint32_t begin, uint32_t end,
                   std::vector<SkippedDerive>* out) {
  if (out == nullptr) return;
  for (uint32_t i = begin; i < end; ++i) {
    uint32_t at = 0;
    if (is_punct(s, i, '#') && i + 1 < end && s[i + 1].kind == TokenKind::Open &&
        s[i + 1].delim == Delimiter::Bracket && derives_error(s, i + 1, at)) {
      out->push_back({map.begin(s[i].span)});
    }
  }
}

// Finds the derives in [begin, end), descending into brace groups (modules,
// functions), and those inside macro definitions, which are skipped.
void find_items(const TokenStream& s, const SourceMap& map, uint32_t begin, uint32_t end,
                std::vector<Item>& out, std::vector<SkippedDerive>* skipped) {
  uint32_t i = begin;
  while (i < end) {
    if (uint32_t after = macro_definition_end(s, i, end); after != i) {
      find_in_macro(s, map, i, after, skipped);
      i = after;
      continue;
    }
    if (is_punct(s, i, '#') && i + 1 < end && s[i + 1].kind == TokenKind::Open &&
        s[i + 1].delim == Delimiter::Bracket) {
      Item item;
      item.begin = i;
      bool found = false;
      uint32_t j = i;
      while (is_punct(s, j, '#') && j + 1 < end && s[j + 1].kind == TokenKind::Open &&
             s[j + 1].delim == Delimiter::Bracket) {
        uint32_t at = 0;
        uint32_t after = s.partner(j + 1) + 1;
        if (derives_error(s, j + 1, at)) {
          found = true;
          item.skipped.push_back({j, after});
          item.call_begin = map.begin(s[at].span);
          item.call_end = map.end(s[at].span);
        }
        j = after;
      }
      if (found) {
        item.end = item_end(s, j, end);
        out.push_back(item);
        i = item.end;
        continue;
      }
      i = j;
      continue;
    }
    if (s[i].kind == TokenKind::Open && s[i].delim == Delimiter::Brace) {
      find_items(s, map, i + 1, s.partner(i), out, skipped);
    }
    i = s.tree_end(i);
  }
}

}  // namespace

std::vector<Derive> find_derives(const TokenStream& file, const SourceMap& map,
                                 std::vector<SkippedDerive>* skipped) {
  std::vector<Item> items;
  find_items(file, map, 0, file.size(), items, skipped);
  std::vector<Derive> out;
  out.reserve(items.size());
  for (const Item& item : items) {
    Derive d;
    uint32_t at = item.begin;
    for (const auto& skip : item.skipped) {
      d.input.append(file, at, skip.first);
      at = skip.second;
    }
    d.input.append(file, at, item.end);
    d.call_begin = item.call_begin;
    d.call_end = item.call_end;
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace marrow::tools
