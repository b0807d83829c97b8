//! Input: a `TokenStream` written as records, with every `Span` kept in a table that the records
//! index.

#![forbid(unsafe_code)]

use std::fmt::{self, Write as _};

use proc_macro::{Ident, Literal, Spacing, Span, TokenStream, TokenTree};

use crate::wire::{self, CLOSE, IDENT, INPUT_HEADER, LITERAL, OPEN, PUNCT};

/// `Encoded::origin` of a span that is not an identifier's or literal's.
pub const NO_ORIGIN: u32 = u32::MAX;
/// `Encoded::origin` tag of a literal's span; the other bits index `Encoded::literals`.
pub const LITERAL_ORIGIN: u32 = 0x8000_0000;
/// `Encoded::origin` tag of a non-ASCII identifier's span; the other bits index
/// `Encoded::non_ascii_idents`.
pub const NON_ASCII_ORIGIN: u32 = 0x4000_0000;
/// The index bits of an origin.
pub const ORIGIN_INDEX: u32 = 0x3fff_ffff;

/// The input records with the span table they index.
pub struct Encoded {
    pub bytes: Vec<u8>,
    pub spans: Vec<Span>,
    /// By span id: the input token that the span belongs to, for literals and non-ASCII
    /// identifiers (`LITERAL_ORIGIN` or `NON_ASCII_ORIGIN` and an index), else `NO_ORIGIN`. The
    /// engine hands tokens back with their span ids, so the copy of an input token is found
    /// without a search.
    pub origin: Vec<u32>,
    pub literals: Vec<InputToken<Literal>>,
    /// The identifiers that are not plain ASCII (rare). The engine may hand them back, also
    /// under other spans, and they are known to be valid: `Ident::new` would ask the compiler
    /// to check each anew.
    pub non_ascii_idents: Vec<InputToken<Ident>>,
}

/// A token of the input and the byte range of its text in the records. The engine hands most
/// literals back unchanged, and a copy costs no call into the compiler (`Literal::from_str`
/// lexes the text anew).
pub struct InputToken<T> {
    pub start: usize,
    pub end: usize,
    pub token: T,
}

/// Writes `Display` output straight into the record buffer.
struct Sink<'a>(&'a mut Vec<u8>);

impl fmt::Write for Sink<'_> {
    fn write_str(&mut self, s: &str) -> fmt::Result {
        self.0.extend_from_slice(s.as_bytes());
        Ok(())
    }
}

/// Encodes `input`; `flags` go into the header (`wire::NO_PROVIDE`).
pub fn encode(input: TokenStream, flags: u8) -> Result<Encoded, String> {
    let mut encoder = Encoder {
        out: Encoded {
            bytes: Vec::with_capacity(4096),
            spans: Vec::with_capacity(256),
            origin: Vec::with_capacity(256),
            literals: Vec::new(),
            non_ascii_idents: Vec::new(),
        },
    };
    // The span count is written once it is known.
    encoder.out.bytes.extend_from_slice(&[0, 0, 0, 0, flags]);
    debug_assert_eq!(encoder.out.bytes.len(), INPUT_HEADER);
    // Span id 0: the call site.
    encoder.out.spans.push(Span::call_site());
    encoder.out.origin.push(NO_ORIGIN);
    encoder.stream(input)?;
    encoder.finish()
}

struct Encoder {
    out: Encoded,
}

impl Encoder {
    /// Adds `span` to the table and writes its id. Ids past `u32::MAX` wrap here; `finish()`
    /// rejects such a table.
    fn span(&mut self, span: Span, origin: u32) -> u32 {
        let id = self.out.spans.len() as u32;
        self.out.spans.push(span);
        self.out.origin.push(origin);
        self.out.bytes.extend_from_slice(&id.to_le_bytes());
        id
    }

    /// Writes a length-prefixed text through `Display`, without a String in between; returns
    /// where the text starts.
    fn text(&mut self, value: &dyn fmt::Display) -> Result<usize, String> {
        let buf = &mut self.out.bytes;
        let len_at = buf.len();
        buf.extend_from_slice(&[0; 4]);
        let start = buf.len();
        if write!(Sink(buf), "{value}").is_err() {
            return Err("cannot print a token".to_string());
        }
        let len = buf.len() - start;
        if len > u32::MAX as usize {
            return Err("token too long".to_string());
        }
        buf[len_at..start].copy_from_slice(&(len as u32).to_le_bytes());
        Ok(start)
    }

    /// Encodes a stream; groups are walked with an explicit stack, not recursion.
    fn stream(&mut self, input: TokenStream) -> Result<(), String> {
        let mut stack = vec![input.into_iter()];
        while let Some(top) = stack.last_mut() {
            let Some(tree) = top.next() else {
                stack.pop();
                if !stack.is_empty() {
                    self.out.bytes.push(CLOSE);
                }
                continue;
            };
            match tree {
                TokenTree::Group(g) => {
                    let code = wire::delimiter_code(g.delimiter());
                    self.out.bytes.extend_from_slice(&[OPEN, code]);
                    self.span(g.span(), NO_ORIGIN);
                    self.span(g.span_open(), NO_ORIGIN);
                    self.span(g.span_close(), NO_ORIGIN);
                    stack.push(g.stream().into_iter());
                }
                TokenTree::Ident(i) => {
                    self.out.bytes.push(IDENT);
                    self.span(i.span(), NO_ORIGIN);
                    let start = self.text(&i)?;
                    if !self.out.bytes[start..].is_ascii() {
                        let index = self.out.non_ascii_idents.len() as u32;
                        let last = self.out.origin.len() - 1;
                        self.out.origin[last] = NON_ASCII_ORIGIN | index;
                        let end = self.out.bytes.len();
                        self.out.non_ascii_idents.push(InputToken {
                            start,
                            end,
                            token: i,
                        });
                    }
                }
                TokenTree::Punct(p) => {
                    self.out.bytes.push(PUNCT);
                    self.span(p.span(), NO_ORIGIN);
                    let joint = (p.spacing() == Spacing::Joint) as u8;
                    // Every Punct char is ASCII.
                    self.out
                        .bytes
                        .extend_from_slice(&[p.as_char() as u8, joint]);
                }
                TokenTree::Literal(l) => {
                    self.out.bytes.push(LITERAL);
                    let index = self.out.literals.len() as u32;
                    self.span(l.span(), LITERAL_ORIGIN | index);
                    let start = self.text(&l)?;
                    let end = self.out.bytes.len();
                    self.out.literals.push(InputToken {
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
        // Every token takes more than one byte, so its index in `literals` or
        // `non_ascii_idents` fits the index bits of an origin.
        if self.out.bytes.len() > ORIGIN_INDEX as usize {
            return Err("input too large".to_string());
        }
        let count =
            u32::try_from(self.out.spans.len()).map_err(|_| "too many tokens".to_string())?;
        self.out.bytes[..4].copy_from_slice(&count.to_le_bytes());
        Ok(self.out)
    }
}
