//! The record codes shared with the engine (`engine/entry/wire.hpp` holds the other side and the
//! full description of the format). All integers are little-endian.

#![forbid(unsafe_code)]

use proc_macro::Delimiter;

// Record kinds: the first byte of every record.
pub const IDENT: u8 = 0;
pub const PUNCT: u8 = 1;
pub const LITERAL: u8 = 2;
pub const OPEN: u8 = 3;
pub const CLOSE: u8 = 4;
/// An identifier located at one span that resolves names at another.
pub const RESOLVED_IDENT: u8 = 5;

/// The characters of a punctuation record: those `Punct::new` accepts.
pub const PUNCT_CHARS: &[u8] = b"=<>!~+-*/%^&|@.,;:#$?'";

/// Bytes of the input header: the span count, then the flags.
pub const INPUT_HEADER: usize = 5;
/// Input flag: the compiler has no `std::error::Request`, so a backtrace cannot be provided.
pub const NO_PROVIDE: u8 = 1;
/// Input flag: `marrow` is built without its `std` feature, so a backtrace (a std type) cannot
/// be offered.
pub const NO_STD: u8 = 2;
/// Input flag: a crate of the build is `#![no_std]` (`marrow`'s `core-error` feature): the error
/// trait is named `::core::error::Error`.
pub const CORE_ERROR: u8 = 4;

/// The high bit of an output span id: the span is located at the table entry but resolves names
/// at the call site (`CALL_SITE_RESOLUTION` in `engine/base/span_id.hpp`).
pub const CALL_SITE_RESOLUTION: u32 = 0x8000_0000;

pub fn delimiter_code(d: Delimiter) -> u8 {
    match d {
        Delimiter::Parenthesis => 0,
        Delimiter::Brace => 1,
        Delimiter::Bracket => 2,
        Delimiter::None => 3,
    }
}

pub fn delimiter_of(code: u8) -> Option<Delimiter> {
    Some(match code {
        0 => Delimiter::Parenthesis,
        1 => Delimiter::Brace,
        2 => Delimiter::Bracket,
        3 => Delimiter::None,
        _ => return None,
    })
}

// In a file of their own: a build without tests does not read them.
#[cfg(test)]
mod tests;
