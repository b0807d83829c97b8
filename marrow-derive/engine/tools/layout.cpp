#include "layout.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace marrow::tools {
namespace {

using lex::Delimiter;
using lex::NO_TOKEN;
using lex::TokenKind;
using lex::TokenStream;

// Keywords that keep a space before a following `(`, `[` or `::`, and after
// which `&`, `*` and `-` are prefix operators.
constexpr std::string_view SPACED_KEYWORDS[] = {
    "as",     "break", "const", "dyn",    "else", "enum",  "extern", "for",   "if",     "impl",
    "in",     "let",   "loop",  "match",  "mod",  "move",  "mut",    "ref",   "return", "static",
    "struct", "trait", "type",  "unsafe", "use",  "where", "while",  "yield",
};

// Keywords after which, on the same statement, the next brace group is a body
// (`fn f() {`, `impl T {`, `match x {`) rather than a struct pattern.
constexpr std::string_view BODY_KEYWORDS[] = {
    "else",  "enum", "fn",     "for",   "if",    "impl",   "loop",
    "match", "mod",  "struct", "trait", "union", "unsafe", "while",
};

// Keywords whose body lists one entry per line, ended by a comma.
constexpr std::string_view LIST_KEYWORDS[] = {"enum", "struct", "union"};

template <size_t N>
bool one_of(const TokenStream& s, uint32_t i, const std::string_view (&words)[N]) {
  if (s[i].kind != TokenKind::Ident) return false;
  for (std::string_view w : words) {
    if (s.is_ident(i, w)) return true;
  }
  return false;
}

class Layout {
 public:
  explicit Layout(const TokenStream& s) : s_(s), generic_(s.size(), false) { mark_generics(); }

  std::string run() {
    lines(0, s_.size(), false);
    end_line();
    return out_;
  }

 private:
  bool spaced_keyword(uint32_t i) const { return one_of(s_, i, SPACED_KEYWORDS); }
  bool path_ident(uint32_t i) const { return s_[i].kind == TokenKind::Ident && !spaced_keyword(i); }
  bool punct(uint32_t i) const { return s_[i].kind == TokenKind::Punct; }
  bool is_open(uint32_t i, Delimiter d) const {
    return s_[i].kind == TokenKind::Open && s_[i].delim == d;
  }
  // `::` starts at i.
  bool path_sep(uint32_t i) const {
    return s_.is_punct(i, ':') && s_.is_joint(i) && i + 1 < s_.size() && s_.is_punct(i + 1, ':');
  }
  // i is the second `:` of a `::`.
  bool path_sep_end(uint32_t i) const { return s_.is_punct(i, ':') && i > 0 && path_sep(i - 1); }
  // `=>` starts at i.
  bool fat_arrow(uint32_t i) const {
    return s_.is_punct(i, '=') && s_.is_joint(i) && i + 1 < s_.size() && s_.is_punct(i + 1, '>');
  }
  // A `=` on its own (not part of `==`, `=>`, `<=`, `+=`, ...).
  bool lone_eq(uint32_t i) const {
    return s_.is_punct(i, '=') && !s_.is_joint(i) && !(i > 0 && punct(i - 1) && s_.is_joint(i - 1));
  }

  // Punctuation i is joint with the punctuation after it (`::`, `->`, `&&`).
  bool joined_to_next(uint32_t i) const {
    return punct(i) && s_.is_joint(i) && i + 1 < s_.size() && punct(i + 1);
  }
  bool joined_from_prev(uint32_t i) const { return punct(i) && i > 0 && joined_to_next(i - 1); }

  // Marks the `<` and `>` that delimit generic arguments or parameters: a `<`
  // right after a name or a `::` (`Vec<T>`, `impl<T>`, `f::<T>`) whose `>`
  // comes on the same level before anything that cannot stand inside generic
  // arguments (`;`, a brace group, `&&`, `||`), so that `a < b && c > d`
  // stays a pair of comparisons.
  void mark_generics() {
    for (uint32_t i = 1; i < s_.size(); ++i) {
      if (s_.is_punct(i, '<') && !generic_[i] && !compound(i) &&
          (s_[i - 1].kind == TokenKind::Ident || path_sep_end(i - 1))) {
        match_generic(i);
      }
    }
  }

  // `<=`, `<<`, `>=`: a `<` or `>` that is no angle bracket.
  bool compound(uint32_t i) const {
    return joined_to_next(i) && (s_.is_punct(i + 1, '=') || s_.is_punct(i + 1, '<'));
  }

  void match_generic(uint32_t open) {
    std::vector<uint32_t> opens{open};
    for (uint32_t j = open + 1; j < s_.size() && s_[j].kind != TokenKind::Close;
         j = s_.tree_end(j)) {
      if (is_open(j, Delimiter::Brace) || s_.is_punct(j, ';')) return;
      if (joined_to_next(j) && ((s_.is_punct(j, '&') && s_.is_punct(j + 1, '&')) ||
                                (s_.is_punct(j, '|') && s_.is_punct(j + 1, '|')))) {
        return;
      }
      if (s_.is_punct(j, '<') && !compound(j)) opens.push_back(j);
      bool arrow = joined_from_prev(j) && (s_.is_punct(j - 1, '-') || s_.is_punct(j - 1, '='));
      if (s_.is_punct(j, '>') && !arrow && !compound(j)) {
        generic_[opens.back()] = true;
        generic_[j] = true;
        opens.pop_back();
        if (opens.empty()) return;
      }
    }
  }

  // Whether the `&`, `*` or `-` at i applies to what follows rather than
  // joining two operands.
  bool prefix(uint32_t i) const {
    if (i == 0) return true;
    const auto& p = s_[i - 1];
    switch (p.kind) {
      case TokenKind::Open:
      case TokenKind::Punct:
        return !generic_[i - 1] || s_.is_punct(i - 1, '<');
      case TokenKind::Ident:
        return spaced_keyword(i - 1);
      default:
        return false;
    }
  }

  // Whether a space separates token a from token b, which follows it.
  bool space_between(uint32_t a, uint32_t b) const {
    const auto& ta = s_[a];
    const auto& tb = s_[b];
    // Two punctuation tokens touch exactly when the first is joint, so that
    // the text lexes back to the same operators. The `'` of a lifetime is no
    // operator character (the lexer marks what precedes it alone), so before
    // it style decides: `<'a`, `&'a`, `+ 'a`.
    bool lifetime_next = s_.is_punct(b, '\'') && !s_.is_joint(a);
    if (ta.kind == TokenKind::Punct && tb.kind == TokenKind::Punct && !lifetime_next) {
      return !s_.is_joint(a);
    }
    if (ta.kind == TokenKind::Open)
      return ta.delim == Delimiter::Brace && tb.kind != TokenKind::Close;
    if (tb.kind == TokenKind::Close)
      return tb.delim == Delimiter::Brace && ta.kind != TokenKind::Open;
    if (ta.kind == TokenKind::Punct && joined_from_prev(a)) {
      // The last character of an operator.
      char first = s_.punct(a - 1), last = s_.punct(a);
      if (first == ':' || first == '.') return false;          // `a::b`, `a..=b`
      if (first == '&' && last == '&') return !prefix(a - 1);  // `&&x` or `a && b`
      if (first == '|' && last == '|') return true;
      if (last == '=' || last == '>') return true;  // `a == b`, `-> T`, `=> x`
    }
    if (ta.kind == TokenKind::Punct) {
      switch (s_.punct(a)) {
        case '\'':  // `'a`
        case '.':   // `x.y`
        case '#':   // `#[`
        case '!':   // `m!(`, `!x`
          return false;
        case '<':
          return !generic_[a];
        case '>':
          return !(generic_[a] && is_open(b, Delimiter::Parenthesis));  // `f::<T>(x)`
        case ':':
          return !path_sep_end(a);
        case '&':
        case '*':
        case '-':
          return !prefix(a);
        default:
          return true;
      }
    }
    if (tb.kind == TokenKind::Punct) {
      // The first character of an operator: `a != b`, `x => y`, `) -> T`.
      if (joined_to_next(b) && !generic_[b] &&
          std::string_view("=!<>&|+-*/%^").find(s_.punct(b)) != std::string_view::npos) {
        return true;
      }
      switch (s_.punct(b)) {
        case ',':
        case ';':
        case '.':
        case '?':
          return false;
        case ':':
          return path_sep(b) && !path_ident(a);  // `x: T`, `a::b`, `impl ::c`
        case '!':
          return ta.kind != TokenKind::Ident;  // `m!`
        case '<':
        case '>':
          return !generic_[b];
        default:
          return true;
      }
    }
    if (tb.kind == TokenKind::Open && tb.delim != Delimiter::Brace) {
      // `f(x)`, `a[i]`, `f()(x)`, but `if (a)`.
      if (ta.kind == TokenKind::Ident) return spaced_keyword(a);
      if (ta.kind == TokenKind::Close) return ta.delim == Delimiter::Brace;
    }
    return true;
  }

  void put(uint32_t i) {
    const auto& t = s_[i];
    if (t.kind != TokenKind::Open && t.kind != TokenKind::Close) {
      text(i, std::string_view(s_.text(i)));
      return;
    }
    static constexpr char OPEN[] = {'(', '{', '[', 0};
    static constexpr char CLOSE[] = {')', '}', ']', 0};
    char c = (t.kind == TokenKind::Open ? OPEN : CLOSE)[static_cast<int>(t.delim)];
    if (c != 0) text(i, std::string_view(&c, 1));
  }

  void text(uint32_t i, std::string_view spelling) {
    if (line_.empty()) {
      line_.assign(static_cast<size_t>(depth_) * 4, ' ');
    } else if (space_between(prev_, i)) {
      line_ += ' ';
    }
    line_ += spelling;
    prev_ = i;
  }

  void end_line() {
    if (line_.empty()) return;
    out_ += line_;
    out_ += '\n';
    line_.clear();
    prev_ = NO_TOKEN;
  }

  void one_line(uint32_t begin, uint32_t end) {
    for (uint32_t i = begin; i < end; ++i) put(i);
  }

  // The end of the attribute starting at i (`#[...]` or `#![...]`), or i.
  uint32_t attribute_end(uint32_t i, uint32_t end) const {
    if (!s_.is_punct(i, '#')) return i;
    uint32_t j = i + 1;
    if (j < end && s_.is_punct(j, '!')) ++j;
    return j < end && is_open(j, Delimiter::Bracket) ? s_.partner(j) + 1 : i;
  }

  // Whether the group opened at `open` holds statements, arms or attributes
  // at its top level.
  bool holds_statements(uint32_t open) const {
    for (uint32_t i = open + 1; i < s_.partner(open); i = s_.tree_end(i)) {
      if (s_.is_punct(i, ';') || fat_arrow(i) || attribute_end(i, s_.partner(open)) != i)
        return true;
    }
    return false;
  }

  bool holds_arms(uint32_t open) const {
    for (uint32_t i = open + 1; i < s_.partner(open); i = s_.tree_end(i)) {
      if (fat_arrow(i)) return true;
    }
    return false;
  }

  // Whether the brace group at `open`, met on the statement that starts at
  // `stmt`, is laid out as a block (its contents on lines of their own) or
  // kept on the line (a struct pattern or literal: `Self { a, b } = self`).
  // Sets `list` when its entries end with commas (arms, fields, variants).
  bool block(uint32_t stmt, uint32_t open, bool& list) const {
    list = holds_arms(open);
    bool body = false, pattern = false;
    for (uint32_t i = stmt; i < open; i = s_.tree_end(i)) {
      if (fat_arrow(i)) body = pattern = false;  // an arm's expression starts afresh
      if (one_of(s_, i, BODY_KEYWORDS)) body = true;
      if (one_of(s_, i, LIST_KEYWORDS)) list = true;
      if (s_.is_ident(i, "let")) pattern = true;
      if (lone_eq(i)) pattern = false;
    }
    if (holds_statements(open)) return true;
    if (body) return !pattern;
    return !(open > stmt && path_ident(open - 1));
  }

  // Writes the token trees [begin, end) as lines at the current depth. In a
  // list, a comma at the top level ends its line.
  void lines(uint32_t begin, uint32_t end, bool list) {
    uint32_t stmt = begin;  // where the statement on the current line started
    uint32_t i = begin;
    while (i < end) {
      uint32_t attr_end = attribute_end(i, end);
      if (attr_end != i) {
        end_line();
        one_line(i, attr_end);
        end_line();
        i = stmt = attr_end;
        continue;
      }
      const auto& t = s_[i];
      bool inner_list = false;
      if (is_open(i, Delimiter::Brace) && block(stmt, i, inner_list)) {
        uint32_t close = s_.partner(i);
        put(i);
        if (close != i + 1) {
          end_line();
          ++depth_;
          lines(i + 1, close, inner_list);
          end_line();
          --depth_;
        }
        put(close);
        i = close + 1;
        if (i < end && (s_.is_punct(i, ',') || s_.is_punct(i, ';'))) put(i++);
        if (i < end && s_.is_ident(i, "else")) continue;  // `} else {`
        end_line();
        stmt = i;
        continue;
      }
      if (t.kind == TokenKind::Open) {
        one_line(i, s_.partner(i) + 1);
        i = s_.partner(i) + 1;
        continue;
      }
      put(i);
      ++i;
      if (s_.is_punct(i - 1, ';') || (list && s_.is_punct(i - 1, ','))) {
        end_line();
        stmt = i;
      }
    }
  }

  const TokenStream& s_;
  std::vector<bool> generic_;
  std::string out_;
  std::string line_;
  int depth_ = 0;
  uint32_t prev_ = NO_TOKEN;  // the last token on the current line
};

}  // namespace

std::string layout(const lex::TokenStream& tokens) { return Layout(tokens).run(); }

}  // namespace marrow::tools
