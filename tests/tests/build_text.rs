//! The build scripts' text helpers against the standard library functions they stand in for:
//! marrow-derive's build script reads the environment, the source list and the compilers' output
//! with them, and must read each exactly as the standard library would.

#[allow(dead_code)]
#[path = "../../marrow-derive/build/text.rs"]
mod text;

/// Each helper is checked on every one of these: empty texts and parts, line ends with and
/// without `\r`, Unicode whitespace, signs, overflow, and comma lists.
const TEXTS: &[&str] = &[
    "",
    "\n",
    "\n\n",
    "a",
    "a\n",
    "a\nb",
    "a\r\nb\r\n",
    "a\r",
    "\r\n",
    "\r",
    "a\r\r\n",
    "é\n\u{2028}x",
    " x \t y ",
    "\u{a0}g++\u{3000}-O2\u{85}-c ",
    "ccache  g++ -DX",
    "+7",
    "++7",
    "+",
    "-1",
    "-0",
    "007",
    "1 ",
    "18446744073709551615",
    "18446744073709551616",
    "99999999999999999999999",
    "x,crt-static",
    "crt-static,",
    ",",
    ",,crt-static,x",
    "crt-staticx,xcrt-static",
];

#[test]
fn next_line_splits_as_str_lines() {
    for text in TEXTS {
        let mut rest = *text;
        let mut lines = Vec::new();
        while let Some(line) = text::next_line(&mut rest) {
            lines.push(line);
        }
        assert_eq!(lines, text.lines().collect::<Vec<_>>(), "{text:?}");
    }
}

#[test]
fn parse_count_reads_as_usize_from_str() {
    for text in TEXTS {
        assert_eq!(
            text::parse_count(text),
            text.parse::<usize>().ok(),
            "{text:?}"
        );
    }
}

#[test]
fn has_item_finds_what_a_comma_split_finds() {
    for text in TEXTS {
        for item in ["crt-static", "", "x", "a"] {
            let split = text.split(',').any(|part| part == item);
            assert_eq!(text::has_item(text, item), split, "{item:?} in {text:?}");
        }
    }
}

#[test]
fn first_word_and_the_words_after_it_split_as_split_whitespace() {
    for text in TEXTS {
        let (first, rest) = text::first_word(text);
        let mut words = text::split_words(rest);
        if !first.is_empty() {
            words.insert(0, first.to_owned());
        }
        let expected: Vec<String> = text.split_whitespace().map(str::to_owned).collect();
        assert_eq!(words, expected, "{text:?}");
        assert_eq!(text::split_words(text), expected, "{text:?}");
    }
}
