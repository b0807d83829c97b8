// Small token tests shared by the parser's files.
#include "syntax/grammar.hpp"

#include "base/text_set.hpp"

namespace marrow::syntax {

namespace grammar_words {
namespace {

// Strict and reserved keywords, and `_`: never an identifier.
constexpr std::string_view KEYWORDS[] = {
    "_",      "abstract", "as",      "async",   "await",  "become",  "box",   "break",
    "const",  "continue", "crate",   "do",      "dyn",    "else",    "enum",  "extern",
    "false",  "final",    "fn",      "for",     "if",     "impl",    "in",    "let",
    "loop",   "macro",    "match",   "mod",     "move",   "mut",     "override", "priv",
    "pub",    "ref",      "return",  "Self",    "self",   "static",  "struct", "super",
    "trait",  "true",     "try",     "type",    "typeof", "unsafe",  "unsized", "use",
    "virtual", "where",   "while",   "yield",
};

// Keywords of the 2018 edition on: in a 2015 crate they are ordinary names,
// and rustc has already checked the input against the crate's edition.
constexpr std::string_view EDITION_KEYWORDS[] = {"async", "await", "dyn", "try"};

// Keywords that can be a path segment.
constexpr std::string_view PATH_KEYWORDS[] = {"crate", "self", "Self", "super"};

template <size_t N>
bool contains(const std::string_view (&table)[N], std::string_view word) {
  for (const std::string_view& entry : table) {
    if (entry == word) return true;
  }
  return false;
}

// Every identifier the parser peeks at is looked up here: one hash and
// usually no string comparison, where a scan of the table would make 52.
const TextSet& keyword_set() {
  static const TextSet set = [] {
    TextSet s;
    for (std::string_view word : KEYWORDS) s.insert(word);
    return s;
  }();
  return set;
}

}  // namespace
}  // namespace grammar_words

namespace grammar {

bool is_keyword(std::string_view word) { return grammar_words::keyword_set().contains(word); }

bool is_path_keyword(std::string_view word) {
  return grammar_words::contains(grammar_words::PATH_KEYWORDS, word);
}

bool peek_name(const TokenCursor& c) {
  if (!c.peek_ident()) return false;
  std::string_view w = c.stream().text(c.pos());
  return !is_keyword(w) || grammar_words::contains(grammar_words::EDITION_KEYWORDS, w);
}

bool peek_path_segment(const TokenCursor& c, uint32_t n) {
  if (!c.peek_ident(n)) return false;
  std::string_view w = c.stream().text(c.peek_index(n));
  return !is_keyword(w) || is_path_keyword(w);
}

bool peek_single_colon(const TokenCursor& c, uint32_t n) {
  uint32_t i = c.peek_index(n);
  if (i == NO_TOKEN || c.stream().punct(i) != ':') return false;
  return !(c.stream().is_joint(i) && i + 1 < c.end() && c.stream().punct(i + 1) == ':');
}

bool peek_path_sep(const TokenCursor& c, uint32_t n) {
  uint32_t i = c.peek_index(n);
  return i != NO_TOKEN && c.stream().punct(i) == ':' && c.stream().is_joint(i) && i + 1 < c.end() &&
         c.stream().punct(i + 1) == ':';
}

Result<uint32_t> parse_lifetime(TokenCursor& c) {
  if (!c.peek_lifetime()) return c.error("expected lifetime");
  c.next_tree();
  return c.next_tree();
}

bool consume_const_value(TokenCursor& c) {
  if (c.peek_literal() || c.peek_group(Delimiter::Brace) || c.peek_word("true") ||
      c.peek_word("false")) {
    c.next_tree();
    return true;
  }
  if (c.peek_punct('-') && c.peek_literal(1)) {
    c.next_tree();
    c.next_tree();
    return true;
  }
  return false;
}

void skip_expression(TokenCursor& c) {
  const TokenStream& s = c.stream();
  uint32_t angle = 0;  // depth inside turbofish arguments
  uint32_t prev = NO_TOKEN;
  while (!c.at_end()) {
    if (angle == 0 && c.peek_punct(',')) return;
    if (peek_path_sep(c) && c.peek_punct('<', 2)) {
      ++angle;
      c.next_tree();
      c.next_tree();
      prev = c.next_tree();
      continue;
    }
    if (angle > 0 && c.peek_punct('<')) ++angle;
    const bool arrow = prev != NO_TOKEN && s.punct(prev) == '-' && s.is_joint(prev);
    if (angle > 0 && c.peek_punct('>') && !arrow) --angle;
    prev = c.next_tree();
  }
}

}  // namespace grammar

}  // namespace marrow::syntax
