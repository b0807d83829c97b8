// Calling the engine as the bridge does: a token stream written as input
// records (engine/entry/wire.hpp), the C entry, and its reply.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "entry/lib.hpp"
#include "entry/wire.hpp"
#include "lex/tokens.hpp"

namespace marrow::testing {

inline void put_u32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

inline void put_kind(std::string& out, entry::RecordKind kind) { out += static_cast<char>(kind); }

// The input records of `s` behind a span table of `span_count` entries and
// the header `flags`; a group carries its whole, opening and closing span as
// the bridge sends them.
inline std::string input_records(const lex::TokenStream& s, uint32_t span_count,
                                 uint8_t flags = 0) {
  std::string out;
  put_u32(out, span_count);
  out += static_cast<char>(flags);
  for (uint32_t i = 0; i < s.size(); ++i) {
    const lex::Token& t = s[i];
    switch (t.kind) {
      case lex::TokenKind::Ident:
      case lex::TokenKind::Literal: {
        Str text = s.text(i);
        put_kind(out, t.kind == lex::TokenKind::Ident ? entry::RecordKind::Ident
                                                      : entry::RecordKind::Literal);
        put_u32(out, t.span.v);
        put_u32(out, static_cast<uint32_t>(text.size()));
        out.append(text.data(), text.size());
        break;
      }
      case lex::TokenKind::Punct:
        put_kind(out, entry::RecordKind::Punct);
        put_u32(out, t.span.v);
        out += s.punct(i);
        out += static_cast<char>(s.is_joint(i) ? 1 : 0);
        break;
      case lex::TokenKind::Open:
        put_kind(out, entry::RecordKind::Open);
        out += static_cast<char>(t.delim);
        put_u32(out, s.group_span(i).v);
        put_u32(out, t.span.v);
        put_u32(out, s[s.partner(i)].span.v);
        break;
      case lex::TokenKind::Close:
        put_kind(out, entry::RecordKind::Close);
        break;
    }
  }
  return out;
}

struct EntryReply {
  int status = -1;
  std::string bytes;  // output records, or the failure message
};

inline EntryReply call_entry(std::string_view input) {
  uint8_t* out = nullptr;
  size_t len = 0;
  EntryReply r;
  r.status =
      marrow_derive_error(reinterpret_cast<const uint8_t*>(input.data()), input.size(), &out, &len);
  if (out != nullptr) r.bytes.assign(reinterpret_cast<const char*>(out), len);
  marrow_free(out);
  return r;
}

}  // namespace marrow::testing
