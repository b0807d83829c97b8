// Identifier characters above ASCII, for the full lexer: XID_Start and
// XID_Continue from the tables that gen_unicode_tables.py writes.
#pragma once

#include <cstdint>

namespace marrow::source {

bool is_xid_start(uint32_t c);
bool is_xid_continue(uint32_t c);

}  // namespace marrow::source
