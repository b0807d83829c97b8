//! The derive behind `marrow::Error`.
//!
//! This crate is an implementation detail of the `marrow` crate: depend on `marrow` and write
//! `#[derive(marrow::Error)]`; the generated code names items of `marrow` that this crate cannot
//! provide.
//!
//! The derive itself is a C++ engine compiled by the build script. This file only carries tokens
//! across: it encodes the input as records (the format is described in `engine/entry/wire.hpp`) while
//! keeping every `Span` in a table, so that the engine deals in span ids alone, and it rebuilds
//! the engine's answer with the real spans. Whatever the engine returns is checked before it
//! reaches a `proc_macro` constructor that could panic; anything wrong becomes a compile error.

use std::fmt::{self, Write as _};
use std::panic::{self, AssertUnwindSafe};

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};

extern "C" {
    /// Defined in `engine/entry/lib.cpp`: 0 with output records in `*out`, or 1 with a UTF-8 message
    /// (`*out` may be null after an allocation failure). `*out` is freed with `marrow_free`.
    fn marrow_derive_error(
        input: *const u8,
        input_len: usize,
        out: *mut *mut u8,
        out_len: *mut usize,
    ) -> i32;
    fn marrow_free(buffer: *mut u8);
}

/// Derives `std::error::Error`, `Display` and `From` for a struct or enum from its `#[error]`,
/// `#[source]`, `#[from]` and `#[backtrace]` attributes, as the `marrow` crate's guide describes.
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

// ---- wire records (engine/entry/wire.hpp) -----------------------------------------------------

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

// The bridge is compiled as cargo builds proc macros, without optimisation, and it runs once per
// token: the loops below index bytes and tables directly instead of going through iterator
// adaptors and combinators, each of which would be a function call per byte in such a build.

/// Byte classes for identifiers: `_` and ASCII letters start one, digits continue one, bytes of
/// non-ASCII characters need the slow path.
const OTHER: u8 = 0;
const START: u8 = 1;
const DIGIT: u8 = 2;
const NON_ASCII: u8 = 3;
const IDENT_BYTES: [u8; 256] = ident_bytes();

const fn ident_bytes() -> [u8; 256] {
    let mut table = [OTHER; 256];
    let mut b = 0;
    while b < 256 {
        table[b] = match b as u8 {
            b'a'..=b'z' | b'A'..=b'Z' | b'_' => START,
            b'0'..=b'9' => DIGIT,
            0x80..=0xff => NON_ASCII,
            _ => OTHER,
        };
        b += 1;
    }
    table
}

/// `PUNCT_CHARS` as a table.
const PUNCT_BYTES: [bool; 256] = punct_bytes();

const fn punct_bytes() -> [bool; 256] {
    let mut table = [false; 256];
    let mut i = 0;
    while i < PUNCT_CHARS.len() {
        table[PUNCT_CHARS[i] as usize] = true;
        i += 1;
    }
    table
}

// ---- input: TokenStream -> records ------------------------------------------------------------

struct Encoder {
    buf: Vec<u8>,
    spans: Vec<Span>,
    /// Byte ranges in `buf` of identifiers that are not plain ASCII (rare): the engine may hand
    /// them back, and they are known to be valid.
    idents: Vec<(usize, usize)>,
    literals: Vec<InputLiteral>,
}

/// A literal of the input: its span id, the byte range of its text in the records, and the
/// token. The engine hands most of them back unchanged, and a copy costs no call into the
/// compiler (`Literal::from_str` lexes the text anew).
struct InputLiteral {
    span: u32,
    start: usize,
    end: usize,
    token: Literal,
}

/// The input records with the span table they index.
struct Encoded {
    bytes: Vec<u8>,
    spans: Vec<Span>,
    /// See `Encoder::idents`.
    idents: Vec<(usize, usize)>,
    literals: Vec<InputLiteral>,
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
            literals: Vec::new(),
        }
    }

    /// Adds `span` to the table and writes its id. Ids past `u32::MAX` wrap here; `finish()`
    /// rejects such a table.
    fn span(&mut self, span: Span) -> u32 {
        let id = self.spans.len() as u32;
        self.spans.push(span);
        self.buf.extend_from_slice(&id.to_le_bytes());
        id
    }

    /// Writes a length-prefixed text through `Display`, without a String in between; returns
    /// where the text starts.
    fn text(&mut self, value: &dyn fmt::Display) -> Result<usize, String> {
        let len_at = self.buf.len();
        self.buf.extend_from_slice(&[0; 4]);
        let start = self.buf.len();
        if write!(Sink(&mut self.buf), "{value}").is_err() {
            return Err("cannot print a token".to_string());
        }
        let len = self.buf.len() - start;
        if len > u32::MAX as usize {
            return Err("token too long".to_string());
        }
        self.buf[len_at..start].copy_from_slice(&(len as u32).to_le_bytes());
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
                    self.span(g.span());
                    self.span(g.span_open());
                    self.span(g.span_close());
                    stack.push(g.stream().into_iter());
                }
                TokenTree::Ident(i) => {
                    self.buf.push(IDENT);
                    self.span(i.span());
                    let start = self.text(&i)?;
                    if !self.buf[start..].is_ascii() {
                        self.idents.push((start, self.buf.len()));
                    }
                }
                TokenTree::Punct(p) => {
                    self.buf.push(PUNCT);
                    self.span(p.span());
                    let joint = (p.spacing() == Spacing::Joint) as u8;
                    // Every Punct char is ASCII.
                    self.buf.extend_from_slice(&[p.as_char() as u8, joint]);
                }
                TokenTree::Literal(l) => {
                    self.buf.push(LITERAL);
                    let span = self.span(l.span());
                    let start = self.text(&l)?;
                    let end = self.buf.len();
                    self.literals.push(InputLiteral {
                        span,
                        start,
                        end,
                        token: l,
                    });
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
            literals: self.literals,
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
            unsafe { marrow_derive_error(input.as_ptr(), input.len(), &raw mut ptr, &raw mut len) };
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

/// `?` for the decoder's per-token path: a plain match, where `?` costs two calls per use in an
/// unoptimised build.
macro_rules! check {
    ($e:expr) => {
        match $e {
            Ok(value) => value,
            Err(e) => return Err(e),
        }
    };
}

struct Decoder<'a> {
    data: &'a [u8],
    at: usize,
    input: &'a Encoded,
    spans: &'a [Span],
    /// Spans made for ids with the call-site resolution bit, by id: `located_at` asks the
    /// compiler, and the tokens of one spanned template share a few ids.
    resolved: Vec<(u32, Span)>,
}

/// An open group: where its trees start in the shared buffer, its delimiter and span.
struct OpenGroup {
    first: usize,
    delimiter: Delimiter,
    span: Span,
}

impl<'a> Decoder<'a> {
    fn new(data: &'a [u8], input: &'a Encoded) -> Self {
        Decoder {
            data,
            at: 0,
            input,
            spans: &input.spans,
            resolved: Vec::new(),
        }
    }

    fn run(mut self) -> Result<TokenStream, String> {
        // The trees of every open group, innermost last, in one reused buffer.
        let mut trees: Vec<TokenTree> = Vec::with_capacity(self.data.len() / 8);
        let mut open: Vec<OpenGroup> = Vec::new();
        while self.at < self.data.len() {
            let record_at = self.at;
            if let Err(what) = self.record(&mut trees, &mut open) {
                return Err(format!(
                    "malformed engine output: {what} at byte {record_at}"
                ));
            }
        }
        if !open.is_empty() {
            return Err(format!(
                "malformed engine output: unclosed group at byte {}",
                self.at
            ));
        }
        Ok(trees.into_iter().collect())
    }

    /// Reads one record (`run()` checked that its kind byte is there): a token pushed onto
    /// `trees`, or a group opened or closed.
    fn record(
        &mut self,
        trees: &mut Vec<TokenTree>,
        open: &mut Vec<OpenGroup>,
    ) -> Result<(), &'static str> {
        let kind = self.data[self.at];
        self.at += 1;
        match kind {
            PUNCT => {
                let span = check!(self.span());
                let at = self.at;
                if self.data.len() - at < 2 {
                    return Err(TRUNCATED);
                }
                let c = self.data[at];
                let joint = self.data[at + 1];
                self.at = at + 2;
                if !PUNCT_BYTES[c as usize] {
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
            IDENT => {
                let span = check!(self.span());
                let text = check!(self.text());
                let ident = check!(self.ident(text, span));
                trees.push(TokenTree::Ident(ident));
            }
            LITERAL => {
                let id = check!(self.u32());
                let span = check!(self.span_of(id));
                let text = check!(self.text());
                let mut literal = match self.input_literal(id, text) {
                    Some(copy) => copy,
                    None => match literal(text) {
                        Some(made) => made,
                        None => return Err("bad literal"),
                    },
                };
                literal.set_span(span);
                trees.push(TokenTree::Literal(literal));
            }
            OPEN => {
                if self.at == self.data.len() {
                    return Err(TRUNCATED);
                }
                let code = self.data[self.at];
                self.at += 1;
                let Some(delimiter) = delimiter_of(code) else {
                    return Err("bad delimiter");
                };
                let span = check!(self.span());
                open.push(OpenGroup {
                    first: trees.len(),
                    delimiter,
                    span,
                });
            }
            CLOSE => {
                let Some(group) = open.pop() else {
                    return Err("unbalanced group close");
                };
                let stream = if group.first == trees.len() {
                    TokenStream::new()
                } else {
                    trees.drain(group.first..).collect()
                };
                let mut g = Group::new(group.delimiter, stream);
                g.set_span(group.span);
                trees.push(TokenTree::Group(g));
            }
            _ => return Err("unknown record kind"),
        }
        Ok(())
    }

    fn u32(&mut self) -> Result<u32, &'static str> {
        let at = self.at;
        let d = self.data;
        if d.len() - at < 4 {
            return Err(TRUNCATED);
        }
        self.at = at + 4;
        Ok(d[at] as u32
            | (d[at + 1] as u32) << 8
            | (d[at + 2] as u32) << 16
            | (d[at + 3] as u32) << 24)
    }

    fn span(&mut self) -> Result<Span, &'static str> {
        let id = check!(self.u32());
        self.span_of(id)
    }

    fn span_of(&mut self, id: u32) -> Result<Span, &'static str> {
        let index = (id & !CALL_SITE_RESOLUTION) as usize;
        if index >= self.spans.len() {
            return Err("span id out of range");
        }
        let span = self.spans[index];
        if id & CALL_SITE_RESOLUTION == 0 {
            return Ok(span);
        }
        // Located at the user's code, resolving names as the call site does.
        let mut i = 0;
        while i < self.resolved.len() {
            if self.resolved[i].0 == id {
                return Ok(self.resolved[i].1);
            }
            i += 1;
        }
        let made = Span::call_site().located_at(span);
        self.resolved.push((id, made));
        Ok(made)
    }

    fn text(&mut self) -> Result<&'a [u8], &'static str> {
        let len = check!(self.u32()) as usize;
        let at = self.at;
        if self.data.len() - at < len {
            return Err(TRUNCATED);
        }
        self.at = at + len;
        Ok(&self.data[at..at + len])
    }

    fn ident(&self, text: &[u8], span: Span) -> Result<Ident, &'static str> {
        let raw = text.len() > 2 && text[0] == b'r' && text[1] == b'#';
        let name = if raw { &text[2..] } else { text };
        match scan_ident(name) {
            IdentScan::Valid => {
                if raw && unrawable(name) {
                    return Err("bad identifier");
                }
                // SAFETY: scan_ident found only ASCII letters, digits and `_`.
                let name = unsafe { std::str::from_utf8_unchecked(name) };
                Ok(if raw {
                    Ident::new_raw(name, span)
                } else {
                    Ident::new(name, span)
                })
            }
            IdentScan::Invalid => Err("bad identifier"),
            IdentScan::NonAscii => {
                let name = std::str::from_utf8(name).map_err(|_| "text is not UTF-8")?;
                if !(self.known_ident(name) || unicode_ident(name)) {
                    return Err("bad identifier");
                }
                Ok(if raw {
                    Ident::new_raw(name, span)
                } else {
                    Ident::new(name, span)
                })
            }
        }
    }

    /// Whether `name` is the text of an identifier of the input (without `r#`).
    fn known_ident(&self, name: &str) -> bool {
        self.input.idents.iter().any(|&(start, end)| {
            let seen = &self.input.bytes[start..end];
            seen.strip_prefix(b"r#").unwrap_or(seen) == name.as_bytes()
        })
    }

    /// A copy of the input literal with span id `id` when the engine kept its text.
    fn input_literal(&self, id: u32, text: &[u8]) -> Option<Literal> {
        let literals = &self.input.literals;
        let mut i = 0;
        while i < literals.len() {
            let l = &literals[i];
            if l.span == id {
                return (&self.input.bytes[l.start..l.end] == text).then(|| l.token.clone());
            }
            i += 1;
        }
        None
    }
}

enum IdentScan {
    /// ASCII, and what `Ident::new` accepts.
    Valid,
    Invalid,
    /// Holds bytes of non-ASCII characters: checked on the slow path.
    NonAscii,
}

fn scan_ident(name: &[u8]) -> IdentScan {
    if name.is_empty() {
        return IdentScan::Invalid;
    }
    let mut class = IDENT_BYTES[name[0] as usize];
    if class == DIGIT || class == OTHER {
        return IdentScan::Invalid;
    }
    let mut non_ascii = class == NON_ASCII;
    let mut i = 1;
    while i < name.len() {
        class = IDENT_BYTES[name[i] as usize];
        if class == OTHER {
            return IdentScan::Invalid;
        }
        non_ascii |= class == NON_ASCII;
        i += 1;
    }
    if non_ascii {
        IdentScan::NonAscii
    } else {
        IdentScan::Valid
    }
}

/// `_` and the path-segment keywords cannot be raw.
fn unrawable(name: &[u8]) -> bool {
    matches!(name, b"_" | b"self" | b"Self" | b"super" | b"crate")
}

/// What `Ident::new` (and, with `raw`, `Ident::new_raw`) accepts of an ASCII text.
#[cfg(test)]
fn ascii_ident(name: &[u8], raw: bool) -> bool {
    matches!(scan_ident(name), IdentScan::Valid) && !(raw && unrawable(name))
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
/// one literal's shape first. It also lexes the text in a new source file of the compiler's, so
/// the two shapes the engine writes most, an unsuffixed integer and a plain string, are made
/// with the constructors that give the same token without that.
fn literal(text: &[u8]) -> Option<Literal> {
    if let Some(n) = plain_integer(text) {
        return Some(Literal::u64_unsuffixed(n));
    }
    if plain_string(text) {
        // SAFETY: plain_string found only printable ASCII.
        let body = unsafe { std::str::from_utf8_unchecked(&text[1..text.len() - 1]) };
        return Some(Literal::string(body));
    }
    if !literal_shape(text) {
        return None;
    }
    std::str::from_utf8(text).ok()?.parse().ok()
}

/// `0`, or up to 18 digits without a leading zero: the text `Literal::u64_unsuffixed` writes.
#[allow(clippy::manual_range_contains)] // a call per byte in an unoptimised build
fn plain_integer(t: &[u8]) -> Option<u64> {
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
fn plain_string(t: &[u8]) -> bool {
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
