//! The derive behind `marrow::Error`.
//!
//! This crate is an implementation detail of the `marrow` crate: depend on `marrow` and write
//! `#[derive(marrow::Error)]`; the generated code names items of `marrow` that this crate cannot
//! provide.
//!
//! The derive itself is a C++ engine compiled by the build script. This file only carries tokens
//! across: it encodes the input as records (the format is described in `engine/wire.hpp`) while
//! keeping every `Span` in a table, so that the engine deals in span ids alone, and it rebuilds
//! the engine's answer with the real spans. Whatever the engine returns is checked before it
//! reaches a `proc_macro` constructor that could panic; anything wrong becomes a compile error.

use std::fmt::{self, Write as _};
use std::panic::{self, AssertUnwindSafe};

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};

extern "C" {
    /// Defined in `engine/lib.cpp`: 0 with output records in `*out`, or 1 with a UTF-8 message
    /// (`*out` may be null after an allocation failure). `*out` is freed with `marrow_free`.
    fn marrow_derive_error(
        input: *const u8,
        input_len: usize,
        out: *mut *mut u8,
        out_len: *mut usize,
    ) -> i32;
    fn marrow_free(buffer: *mut u8);
}

/// The derive lives in `marrow-derive`; use it through the `marrow` crate (`marrow::Error`),
/// whose documentation describes the attributes. The generated code names items of `marrow`.
#[proc_macro_derive(Error, attributes(backtrace, error, from, source))]
pub fn derive_error(input: TokenStream) -> TokenStream {
    let result = panic::catch_unwind(AssertUnwindSafe(|| expand(input)));
    match result {
        Ok(Ok(tokens)) => tokens,
        Ok(Err(message)) => internal_error(&message),
        Err(payload) => {
            let what = payload
                .downcast_ref::<&str>()
                .copied()
                .or_else(|| payload.downcast_ref::<String>().map(String::as_str))
                .unwrap_or("unknown panic");
            internal_error(&format!("panic in the bridge: {what}"))
        }
    }
}

fn expand(input: TokenStream) -> Result<TokenStream, String> {
    let mut encoder = Encoder::new();
    encoder.stream(input)?;
    let input = encoder.finish()?;
    let reply = EngineReply::call(&input.bytes)?;
    Decoder::new(reply.bytes(), &input).run()
}

/// `::core::compile_error! { "marrow: internal error: <message>" }` at the call site.
fn internal_error(message: &str) -> TokenStream {
    let joint = |c| TokenTree::Punct(Punct::new(c, Spacing::Joint));
    let alone = |c| TokenTree::Punct(Punct::new(c, Spacing::Alone));
    let ident = |s| TokenTree::Ident(Ident::new(s, Span::call_site()));
    let text = format!("marrow: internal error: {message}");
    let body = TokenStream::from(TokenTree::Literal(Literal::string(&text)));
    [
        joint(':'),
        alone(':'),
        ident("core"),
        joint(':'),
        alone(':'),
        ident("compile_error"),
        alone('!'),
        TokenTree::Group(Group::new(Delimiter::Brace, body)),
    ]
    .into_iter()
    .collect()
}

// ---- wire records (engine/wire.hpp) -----------------------------------------------------------

const IDENT: u8 = 0;
const PUNCT: u8 = 1;
const LITERAL: u8 = 2;
const OPEN: u8 = 3;
const CLOSE: u8 = 4;

fn delimiter_code(d: Delimiter) -> u8 {
    match d {
        Delimiter::Parenthesis => 0,
        Delimiter::Brace => 1,
        Delimiter::Bracket => 2,
        Delimiter::None => 3,
    }
}

fn delimiter_of(code: u8) -> Option<Delimiter> {
    Some(match code {
        0 => Delimiter::Parenthesis,
        1 => Delimiter::Brace,
        2 => Delimiter::Bracket,
        3 => Delimiter::None,
        _ => return None,
    })
}

const TRUNCATED: &str = "truncated record";
/// The high bit of an output span id: the span is located at the table entry
/// but resolves names at the call site (see `CALL_SITE_RESOLUTION` in the
/// engine's tokens.hpp).
const CALL_SITE_RESOLUTION: u32 = 0x8000_0000;

/// The characters `Punct::new` accepts.
const PUNCT_CHARS: &[u8] = b"=<>!~+-*/%^&|@.,;:#$?'";

// ---- input: TokenStream -> records ------------------------------------------------------------

struct Encoder {
    buf: Vec<u8>,
    spans: Vec<Span>,
    /// Byte ranges in `buf` of identifiers that are not plain ASCII (rare): the engine may hand
    /// them back, and they are known to be valid.
    idents: Vec<(usize, usize)>,
}

/// The input records with the span table they index.
struct Encoded {
    bytes: Vec<u8>,
    spans: Vec<Span>,
    /// See `Encoder::idents`.
    idents: Vec<(usize, usize)>,
}

/// Writes `Display` output straight into the record buffer.
struct Sink<'a>(&'a mut Vec<u8>);

impl fmt::Write for Sink<'_> {
    fn write_str(&mut self, s: &str) -> fmt::Result {
        self.0.extend_from_slice(s.as_bytes());
        Ok(())
    }
}

impl Encoder {
    fn new() -> Self {
        let mut buf = Vec::with_capacity(4096);
        buf.extend_from_slice(&[0; 4]); // span count, written by finish()
        Encoder {
            buf,
            spans: vec![Span::call_site()],
            idents: Vec::new(),
        }
    }

    fn span(&mut self, span: Span) -> Result<(), String> {
        let id = u32::try_from(self.spans.len()).map_err(|_| "too many tokens".to_string())?;
        self.spans.push(span);
        self.buf.extend_from_slice(&id.to_le_bytes());
        Ok(())
    }

    /// Writes a length-prefixed text through `Display`, without a String in between; returns
    /// where the text starts.
    fn text(&mut self, value: &dyn fmt::Display) -> Result<usize, String> {
        let len_at = self.buf.len();
        self.buf.extend_from_slice(&[0; 4]);
        let start = self.buf.len();
        write!(Sink(&mut self.buf), "{value}").map_err(|_| "cannot print a token".to_string())?;
        let len =
            u32::try_from(self.buf.len() - start).map_err(|_| "token too long".to_string())?;
        self.buf[len_at..start].copy_from_slice(&len.to_le_bytes());
        Ok(start)
    }

    /// Encodes a stream; groups are walked with an explicit stack, not recursion.
    fn stream(&mut self, input: TokenStream) -> Result<(), String> {
        let mut stack = vec![input.into_iter()];
        while let Some(top) = stack.last_mut() {
            let Some(tree) = top.next() else {
                stack.pop();
                if !stack.is_empty() {
                    self.buf.push(CLOSE);
                }
                continue;
            };
            match tree {
                TokenTree::Group(g) => {
                    self.buf
                        .extend_from_slice(&[OPEN, delimiter_code(g.delimiter())]);
                    self.span(g.span())?;
                    self.span(g.span_open())?;
                    self.span(g.span_close())?;
                    stack.push(g.stream().into_iter());
                }
                TokenTree::Ident(i) => {
                    self.buf.push(IDENT);
                    self.span(i.span())?;
                    let start = self.text(&i)?;
                    if !self.buf[start..].is_ascii() {
                        self.idents.push((start, self.buf.len()));
                    }
                }
                TokenTree::Punct(p) => {
                    self.buf.push(PUNCT);
                    self.span(p.span())?;
                    let joint = u8::from(p.spacing() == Spacing::Joint);
                    // Every Punct char is ASCII.
                    self.buf.extend_from_slice(&[p.as_char() as u8, joint]);
                }
                TokenTree::Literal(l) => {
                    self.buf.push(LITERAL);
                    self.span(l.span())?;
                    self.text(&l)?;
                }
            }
        }
        Ok(())
    }

    fn finish(mut self) -> Result<Encoded, String> {
        let count = u32::try_from(self.spans.len()).map_err(|_| "too many tokens".to_string())?;
        self.buf[..4].copy_from_slice(&count.to_le_bytes());
        Ok(Encoded {
            bytes: self.buf,
            spans: self.spans,
            idents: self.idents,
        })
    }
}

// ---- the engine call ----------------------------------------------------------------------------

/// The engine's output buffer, freed on drop.
struct EngineReply {
    ptr: *mut u8,
    len: usize,
}

impl EngineReply {
    fn call(input: &[u8]) -> Result<EngineReply, String> {
        let mut ptr: *mut u8 = std::ptr::null_mut();
        let mut len = 0usize;
        // SAFETY: the engine reads `input.len()` bytes from `input` and writes a buffer it
        // allocated (or null) and its length through the two pointers; it never unwinds.
        let status =
            unsafe { marrow_derive_error(input.as_ptr(), input.len(), &mut ptr, &mut len) };
        let reply = EngineReply {
            ptr,
            len: if ptr.is_null() { 0 } else { len },
        };
        match status {
            0 if !reply.ptr.is_null() => Ok(reply),
            0 => Err("the engine returned no output".to_string()),
            1 if reply.ptr.is_null() => Err("out of memory".to_string()),
            1 => Err(String::from_utf8_lossy(reply.bytes()).into_owned()),
            other => Err(format!("unexpected engine status {other}")),
        }
    }

    fn bytes(&self) -> &[u8] {
        if self.ptr.is_null() {
            return &[];
        }
        // SAFETY: the engine allocated `len` bytes at `ptr`; they live until drop.
        unsafe { std::slice::from_raw_parts(self.ptr, self.len) }
    }
}

impl Drop for EngineReply {
    fn drop(&mut self) {
        if !self.ptr.is_null() {
            // SAFETY: `ptr` came from the engine and is freed once.
            unsafe { marrow_free(self.ptr) }
        }
    }
}

// ---- output: records -> TokenStream -----------------------------------------------------------

struct Decoder<'a> {
    data: &'a [u8],
    at: usize,
    input: &'a Encoded,
}

/// An open group: where its trees start in the shared buffer, its delimiter and span.
struct OpenGroup {
    first: usize,
    delimiter: Delimiter,
    span: Span,
}

impl<'a> Decoder<'a> {
    fn new(data: &'a [u8], input: &'a Encoded) -> Self {
        Decoder { data, at: 0, input }
    }

    fn run(mut self) -> Result<TokenStream, String> {
        // The trees of every open group, innermost last, in one reused buffer.
        let mut trees: Vec<TokenTree> = Vec::with_capacity(self.data.len() / 8);
        let mut open: Vec<OpenGroup> = Vec::new();
        while self.at < self.data.len() {
            let record_at = self.at;
            self.record(&mut trees, &mut open)
                .map_err(|what| format!("malformed engine output: {what} at byte {record_at}"))?;
        }
        if !open.is_empty() {
            return Err(format!(
                "malformed engine output: unclosed group at byte {}",
                self.at
            ));
        }
        Ok(trees.into_iter().collect())
    }

    /// Reads one record: a token pushed onto `trees`, or a group opened or closed.
    fn record(
        &mut self,
        trees: &mut Vec<TokenTree>,
        open: &mut Vec<OpenGroup>,
    ) -> Result<(), &'static str> {
        match self.u8().ok_or(TRUNCATED)? {
            IDENT => {
                let span = self.span()?;
                let text = self.text()?;
                trees.push(TokenTree::Ident(self.ident(text, span)?));
            }
            PUNCT => {
                let span = self.span()?;
                let c = self.u8().ok_or(TRUNCATED)?;
                let joint = self.u8().ok_or(TRUNCATED)?;
                if !PUNCT_CHARS.contains(&c) {
                    return Err("bad punctuation character");
                }
                let spacing = match joint {
                    0 => Spacing::Alone,
                    1 => Spacing::Joint,
                    _ => return Err("bad spacing flag"),
                };
                let mut punct = Punct::new(c as char, spacing);
                punct.set_span(span);
                trees.push(TokenTree::Punct(punct));
            }
            LITERAL => {
                let span = self.span()?;
                let mut literal = literal(self.text()?).ok_or("bad literal")?;
                literal.set_span(span);
                trees.push(TokenTree::Literal(literal));
            }
            OPEN => {
                let delimiter = delimiter_of(self.u8().ok_or(TRUNCATED)?).ok_or("bad delimiter")?;
                let span = self.span()?;
                open.push(OpenGroup {
                    first: trees.len(),
                    delimiter,
                    span,
                });
            }
            CLOSE => {
                let group = open.pop().ok_or("unbalanced group close")?;
                let stream: TokenStream = trees.drain(group.first..).collect();
                let mut g = Group::new(group.delimiter, stream);
                g.set_span(group.span);
                trees.push(TokenTree::Group(g));
            }
            _ => return Err("unknown record kind"),
        }
        Ok(())
    }

    fn u8(&mut self) -> Option<u8> {
        let b = *self.data.get(self.at)?;
        self.at += 1;
        Some(b)
    }

    fn u32(&mut self) -> Option<u32> {
        let bytes = self.data.get(self.at..self.at + 4)?;
        self.at += 4;
        Some(u32::from_le_bytes([bytes[0], bytes[1], bytes[2], bytes[3]]))
    }

    fn span(&mut self) -> Result<Span, &'static str> {
        let id = self.u32().ok_or(TRUNCATED)?;
        let span = self
            .input
            .spans
            .get((id & !CALL_SITE_RESOLUTION) as usize)
            .copied()
            .ok_or("span id out of range")?;
        // Located at the user's code, resolving names as the call site does.
        Ok(if id & CALL_SITE_RESOLUTION != 0 {
            Span::call_site().located_at(span)
        } else {
            span
        })
    }

    fn text(&mut self) -> Result<&'a str, &'static str> {
        let len = self.u32().ok_or(TRUNCATED)? as usize;
        let end = self.at.checked_add(len).ok_or(TRUNCATED)?;
        let bytes = self.data.get(self.at..end).ok_or(TRUNCATED)?;
        self.at = end;
        std::str::from_utf8(bytes).map_err(|_| "text is not UTF-8")
    }

    fn ident(&self, text: &str, span: Span) -> Result<Ident, &'static str> {
        let (raw, name) = match text.strip_prefix("r#") {
            Some(name) => (true, name),
            None => (false, text),
        };
        let valid = if name.is_ascii() {
            ascii_ident(name.as_bytes(), raw)
        } else {
            self.known_ident(name) || unicode_ident(name)
        };
        if !valid {
            return Err("bad identifier");
        }
        Ok(if raw {
            Ident::new_raw(name, span)
        } else {
            Ident::new(name, span)
        })
    }

    /// Whether `name` is the text of an identifier of the input (without `r#`).
    fn known_ident(&self, name: &str) -> bool {
        self.input.idents.iter().any(|&(start, end)| {
            let seen = &self.input.bytes[start..end];
            seen.strip_prefix(b"r#").unwrap_or(seen) == name.as_bytes()
        })
    }
}

/// What `Ident::new` (and, with `raw`, `Ident::new_raw`) accepts of an ASCII text.
fn ascii_ident(name: &[u8], raw: bool) -> bool {
    let Some((&first, rest)) = name.split_first() else {
        return false;
    };
    if !(first.is_ascii_alphabetic() || first == b'_') {
        return false;
    }
    if !rest.iter().all(|&b| b.is_ascii_alphanumeric() || b == b'_') {
        return false;
    }
    // `_` and the path-segment keywords cannot be raw.
    !(raw && matches!(name, b"_" | b"self" | b"Self" | b"super" | b"crate"))
}

/// A cautious check of a non-ASCII identifier that did not come from the input: a letter or `_`,
/// then letters, digits and `_`. (Identifiers that need combining marks pass only when they are
/// copies of input identifiers.)
fn unicode_ident(name: &str) -> bool {
    let mut chars = name.chars();
    match chars.next() {
        Some(c) if c == '_' || c.is_alphabetic() => chars.all(|c| c == '_' || c.is_alphanumeric()),
        _ => false,
    }
}

/// A literal token from its source text. `Literal::from_str` aborts the expansion with a lexer
/// error on unterminated strings, characters and comments, so the text is checked to be exactly
/// one literal's shape first.
fn literal(text: &str) -> Option<Literal> {
    if !literal_shape(text.as_bytes()) {
        return None;
    }
    text.parse().ok()
}

/// Whether `t` has the shape of one literal token: a number (optionally negative), or a quoted
/// or raw string, byte string, C string, character or byte, each closed exactly once and
/// followed by nothing but a suffix.
fn literal_shape(t: &[u8]) -> bool {
    if let Some(number) = t.strip_prefix(b"-") {
        return number.first().is_some_and(u8::is_ascii_digit) && number_shape(number);
    }
    match t.first() {
        Some(b'0'..=b'9') => number_shape(t),
        Some(b'b' | b'c') if t.get(1) == Some(&b'r') => raw_string_shape(&t[2..]),
        Some(b'r') => raw_string_shape(&t[1..]),
        Some(b'b') if t.get(1) == Some(&b'\'') => quoted_shape(&t[1..], b'\''),
        Some(b'b' | b'c') => t.get(1) == Some(&b'"') && quoted_shape(&t[1..], b'"'),
        Some(b'"') => quoted_shape(t, b'"'),
        Some(b'\'') => quoted_shape(t, b'\''),
        _ => false,
    }
}

/// Digits, letters, `_` and `.`, with a sign only right after an exponent `e`/`E`.
fn number_shape(t: &[u8]) -> bool {
    let mut prev = 0u8;
    for &b in t {
        let ok = b.is_ascii_alphanumeric()
            || b == b'_'
            || b == b'.'
            || (matches!(b, b'+' | b'-') && matches!(prev, b'e' | b'E'));
        if !ok {
            return false;
        }
        prev = b;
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
    let hashes = t.iter().take_while(|&&b| b == b'#').count();
    if hashes > 255 || t.get(hashes) != Some(&b'"') {
        return false;
    }
    let body = &t[hashes + 1..];
    let close = body
        .windows(hashes + 1)
        .position(|w| w[0] == b'"' && w[1..].iter().all(|&b| b == b'#'));
    match close {
        Some(at) => suffix_shape(&body[at + hashes + 1..]),
        None => false,
    }
}

fn suffix_shape(t: &[u8]) -> bool {
    match t.split_first() {
        None => true,
        Some((&first, rest)) => {
            (first.is_ascii_alphabetic() || first == b'_')
                && rest.iter().all(|&b| b.is_ascii_alphanumeric() || b == b'_')
        }
    }
}

#[cfg(test)]
mod tests {
    use super::*;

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
    fn unicode_identifiers_are_checked_cautiously() {
        assert!(unicode_ident("ñame"));
        assert!(unicode_ident("_été2"));
        assert!(!unicode_ident("€"));
        assert!(!unicode_ident("a€"));
        assert!(!unicode_ident("2ñ"));
        assert!(!unicode_ident("a\u{301}")); // a combining mark needs a copy from the input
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
        ];
        for &(text, accepted) in cases {
            assert_eq!(literal_shape(text.as_bytes()), accepted, "{text:?}");
        }
        let many_hashes = format!("r{0}\"x\"{0}", "#".repeat(256));
        assert!(!literal_shape(many_hashes.as_bytes()));
    }
}
