/*
 * Writes a token stream as text, one line per token, so that two streams can be compared as
 * strings.
 */
#include "source/token_dump.hpp"

namespace marrow::lex {

Text dump(const TokenStream& s) {
  // Indexed by the numeric value of `TokenKind`, so the order must follow that enum.
  static constexpr const char* KIND[] = {"ident", "punct", "literal", "open", "close"};
  Text out;
  for (uint32_t i = 0; i < s.size(); ++i) {
    const Token& t = s[i];
    out += KIND[static_cast<int>(t.kind)];
    out += ' ';
    if (t.kind == TokenKind::Open) {
      char c = open_char(t.delim);
      if (c) {
        out += c;
      } else {
        out += "<none>";
      }
    } else if (t.kind == TokenKind::Close) {
      char c = close_char(t.delim);
      if (c) {
        out += c;
      } else {
        out += "</none>";
      }
    } else {
      out += s.text(i);
    }
    if (t.flags & JOINT) out += " joint";
    if (t.flags & RAW) out += " raw";
    if (t.flags & RESOLVED) {
      out += " resolved@";
      out.append_number(t.resolution().v);
    }
    out += " @";
    out.append_number(t.span.v);
    out += '\n';
  }
  return out;
}

}  // namespace marrow::lex
