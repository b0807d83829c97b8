// How deep an expression may nest before the compiler's parser runs out of
// stack. The derive hands display arguments to rustc inside `write!`; rustc
// parses them by recursion, and past a few thousand levels it crashes
// instead of reporting. Arguments deeper than the limit are refused here,
// with the same message the type parser gives.
#pragma once

#include <stdint.h>

#include "lex/error.hpp"
#include "parse/cursor.hpp"

namespace marrow::parse {

// The depth budget of one expression. An operator token (punctuation, or a
// keyword such as `as` or `return`) costs 1 and a delimited group 8: rustc
// 1.95 on its main thread takes about 5,300 nested operators but only 780
// nested braces, 1,030 brackets or 1,180 parentheses. The budget allows 2,048
// operators or 256 groups, 2.6 times below the first and 3 times below the
// second. Invisible groups cost nothing: rustc walks them without recursion.
inline constexpr uint32_t MAX_EXPRESSION_DEPTH = 2048;
inline constexpr uint32_t GROUP_DEPTH = 8;

// Refuses the tokens from the cursor to its end when an expression among
// them would nest deeper than MAX_EXPRESSION_DEPTH: "nesting too deep" at
// the first operator past the budget, or at the first group that would
// exceed it.
Status check_expression_depth(const TokenCursor& c);

}  // namespace marrow::parse
