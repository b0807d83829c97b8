#include "lex/template_lexer.hpp"

#include "base/text.hpp"
#include "lex/char_class.hpp"
#include "lex/diagnostics.hpp"

namespace marrow::lex {

namespace {

class TemplateLexer {
 public:
  TemplateLexer(Str src, TokenStream& tokens, Vec<uint32_t>& holes)
      : src_(src), tokens_(tokens), holes_(holes) {}

  Status run();

 private:
  uint32_t size() const { return static_cast<uint32_t>(src_.size()); }
  char at(uint32_t p) const { return p < src_.size() ? src_[p] : '\0'; }
  uint8_t class_at(uint32_t p) const { return p < src_.size() ? char_class(src_[p]) : 0; }
  bool is(uint32_t p, uint8_t cls) const { return (class_at(p) & cls) != 0; }
  uint32_t skip(uint32_t p, uint8_t cls) const {
    while (is(p, cls)) ++p;
    return p;
  }
  uint32_t skip_digits(uint32_t p) const {
    while (at(p) == '_' || is(p, CHAR_DIGIT)) ++p;
    return p;
  }
  ExpansionError fail(Diagnostic d, uint32_t p) const {
    return error_at(CALL_SITE, d, src_.substr(p, 16));
  }

  Status token();
  // The end of the identifier (`r#name` included) at p, or an error when a
  // quote or `#` follows it at once (a prefix no template uses).
  Result<uint32_t> ident_end(uint32_t p) const;
  Status ident();
  Status hole();
  Status quote();
  Status number();
  Status string();
  void punct();
  Status close();
  // A literal from pos_ to `end`, and the suffix that follows it at once.
  void literal(uint32_t end) {
    if (is(end, CHAR_ID_START)) end = skip(end, CHAR_ID_CONT);
    tokens_.push_literal(src_.substr(pos_, end - pos_), CALL_SITE);
    pos_ = end;
  }

  Str src_;
  TokenStream& tokens_;
  Vec<uint32_t>& holes_;
  uint32_t pos_ = 0;
  Vec<char> closers_;  // the closing delimiter of each open group
};

Status TemplateLexer::run() {
  while (pos_ < size()) MARROW_RETURN_IF_ERROR(token());
  if (!closers_.empty()) return error_at(CALL_SITE, TEMPLATE_UNCLOSED);
  return {};
}

Status TemplateLexer::token() {
  const uint32_t p = pos_;
  const char c = src_[p];
  if (is(p, CHAR_SPACE)) {
    ++pos_;
    return {};
  }
  if (c == '/' && (at(p + 1) == '/' || at(p + 1) == '*')) return fail(TEMPLATE_COMMENT, p);
  if (c == '(' || c == '[' || c == '{') {
    const Delimiter d = c == '('   ? Delimiter::Parenthesis
                        : c == '[' ? Delimiter::Bracket
                                   : Delimiter::Brace;
    tokens_.open(d, CALL_SITE);
    closers_.push_back(c == '(' ? ')' : c == '[' ? ']' : '}');
    ++pos_;
    return {};
  }
  if (is(p, CHAR_DELIM)) return close();
  if (c == '#' && is(skip(p + 1, CHAR_SPACE), CHAR_ID_START)) return hole();
  if (is(p, CHAR_PUNCT)) {
    punct();
    return {};
  }
  if (is(p, CHAR_ID_START)) return ident();
  if (is(p, CHAR_DIGIT)) return number();
  if (c == '\'') return quote();
  if (c == '"') return string();
  return fail(TEMPLATE_NOT_TEXT, p);
}

Result<uint32_t> TemplateLexer::ident_end(uint32_t p) const {
  if (at(p) == 'r' && at(p + 1) == '#' && is(p + 2, CHAR_ID_START)) p += 2;
  const uint32_t e = skip(p, CHAR_ID_CONT);
  if (at(e) == '#' || at(e) == '"' || at(e) == '\'') return fail(TEMPLATE_PREFIX, pos_);
  return e;
}

Status TemplateLexer::ident() {
  MARROW_ASSIGN_OR_RETURN(const uint32_t e, ident_end(pos_));
  tokens_.push_ident(src_.substr(pos_, e - pos_), CALL_SITE);
  pos_ = e;
  return {};
}

// `#name`: the name alone, joined when punctuation follows it at once.
Status TemplateLexer::hole() {
  pos_ = skip(pos_ + 1, CHAR_SPACE);
  const uint32_t name = tokens_.size();
  MARROW_RETURN_IF_ERROR(ident());
  holes_.push_back(name);
  tokens_.set_last_joint(is(pos_, CHAR_PUNCT));
  return {};
}

// At `'`: a character literal (`'a'`, `'\n'`) or a lifetime (`'a`, joined
// apostrophe and identifier).
Status TemplateLexer::quote() {
  const uint32_t p = pos_ + 1;
  if (at(p) == '\\' || (at(p) != '\0' && at(p + 1) == '\'')) {
    uint32_t e = at(p) == '\\' ? p + 2 : p + 1;
    while (e < size() && src_[e] != '\'' && src_[e] != '\n') ++e;
    if (at(e) != '\'') return fail(TEMPLATE_UNTERMINATED, pos_);
    literal(e + 1);
    return {};
  }
  if (!is(p, CHAR_ID_START)) return fail(TEMPLATE_NOT_TEXT, pos_);
  MARROW_ASSIGN_OR_RETURN(const uint32_t e, ident_end(p));
  tokens_.push_punct('\'', true, CALL_SITE);
  tokens_.push_ident(src_.substr(p, e - p), CALL_SITE);
  pos_ = e;
  return {};
}

// A number as the full lexer delimits one: `1..2` and `1.max()` end it at the
// `.`, `1.` and `1.5e-3` are one literal; a suffix follows at once.
Status TemplateLexer::number() {
  uint32_t p = pos_ + 1;
  if (src_[pos_] == '0' && (at(p) == 'b' || at(p) == 'o' || at(p) == 'x')) {
    literal(skip(p, CHAR_ID_CONT));
    return {};
  }
  p = skip_digits(p);
  if (at(p) == '.' && at(p + 1) != '.' && !is(p + 1, CHAR_ID_START)) p = skip_digits(p + 1);
  if (at(p) == 'e' || at(p) == 'E') {
    ++p;
    if (at(p) == '+' || at(p) == '-') ++p;
    p = skip_digits(p);
  }
  literal(p);
  return {};
}

// `"..."` with its escapes, and a suffix if one follows.
Status TemplateLexer::string() {
  for (uint32_t p = pos_ + 1; p < size(); ++p) {
    if (src_[p] == '\\') {
      ++p;
    } else if (src_[p] == '"') {
      literal(p + 1);
      return {};
    }
  }
  return fail(TEMPLATE_UNTERMINATED, pos_);
}

// One punctuation character, joined to the next when that is punctuation too.
void TemplateLexer::punct() {
  tokens_.push_punct(src_[pos_], is(pos_ + 1, CHAR_PUNCT), CALL_SITE);
  ++pos_;
}

Status TemplateLexer::close() {
  if (closers_.empty()) return fail(TEMPLATE_UNEXPECTED_CLOSE, pos_);
  if (closers_.back() != src_[pos_]) return fail(TEMPLATE_MISMATCHED_CLOSE, pos_);
  closers_.pop_back();
  tokens_.close();
  ++pos_;
  return {};
}

}  // namespace

Status lex_template(Str text, TokenStream& tokens, Vec<uint32_t>& holes) {
  return TemplateLexer(text, tokens, holes).run();
}

}  // namespace marrow::lex
