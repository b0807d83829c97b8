use super::*;

/// What `Ident::new` (and, with `raw`, `Ident::new_raw`) accepts of an ASCII text.
fn ascii_ident(name: &[u8], raw: bool) -> bool {
    matches!(scan_ident(name), IdentScan::Valid) && !(raw && unrawable(name))
}

#[test]
fn ascii_identifiers_follow_ident_new() {
    let cases: &[(&str, bool, bool)] = &[
        // (text, raw, accepted)
        ("x", false, true),
        ("_", false, true),
        ("_0", false, true),
        ("fn", false, true),
        ("self", false, true),
        ("a1_B", false, true),
        ("fn", true, true),
        ("type", true, true),
        ("", false, false),
        ("1a", false, false),
        ("a-b", false, false),
        ("a b", false, false),
        ("r#x", false, false),
        ("_", true, false),
        ("self", true, false),
        ("Self", true, false),
        ("super", true, false),
        ("crate", true, false),
        ("", true, false),
    ];
    for &(text, raw, accepted) in cases {
        assert_eq!(
            ascii_ident(text.as_bytes(), raw),
            accepted,
            "{text:?} raw={raw}"
        );
    }
}

#[test]
fn identifier_scan_sends_non_ascii_names_to_the_slow_path() {
    let cases: &[(&str, &str)] = &[
        // (text, outcome)
        ("caf\u{e9}", "non-ASCII"),
        ("\u{e9}t\u{e9}", "non-ASCII"),
        ("_\u{3b1}1", "non-ASCII"),
        ("\u{e9}-", "invalid"),
        ("a\u{e9} ", "invalid"),
        ("1\u{e9}", "invalid"),
        ("x1", "valid"),
        ("1x", "invalid"),
    ];
    for &(text, outcome) in cases {
        let scanned = match scan_ident(text.as_bytes()) {
            IdentScan::Valid => "valid",
            IdentScan::Invalid => "invalid",
            IdentScan::NonAscii => "non-ASCII",
        };
        assert_eq!(scanned, outcome, "{text:?}");
    }
}

#[test]
fn identifier_byte_classes() {
    for b in 0..=255u8 {
        let flags = match b {
            b'a'..=b'z' | b'A'..=b'Z' | b'_' => 0,
            b'0'..=b'9' => NOT_FIRST,
            0x80..=0xff => NON_ASCII,
            _ => NOT_IDENT | NOT_FIRST,
        };
        assert_eq!(IDENT_BYTES[b as usize], flags, "{b:#04x}");
    }
}

#[test]
fn literals_made_without_the_lexer() {
    let integers: &[(&str, Option<u64>)] = &[
        ("0", Some(0)),
        ("7", Some(7)),
        ("123456789012345678", Some(123_456_789_012_345_678)),
        ("1234567890123456789", None), // past 18 digits: lexed
        ("01", None),
        ("1_000", None),
        ("1u8", None),
        ("-1", None),
        ("", None),
    ];
    for &(text, value) in integers {
        assert_eq!(plain_integer(text.as_bytes()), value, "{text:?}");
    }
    let strings: &[(&str, bool)] = &[
        ("\"\"", true),
        ("\"cannot read {path}\"", true),
        ("\"a\\nb\"", false),
        ("\"it's\"", false),
        ("\"caf\u{e9}\"", false),
        ("\"tab\there\"", false),
        ("\"x\"suffix", false),
        ("r\"x\"", false),
        ("b\"x\"", false),
        ("\"", false),
    ];
    for &(text, plain) in strings {
        assert_eq!(plain_string(text.as_bytes()), plain, "{text:?}");
    }
}

#[test]
fn literal_shapes() {
    let cases: &[(&str, bool)] = &[
        ("0", true),
        ("-1", true),
        ("1_000u64", true),
        ("1.5e-3", true),
        ("1E+5f64", true),
        ("0x1F", true),
        ("\"\"", true),
        ("\"a\\\"b\"", true),
        ("\"a\\\\\"", true),
        ("\"x\"suffix", true),
        ("b\"bytes\"", true),
        ("c\"c\"", true),
        ("'a'", true),
        ("'\\''", true),
        ("b'\\xff'", true),
        ("r\"raw\"", true),
        ("r#\"a\"b\"#", true),
        ("br##\"x\"#y\"##", true),
        ("cr\"x\"", true),
        ("r\"\"", true),
        ("r#\"\"#", true),
        ("r#\"x\"#s_1", true),
        ("1e_x", true),
        ("", false),
        ("-", false),
        ("-\"x\"", false),
        ("-'a'", false),
        ("--1", false),
        ("- 1", false),
        ("1 2", false),
        ("1/*c*/", false),
        ("1+2", false),
        ("\"unterminated", false),
        ("\"a\\\"", false),
        ("\"a\" \"b\"", false),
        ("\"a\"\"b\"", false),
        ("'", false),
        ("'a", false),
        ("'\\n", false),
        ("r\"x", false),
        ("r#\"x\"", false),
        ("r##\"x\"#", false),
        ("r#\"a\"#\"#", false),
        ("rx", false),
        ("b", false),
        ("true", false),
        ("x", false),
        ("/* c", false),
        ("\"x\"-", false),
        ("r#\"x\"#1", false),
        ("1\u{e9}", false),
        ("'a'\u{e9}", false),
    ];
    for &(text, accepted) in cases {
        assert_eq!(literal_shape(text.as_bytes()), accepted, "{text:?}");
    }
    let many_hashes = format!("r{0}\"x\"{0}", "#".repeat(256));
    assert!(!literal_shape(many_hashes.as_bytes()));
}
