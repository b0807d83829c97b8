//! Input: a `TokenStream` written as records, with every `Span` kept in a table that the records
//! index.

#![forbid(unsafe_code)]

use std::cell::Cell;
use std::fmt::{self, Write as _};

use proc_macro::{Ident, Literal, Spacing, Span, TokenStream, TokenTree};

use crate::wire::{self, CLOSE, IDENT, INPUT_HEADER, LITERAL, OPEN, PUNCT};

/// The input token that a span table entry belongs to. The engine hands tokens back with their
/// span ids, so the copy of an input identifier or literal is found without a search. Matched
/// where it lies, so it derives nothing: every build would check and compile the impls.
pub enum Origin {
    /// Not an identifier's or a literal's span: a punctuation character's, a group's or the
    /// call site.
    Other,
    /// The token and where its text is in the records.
    Ident(Ident, TextAt),
    Literal(Literal, TextAt),
}

/// The largest input, in bytes, that `finish()` accepts: its offsets fit a u32, and so do its
/// span ids with `wire::CALL_SITE_RESOLUTION`'s bit left free, many times over.
const MAX_INPUT: usize = 0x3fff_ffff;

/// The input records with the span table they index; `encode` fills them in place.
pub struct Encoded {
    records: Records,
    /// The span table, by span id.
    pub spans: Vec<SpanEntry>,
}

pub struct SpanEntry {
    pub span: Span,
    pub origin: Origin,
    /// A span located at `span` that resolves names at the call site, once the decoder has
    /// made one: `located_at` asks the compiler, and the tokens of one spanned template share
    /// a few span ids.
    pub at_call_site: Cell<Option<Span>>,
}

/// The byte range of an input token's text in the records. The engine hands many tokens back
/// unchanged, and a copy is cheaper than a new token: `Literal::from_str` lexes the text anew,
/// `Ident::new` interns its text (and asks the compiler to check a non-ASCII one).
pub struct TextAt {
    pub start: u32,
    pub end: u32,
}

impl TextAt {
    /// The text in `bytes`, the records it was written to.
    pub fn of<'a>(&self, bytes: &'a [u8]) -> &'a [u8] {
        &bytes[self.start as usize..self.end as usize]
    }
}

/// The record buffer: `bytes[..len]` holds the records, the rest is zeros to write over. A
/// record is then copied into a range of a slice, a few calls in an unoptimised build, where
/// `Vec::extend_from_slice` takes several times as many.
struct Records {
    bytes: Vec<u8>,
    len: usize,
}

impl Records {
    fn with_capacity(capacity: usize) -> Records {
        let mut records = Records {
            bytes: Vec::new(),
            len: 0,
        };
        records.grow(capacity);
        records
    }

    fn put(&mut self, record: &[u8]) {
        let end = self.len + record.len();
        if end > self.bytes.len() {
            self.grow(end);
        }
        self.bytes[self.len..end].copy_from_slice(record);
        self.len = end;
    }

    fn put_byte(&mut self, byte: u8) {
        if self.len == self.bytes.len() {
            self.grow(self.len + 1);
        }
        self.bytes[self.len] = byte;
        self.len += 1;
    }

    /// Doubles the buffer, or more when `end` needs it. The new one comes zeroed from the
    /// allocator: `Vec::resize` would write the zeros a byte at a time in an unoptimised build.
    fn grow(&mut self, end: usize) {
        let doubled = 2 * self.bytes.len();
        // Not `Ord::max`: to resolve a provided method, rustc lays out all of the trait's impls.
        let size = if end > doubled { end } else { doubled };
        let mut bigger = vec![0; size];
        bigger[..self.len].copy_from_slice(&self.bytes[..self.len]);
        self.bytes = bigger;
    }

    fn bytes(&self) -> &[u8] {
        &self.bytes[..self.len]
    }
}

/// Writes `Display` output straight into the record buffer.
struct Sink<'a>(&'a mut Records);

impl fmt::Write for Sink<'_> {
    fn write_str(&mut self, s: &str) -> fmt::Result {
        self.0.put(s.as_bytes());
        Ok(())
    }
}

/// Encodes `input`; `flags` go into the header (`wire::NO_PROVIDE`).
pub fn encode(input: TokenStream, flags: u8) -> Result<Encoded, String> {
    let mut encoded = Encoded {
        records: Records::with_capacity(4096),
        spans: Vec::with_capacity(256),
    };
    // The span count is written once it is known. The array's type checks the header's size
    // at compile time.
    let header: [u8; INPUT_HEADER] = [0, 0, 0, 0, flags];
    encoded.records.put(&header);
    // Span id 0: the call site.
    encoded.entry(Span::call_site(), Origin::Other);
    check!(encoded.stream(input));
    encoded.finish()
}

impl Encoded {
    /// The input records, as the engine reads them.
    pub fn bytes(&self) -> &[u8] {
        self.records.bytes()
    }

    // Records are put together in arrays and appended whole: each append is several calls in
    // an unoptimised build, whatever its length.

    /// The id of the next span table entry, as written in a record. Ids past `u32::MAX` wrap
    /// here; `finish()` rejects such a table.
    fn next_id(&self) -> [u8; 4] {
        (self.spans.len() as u32).to_le_bytes()
    }

    /// Adds `span` to the table; returns its id as written in a record.
    fn entry(&mut self, span: Span, origin: Origin) -> [u8; 4] {
        let id = self.next_id();
        self.spans.push(SpanEntry {
            span,
            origin,
            at_call_site: Cell::new(None),
        });
        id
    }

    /// Writes the record of an identifier or literal: its kind, the span id, then the text
    /// through `Display`, without a String in between. Returns where the text starts.
    fn text_record(
        &mut self,
        kind: u8,
        id: [u8; 4],
        value: &dyn fmt::Display,
    ) -> Result<usize, String> {
        let records = &mut self.records;
        let len_at = records.len + 5;
        records.put(&[kind, id[0], id[1], id[2], id[3], 0, 0, 0, 0]);
        let start = records.len;
        if write!(Sink(records), "{value}").is_err() {
            return Err(String::from("cannot print a token"));
        }
        let len = records.len - start;
        if len > u32::MAX as usize {
            return Err(String::from("token too long"));
        }
        records.bytes[len_at..start].copy_from_slice(&(len as u32).to_le_bytes());
        Ok(start)
    }

    /// Encodes a stream; groups are walked with an explicit stack, not recursion. (`vec![x]`
    /// would compile a boxed array's code besides the `push` that is needed anyway.)
    fn stream(&mut self, input: TokenStream) -> Result<(), String> {
        let mut stack = Vec::new();
        stack.push(input.into_iter());
        while let Some(top) = stack.last_mut() {
            let Some(tree) = top.next() else {
                stack.pop();
                if !stack.is_empty() {
                    self.records.put_byte(CLOSE);
                }
                continue;
            };
            match tree {
                TokenTree::Group(g) => {
                    let code = wire::delimiter_code(g.delimiter());
                    let [a0, a1, a2, a3] = self.entry(g.span(), Origin::Other);
                    let [b0, b1, b2, b3] = self.entry(g.span_open(), Origin::Other);
                    let [c0, c1, c2, c3] = self.entry(g.span_close(), Origin::Other);
                    self.records
                        .put(&[OPEN, code, a0, a1, a2, a3, b0, b1, b2, b3, c0, c1, c2, c3]);
                    stack.push(g.stream().into_iter());
                }
                // An identifier's or a literal's entry holds the token, added once its text
                // is written.
                TokenTree::Ident(i) => {
                    let start = check!(self.text_record(IDENT, self.next_id(), &i));
                    let end = self.records.len;
                    let at = TextAt {
                        start: start as u32,
                        end: end as u32,
                    };
                    self.entry(i.span(), Origin::Ident(i, at));
                }
                TokenTree::Punct(p) => {
                    let [i0, i1, i2, i3] = self.entry(p.span(), Origin::Other);
                    let joint = (p.spacing() == Spacing::Joint) as u8;
                    // Every Punct char is ASCII.
                    let c = p.as_char() as u8;
                    self.records.put(&[PUNCT, i0, i1, i2, i3, c, joint]);
                }
                TokenTree::Literal(l) => {
                    let start = check!(self.text_record(LITERAL, self.next_id(), &l));
                    let end = self.records.len;
                    let at = TextAt {
                        start: start as u32,
                        end: end as u32,
                    };
                    self.entry(l.span(), Origin::Literal(l, at));
                }
            }
        }
        Ok(())
    }

    fn finish(mut self) -> Result<Encoded, String> {
        // Every token takes more than one byte, so its span id fits a u32 as well as every
        // offset.
        if self.records.len > MAX_INPUT {
            return Err(String::from("input too large"));
        }
        if self.spans.len() > u32::MAX as usize {
            return Err(String::from("too many tokens"));
        }
        let count = self.spans.len() as u32;
        self.records.bytes[..4].copy_from_slice(&count.to_le_bytes());
        Ok(self)
    }
}
