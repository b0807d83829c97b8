// Identifier characters above ASCII, for every reader of Rust names: the
// full lexer (source/) and the format-string placeholder reader. XID_Start
// and XID_Continue come from the tables that gen_unicode_tables.py writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace marrow::lex {

bool is_xid_start(uint32_t c);
bool is_xid_continue(uint32_t c);

// One character of UTF-8 text: its code point and its length in bytes.
struct CodePoint {
  uint32_t value;
  uint32_t len;
};

// The character at s[at] (`at` < s.size()); length 0 when the bytes there
// are not UTF-8.
CodePoint decode_utf8(std::string_view s, size_t at);

}  // namespace marrow::lex
