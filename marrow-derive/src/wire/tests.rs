use super::*;

/// The engine's side of the format, read from its headers.
const WIRE_HPP: &str = include_str!("../../engine/entry/wire.hpp");
const SPAN_ID_HPP: &str = include_str!("../../engine/base/span_id.hpp");
const TOKENS_HPP: &str = include_str!("../../engine/lex/tokens.hpp");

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
