// Mutations of well-formed wire input (entry/wire.hpp) that add invisible
// groups, as rustc makes them around macro fragments and the engine's lexer
// never does. Each takes the input in place, returns its new size, or 0 when
// it found nothing to change or the result would not fit in `max_size`; the
// input is untouched then. `pick` chooses among the places the mutation
// could apply (any value is fine).
#pragma once

#include <cstddef>
#include <cstdint>

namespace marrow::fuzz {

// Wraps one token that can stand alone in an invisible group: an identifier,
// a literal, or a lifetime (the apostrophe and the identifier joined to it).
size_t wrap_token(uint8_t* data, size_t size, size_t max_size, unsigned pick);
// Wraps a balanced run of two records or more (a group counts as its Open,
// its contents and its Close).
size_t wrap_run(uint8_t* data, size_t size, size_t max_size, unsigned pick);
// Wraps one token or a balanced run in `depth` invisible groups, one inside
// the other; fewer when only fewer fit.
size_t nest(uint8_t* data, size_t size, size_t max_size, unsigned pick, size_t depth);
// Turns the delimiter of a parenthesised, braced or bracketed group invisible.
size_t make_invisible(uint8_t* data, size_t size, unsigned pick);

// One of the above, chosen by `seed`.
size_t mutate_invisible(uint8_t* data, size_t size, size_t max_size, unsigned seed);

}  // namespace marrow::fuzz
