// Identifier characters above ASCII, for every reader of Rust names: the
// full lexer (source/) and the format-string placeholder reader. XID_Start
// and XID_Continue come from the tables that gen_unicode_tables.py writes.
#pragma once

#include <stdint.h>

namespace marrow::lex {

bool is_xid_start(uint32_t c);
bool is_xid_continue(uint32_t c);

}  // namespace marrow::lex
