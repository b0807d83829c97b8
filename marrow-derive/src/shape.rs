//! What the bridge checks of the engine's identifiers and literals before they reach a
//! `proc_macro` constructor that could panic or abort the expansion.

#![forbid(unsafe_code)]

use crate::wire::PUNCT_CHARS;

// The bridge is compiled as cargo builds proc macros, without optimisation, and it runs once per
// token: the loops below index bytes and tables directly instead of going through iterator
// adaptors and combinators, each of which would be a function call per byte in such a build.

/// Byte flags for identifiers: what a byte cannot be in an identifier, and whether it belongs to
/// a non-ASCII character (checked on the slow path). `_` and ASCII letters have none.
const NOT_IDENT: u8 = 1;
/// Digits, and every byte with `NOT_IDENT`.
const NOT_FIRST: u8 = 2;
const NON_ASCII: u8 = 4;
// The tables are statics: indexing a `const` array copies all of it first in an unoptimised
// build.
static IDENT_BYTES: [u8; 256] = ident_bytes();

/// The table is filled range by range: rustc interprets this at every build, and a step per
/// byte with a match in it costs several million instructions.
const fn ident_bytes() -> [u8; 256] {
    let mut table = [NOT_IDENT | NOT_FIRST; 256];
    table = mark(table, b'a', b'z', 0);
    table = mark(table, b'A', b'Z', 0);
    table = mark(table, b'_', b'_', 0);
    table = mark(table, b'0', b'9', NOT_FIRST);
    mark(table, 0x80, 0xff, NON_ASCII)
}

/// `table` with `flags` for the bytes `first..=last`.
const fn mark(mut table: [u8; 256], first: u8, last: u8, flags: u8) -> [u8; 256] {
    let mut b = first as usize;
    while b <= last as usize {
        table[b] = flags;
        b += 1;
    }
    table
}

/// `PUNCT_CHARS` as a table.
pub static PUNCT_BYTES: [bool; 256] = punct_bytes();

const fn punct_bytes() -> [bool; 256] {
    let mut table = [false; 256];
    let mut i = 0;
    while i < PUNCT_CHARS.len() {
        table[PUNCT_CHARS[i] as usize] = true;
        i += 1;
    }
    table
}

pub enum IdentScan {
    /// ASCII, and what `Ident::new` accepts.
    Valid,
    Invalid,
    /// Holds bytes of non-ASCII characters: checked on the slow path.
    NonAscii,
}

/// The flags of all bytes are or-ed together: one table load per byte, and a slice pattern
/// walks the bytes without an index to check or increment.
pub fn scan_ident(name: &[u8]) -> IdentScan {
    let [first, rest @ ..] = name else {
        return IdentScan::Invalid;
    };
    let mut rest = rest;
    let mut flags = IDENT_BYTES[*first as usize];
    if flags & NOT_FIRST != 0 {
        return IdentScan::Invalid;
    }
    while let [b, tail @ ..] = rest {
        flags |= IDENT_BYTES[*b as usize];
        rest = tail;
    }
    if flags & NOT_IDENT != 0 {
        IdentScan::Invalid
    } else if flags & NON_ASCII != 0 {
        IdentScan::NonAscii
    } else {
        IdentScan::Valid
    }
}

/// `_` and the path-segment keywords cannot be raw.
pub fn unrawable(name: &[u8]) -> bool {
    matches!(name, b"_" | b"self" | b"Self" | b"super" | b"crate")
}

/// `0`, or up to 18 digits without a leading zero: the text `Literal::u64_unsuffixed` writes.
#[allow(clippy::manual_range_contains)] // a call per byte in an unoptimised build
pub fn plain_integer(t: &[u8]) -> Option<u64> {
    if t.is_empty() || t.len() > 18 || (t[0] == b'0' && t.len() > 1) {
        return None;
    }
    let mut n = 0u64;
    let mut i = 0;
    while i < t.len() {
        let b = t[i];
        if b < b'0' || b > b'9' {
            return None;
        }
        n = n * 10 + (b - b'0') as u64;
        i += 1;
    }
    Some(n)
}

/// `"..."` holding printable ASCII other than `\`, `"` and `'`: `Literal::string` writes such a
/// body as it is, whatever its escaping rules for other characters.
#[allow(clippy::manual_range_contains)] // a call per byte in an unoptimised build
pub fn plain_string(t: &[u8]) -> bool {
    if t.len() < 2 || t[0] != b'"' || t[t.len() - 1] != b'"' {
        return false;
    }
    let mut i = 1;
    while i < t.len() - 1 {
        let b = t[i];
        if b < b' ' || b > b'~' || b == b'\\' || b == b'"' || b == b'\'' {
            return false;
        }
        i += 1;
    }
    true
}

/// Whether `t` has the shape of one literal token: a number (optionally negative), or a quoted
/// or raw string, byte string, C string, character or byte, each closed exactly once and
/// followed by nothing but a suffix.
pub fn literal_shape(t: &[u8]) -> bool {
    match t {
        [b'-', number @ ..] => matches!(number, [b'0'..=b'9', ..]) && number_shape(number),
        [b'0'..=b'9', ..] => number_shape(t),
        [b'b' | b'c', b'r', rest @ ..] => raw_string_shape(rest),
        [b'r', rest @ ..] => raw_string_shape(rest),
        [b'b', b'\'', ..] => quoted_shape(&t[1..], b'\''),
        [b'b' | b'c', b'"', ..] => quoted_shape(&t[1..], b'"'),
        [b'"', ..] => quoted_shape(t, b'"'),
        [b'\'', ..] => quoted_shape(t, b'\''),
        _ => false,
    }
}

/// Digits, letters, `_` and `.`, with a sign only right after an exponent `e`/`E`.
fn number_shape(t: &[u8]) -> bool {
    let mut prev = 0u8;
    let mut i = 0;
    while i < t.len() {
        let b = t[i];
        // ASCII letters, digits and `_` have no flag but `NOT_FIRST`.
        let ok = (IDENT_BYTES[b as usize] & (NOT_IDENT | NON_ASCII)) == 0
            || b == b'.'
            || (matches!(b, b'+' | b'-') && matches!(prev, b'e' | b'E'));
        if !ok {
            return false;
        }
        prev = b;
        i += 1;
    }
    true
}

/// `t` starts with the quote `q`; the literal closes at the first unescaped `q`, after which only
/// a suffix may follow.
fn quoted_shape(t: &[u8], q: u8) -> bool {
    let mut i = 1;
    while i < t.len() {
        match t[i] {
            b'\\' => i += 2,
            b if b == q => return suffix_shape(&t[i + 1..]),
            _ => i += 1,
        }
    }
    false
}

/// `t` is what follows the `r`: up to 255 `#`, a `"`, the body, the first `"` followed by as many
/// `#`, then only a suffix.
fn raw_string_shape(t: &[u8]) -> bool {
    let hashes = hashes_at(t, 0, t.len());
    if hashes > 255 || hashes == t.len() || t[hashes] != b'"' {
        return false;
    }
    // The body starts after the `"`; the first `"` followed by `hashes` `#` closes it.
    let mut i = hashes + 1;
    while i + hashes < t.len() {
        if t[i] == b'"' && hashes_at(t, i + 1, hashes) == hashes {
            return suffix_shape(&t[i + 1 + hashes..]);
        }
        i += 1;
    }
    false
}

/// How many `#` follow one another in `t` from `at`, counted up to `most`.
fn hashes_at(t: &[u8], at: usize, most: usize) -> usize {
    let mut count = 0;
    while count < most && at + count < t.len() && t[at + count] == b'#' {
        count += 1;
    }
    count
}

/// Nothing, or a name of ASCII letters, digits and `_` that does not start with a digit.
fn suffix_shape(t: &[u8]) -> bool {
    t.is_empty() || matches!(scan_ident(t), IdentScan::Valid)
}

// In a file of their own: a build without tests does not read them.
#[cfg(test)]
mod tests;
