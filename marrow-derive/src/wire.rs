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

#[cfg(test)]
mod tests {
    use super::*;

    /// The engine's side of the format, read from its headers.
    const WIRE_HPP: &str = include_str!("../engine/entry/wire.hpp");
    const SPAN_ID_HPP: &str = include_str!("../engine/base/span_id.hpp");
    const TOKENS_HPP: &str = include_str!("../engine/lex/tokens.hpp");

    /// The text between `start` and the next `end` in `text`.
    fn between<'a>(text: &'a str, start: &str, end: &str) -> &'a str {
        let from = text
            .find(start)
            .unwrap_or_else(|| panic!("{start:?} not found"))
            + start.len();
        let len = text[from..].find(end).expect("end of the definition");
        text[from..from + len].trim()
    }

    /// The value of `inline constexpr TYPE NAME = VALUE;` on a line of its own.
    fn constant(text: &str, name: &str) -> String {
        between(text, &format!(" {name} = "), ";\n").to_owned()
    }

    #[test]
    fn codes_agree_with_the_engine() {
        // One enumerator a line or all on one: compared item by item.
        let kinds: Vec<&str> = between(WIRE_HPP, "enum class RecordKind : uint8_t {", "}")
            .split(',')
            .map(str::trim)
            .collect();
        let expected = [
            format!("Ident = {IDENT}"),
            format!("Punct = {PUNCT}"),
            format!("Literal = {LITERAL}"),
            format!("Open = {OPEN}"),
            format!("Close = {CLOSE}"),
            format!("ResolvedIdent = {RESOLVED_IDENT}"),
        ];
        assert_eq!(kinds, expected);
        assert_eq!(constant(WIRE_HPP, "INPUT_HEADER"), INPUT_HEADER.to_string());
        assert_eq!(constant(WIRE_HPP, "NO_PROVIDE"), NO_PROVIDE.to_string());
        assert_eq!(constant(WIRE_HPP, "NO_STD"), NO_STD.to_string());
        assert_eq!(constant(WIRE_HPP, "CORE_ERROR"), CORE_ERROR.to_string());
        let punct = constant(WIRE_HPP, "PUNCT_CHARS");
        assert_eq!(punct.as_bytes(), [b"\"", PUNCT_CHARS, b"\""].concat());
        let resolution = constant(SPAN_ID_HPP, "CALL_SITE_RESOLUTION");
        assert_eq!(resolution, format!("{CALL_SITE_RESOLUTION:#x}u"));
    }

    #[test]
    fn delimiters_are_numbered_in_the_engine_order() {
        let names = between(TOKENS_HPP, "enum class Delimiter : uint8_t {", "}");
        let rust = [
            Delimiter::Parenthesis,
            Delimiter::Brace,
            Delimiter::Bracket,
            Delimiter::None,
        ];
        for (code, (name, d)) in names.split(", ").zip(rust).enumerate() {
            assert_eq!(delimiter_code(d), code as u8, "{name}");
            assert_eq!(delimiter_of(code as u8), Some(d), "{name}");
            assert_eq!(format!("{d:?}"), name);
        }
        assert_eq!(names.split(", ").count(), rust.len());
        assert_eq!(delimiter_of(4), None);
    }
}
