//! Text helpers as plain loops over one concrete type each: the standard library's pattern
//! searches, joins and formatting macros are generic, and each use of one is compiled into the
//! build script anew.

// The loops and comparisons clippy would turn into those generic helpers stay as written.
#![allow(
    clippy::manual_strip,
    clippy::manual_range_contains,
    clippy::needless_range_loop
)]

use std::fmt::Display;
use std::process::Output;

/// `parts`, one after the other.
pub fn concat(parts: &[&str]) -> String {
    let mut text = String::new();
    push_all(&mut text, parts);
    text
}

/// Adds each of `parts` to `text`.
pub fn push_all(text: &mut String, parts: &[&str]) {
    for part in parts {
        text.push_str(part);
    }
}

/// How `value` displays: an error, an exit status, a number.
pub fn displayed(value: &dyn Display) -> String {
    value.to_string()
}

/// The first line of `rest`, and `rest` moved past it; none when `rest` is empty. Lines end at
/// `\n`, and a `\r` before it is dropped, as `str::lines` has them.
pub fn next_line<'a>(rest: &mut &'a str) -> Option<&'a str> {
    let text = *rest;
    if text.is_empty() {
        return None;
    }
    let bytes = text.as_bytes();
    let mut end = 0;
    while end < bytes.len() && bytes[end] != b'\n' {
        end += 1;
    }
    if end == bytes.len() {
        *rest = "";
        return Some(text);
    }
    *rest = &text[end + 1..];
    if end > 0 && bytes[end - 1] == b'\r' {
        end -= 1;
    }
    Some(&text[..end])
}

/// Whether `item` is one of the comma-separated items of `list`.
pub fn has_item(list: &str, item: &str) -> bool {
    let bytes = list.as_bytes();
    let (mut start, mut i) = (0, 0);
    while i <= bytes.len() {
        if i == bytes.len() || bytes[i] == b',' {
            if &list[start..i] == item {
                return true;
            }
            start = i + 1;
        }
        i += 1;
    }
    false
}

/// `s` as a count, read as `usize`'s `FromStr` reads it: decimal digits after an optional `+`,
/// and none when it is anything else or too large.
pub fn parse_count(s: &str) -> Option<usize> {
    let digits = if s.starts_with("+") { &s[1..] } else { s };
    if digits.is_empty() {
        return None;
    }
    let mut n: usize = 0;
    for b in digits.bytes() {
        if b < b'0' || b > b'9' {
            return None;
        }
        let digit = (b - b'0') as usize;
        if n > (usize::MAX - digit) / 10 {
            return None;
        }
        n = n * 10 + digit;
    }
    Some(n)
}

/// Whether `needle` occurs in `haystack`.
pub fn contains(haystack: &[u8], needle: &[u8]) -> bool {
    let mut i = 0;
    while i + needle.len() <= haystack.len() {
        if &haystack[i..i + needle.len()] == needle {
            return true;
        }
        i += 1;
    }
    false
}

/// Whether `s` is empty or whitespace only.
pub fn is_blank(s: &str) -> bool {
    for c in s.chars() {
        if !c.is_whitespace() {
            return false;
        }
    }
    true
}

/// `s` without its leading whitespace.
pub fn trim_start(s: &str) -> &str {
    for (i, c) in s.char_indices() {
        if !c.is_whitespace() {
            return &s[i..];
        }
    }
    ""
}

/// `s` without its leading and trailing whitespace.
pub fn trim(s: &str) -> &str {
    let s = trim_start(s);
    let mut end = 0;
    for (i, c) in s.char_indices() {
        if !c.is_whitespace() {
            end = i + c.len_utf8();
        }
    }
    &s[..end]
}

/// The first word of `s`, and what follows it.
pub fn first_word(s: &str) -> (&str, &str) {
    let s = trim_start(s);
    for (i, c) in s.char_indices() {
        if c.is_whitespace() {
            return (&s[..i], &s[i..]);
        }
    }
    (s, "")
}

/// The words of `s`, split at whitespace.
pub fn split_words(s: &str) -> Vec<String> {
    let mut words = Vec::new();
    let mut start = None;
    for (i, c) in s.char_indices() {
        match (c.is_whitespace(), start) {
            (true, Some(from)) => {
                words.push(s[from..i].to_owned());
                start = None;
            }
            (false, None) => start = Some(i),
            _ => {}
        }
    }
    if let Some(from) = start {
        words.push(s[from..].to_owned());
    }
    words
}

/// `words` with `separator` between each two.
pub fn join(words: &[String], separator: &str) -> String {
    let mut joined = String::new();
    for i in 0..words.len() {
        if i > 0 {
            joined.push_str(separator);
        }
        joined.push_str(&words[i]);
    }
    joined
}

/// A tool's standard output, then its standard error, as text.
pub fn output_text(output: &Output) -> String {
    let mut text = String::from_utf8_lossy(&output.stdout).into_owned();
    text.push_str(&String::from_utf8_lossy(&output.stderr));
    text
}
