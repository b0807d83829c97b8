//! Output: the engine's records rebuilt as a `TokenStream` with the real spans. Every record is
//! checked before it reaches a `proc_macro` constructor that could panic (but for a new
//! non-ASCII identifier, which only the compiler's own check can judge); a bad one becomes an
//! error message.

#![forbid(unsafe_code)]

use std::panic::{self, AssertUnwindSafe};

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};

use crate::encode::{Encoded, Origin, SpanEntry, TextAt};
use crate::shape::{self, IdentScan};
use crate::wire::{self, CALL_SITE_RESOLUTION, CLOSE, IDENT, LITERAL, OPEN, PUNCT, RESOLVED_IDENT};

const TRUNCATED: &str = "truncated record";

/// The little-endian u32 of four bytes matched in a record, with casts and shifts alone:
/// `u32::from_le_bytes` and a reader function are calls in an unoptimised build.
macro_rules! le_u32 {
    ($b0:expr, $b1:expr, $b2:expr, $b3:expr) => {
        *$b0 as u32 | (*$b1 as u32) << 8 | (*$b2 as u32) << 16 | (*$b3 as u32) << 24
    };
}
const SPAN_OUT_OF_RANGE: &str = "span id out of range";

/// Groups nested deeper than this are read through an explicit stack; those above it by a nested
/// `TokenStream::from_iter` each, which costs native stack per level.
const MAX_NESTED: u32 = 32;

/// Rebuilds the engine's output records; `input` is what the engine was given.
pub fn decode(data: &[u8], input: &Encoded) -> Result<TokenStream, String> {
    let mut decoder = Decoder {
        rest: data,
        len: data.len(),
        input: input.bytes(),
        spans: &input.spans,
        depth: 0,
        failure: None,
    };
    let stream = TokenStream::from_iter(Trees(&mut decoder));
    match decoder.failure {
        Some(message) => Err(message),
        None => Ok(stream),
    }
}

/// The trees of one group (of the whole output at depth 0), decoded as `TokenStream::from_iter`
/// takes them, so that none is buffered on the way: a group inside is made by a nested
/// `from_iter` before it is handed over. Streams are so made innermost first, one compiler call
/// each, as a buffer of all trees would make them.
struct Trees<'d, 'a>(&'d mut Decoder<'a>);

impl Iterator for Trees<'_, '_> {
    type Item = TokenTree;

    fn next(&mut self) -> Option<TokenTree> {
        self.0.next_tree()
    }

    /// `from_iter` walks the trees with `for_each`; the provided one wraps the closure in
    /// another, a call more per tree in an unoptimised build.
    fn for_each<F: FnMut(TokenTree)>(self, mut f: F) {
        while let Some(tree) = self.0.next_tree() {
            f(tree);
        }
    }
}

/// What the engine was given is held as slices: indexing one is a bounds check, where indexing
/// a `Vec` is several calls in an unoptimised build. The records are read off the front of `rest`
/// with slice patterns, which compile to a length check and loads, without the calls of a range
/// index or `get`.
struct Decoder<'a> {
    /// The records not read yet.
    rest: &'a [u8],
    /// The length of the engine's output, for the byte offsets in error messages.
    len: usize,
    /// The input records.
    input: &'a [u8],
    spans: &'a [SpanEntry],
    /// How many groups are open.
    depth: u32,
    /// The error message for the first malformed record; the trees stop there.
    failure: Option<String>,
}

/// A group's opening record: its delimiter and span.
struct OpenGroup {
    delimiter: Delimiter,
    span: Span,
}

impl<'a> Decoder<'a> {
    /// The next tree of the group being read, or `None` at its close (at the end of the output
    /// at depth 0) or at a malformed record, kept in `failure`. A token's record is read here
    /// with slice patterns over `rest`, one for the span id and one for each field after it,
    /// and its span entry looked up once: a reader per field would cost a call and a `Result`
    /// handed up per field in an unoptimised build. Each field is judged as it comes, so a
    /// malformed record is blamed on its first short or bad field.
    fn next_tree(&mut self) -> Option<TokenTree> {
        let record = self.rest;
        let spans = self.spans;
        let made = match record {
            // Span id, then a character and a spacing flag, or (after a resolved identifier's
            // second span id) the text's length and the text.
            [kind @ (PUNCT | IDENT | LITERAL | RESOLVED_IDENT), i0, i1, i2, i3, fields @ ..] => {
                let id = le_u32!(i0, i1, i2, i3);
                let index = (id & !CALL_SITE_RESOLUTION) as usize;
                if index >= spans.len() {
                    return self.failed(SPAN_OUT_OF_RANGE, record);
                }
                let entry = &spans[index];
                let span = if id & CALL_SITE_RESOLUTION == 0 {
                    entry.span
                } else {
                    at_call_site(entry)
                };
                if *kind == PUNCT {
                    let [c, joint, rest @ ..] = fields else {
                        return self.failed(TRUNCATED, record);
                    };
                    if !shape::PUNCT_BYTES[*c as usize] {
                        return self.failed("bad punctuation character", record);
                    }
                    let spacing = match joint {
                        0 => Spacing::Alone,
                        1 => Spacing::Joint,
                        _ => return self.failed("bad spacing flag", record),
                    };
                    let mut punct = Punct::new(*c as char, spacing);
                    punct.set_span(span);
                    self.rest = rest;
                    return Some(TokenTree::Punct(punct));
                }
                // A resolved identifier is located at the first span and resolves names as the
                // second does: the engine refers so to a binding made with another span (a
                // field's name), keeping the location that errors point at. Most often it
                // spells the binding's own name, whose copy it then is.
                let mut origin = &entry.origin;
                let mut span = span;
                let mut fields = fields;
                if *kind == RESOLVED_IDENT {
                    let [a0, a1, a2, a3, rest @ ..] = fields else {
                        return self.failed(TRUNCATED, record);
                    };
                    let at = le_u32!(a0, a1, a2, a3) as usize;
                    if at >= spans.len() {
                        return self.failed(SPAN_OUT_OF_RANGE, record);
                    }
                    let resolution = &spans[at];
                    origin = &resolution.origin;
                    span = span.resolved_at(resolution.span);
                    fields = rest;
                }
                let [n0, n1, n2, n3, rest @ ..] = fields else {
                    return self.failed(TRUNCATED, record);
                };
                let len = le_u32!(n0, n1, n2, n3) as usize;
                if len > rest.len() {
                    return self.failed(TRUNCATED, record);
                }
                // Two range indexes: fewer calls than `split_at` in an unoptimised build, whose
                // checks of the raw parts it makes are calls too.
                self.rest = &rest[len..];
                let text = &rest[..len];
                if *kind == LITERAL {
                    self.literal_like(origin, text, span)
                } else {
                    self.ident_like(origin, text, span)
                }
            }
            [CLOSE, rest @ ..] if self.depth > 0 => {
                self.rest = rest;
                return None;
            }
            [OPEN, rest @ ..] => {
                self.rest = rest;
                return self.group(self.len - record.len());
            }
            [kind, ..] => match *kind {
                // Too short for a span id.
                PUNCT | IDENT | LITERAL | RESOLVED_IDENT => Err(TRUNCATED),
                CLOSE => Err("unbalanced group close"),
                _ => Err("unknown record kind"),
            },
            [] => {
                if self.depth > 0 {
                    self.fail("unclosed group", self.len);
                }
                return None;
            }
        };
        match made {
            Ok(tree) => Some(tree),
            Err(what) => self.failed(what, record),
        }
    }

    /// `None` for a tree whose record, from its kind byte, is malformed as `what` says.
    fn failed(&mut self, what: &str, record: &[u8]) -> Option<TokenTree> {
        self.fail(what, self.len - record.len());
        None
    }

    fn fail(&mut self, what: &str, at: usize) {
        self.failure = Some(format!("malformed engine output: {what} at byte {at}"));
    }

    /// A group, from the rest of its opening record to its close.
    fn group(&mut self, record_at: usize) -> Option<TokenTree> {
        let open = match self.open_record() {
            Ok(open) => open,
            Err(what) => {
                self.fail(what, record_at);
                return None;
            }
        };
        let stream = if self.depth < MAX_NESTED {
            self.depth += 1;
            let stream = TokenStream::from_iter(Trees(self));
            self.depth -= 1;
            stream
        } else {
            self.deep_stream()
        };
        if self.failure.is_some() {
            return None;
        }
        Some(TokenTree::Group(new_group(open, stream)))
    }

    /// The trees of a group opened `MAX_NESTED` levels deep, up to its close, with an explicit
    /// stack of the groups open inside it and their streams so far: nesting as deep as the
    /// input's takes no native stack. Each tree is a compiler call of its own, which is
    /// affordable for groups nested this deep. The groups' records are read here, every other
    /// record by `next_tree`.
    fn deep_stream(&mut self) -> TokenStream {
        let mut own = TokenStream::new();
        let mut open: Vec<(OpenGroup, TokenStream)> = Vec::new();
        loop {
            let record = self.rest;
            let tree = match record {
                [OPEN, rest @ ..] => {
                    self.rest = rest;
                    match self.open_record() {
                        Ok(inner) => {
                            open.push((inner, TokenStream::new()));
                            continue;
                        }
                        Err(what) => {
                            self.failed(what, record);
                            break;
                        }
                    }
                }
                [CLOSE, rest @ ..] => {
                    self.rest = rest;
                    match open.pop() {
                        None => return own,
                        Some((inner, stream)) => TokenTree::Group(new_group(inner, stream)),
                    }
                }
                // At depth > 0 the end of the output is a failure too.
                _ => match self.next_tree() {
                    Some(tree) => tree,
                    None => break,
                },
            };
            let stream = match open.last_mut() {
                Some((_, stream)) => stream,
                None => &mut own,
            };
            stream.extend(Some(tree));
        }
        TokenStream::new()
    }

    /// An identifier spelled `text` with `span`: a copy of the input's identifier that `origin`
    /// names when it is spelled so, else a new one.
    fn ident_like(
        &self,
        origin: &Origin,
        text: &[u8],
        span: Span,
    ) -> Result<TokenTree, &'static str> {
        let copy = match origin {
            Origin::Ident(seen, at) if self.kept(at, text) => Some(seen.clone()),
            _ => None,
        };
        match copy {
            Some(mut copy) => {
                copy.set_span(span);
                Ok(TokenTree::Ident(copy))
            }
            None => ident(text, span),
        }
    }

    /// A literal spelled `text` with `span`: a copy of the input's literal that `origin` names
    /// when it is spelled so, else a new one.
    fn literal_like(
        &self,
        origin: &Origin,
        text: &[u8],
        span: Span,
    ) -> Result<TokenTree, &'static str> {
        let copy = match origin {
            Origin::Literal(seen, at) if self.kept(at, text) => Some(seen.clone()),
            _ => None,
        };
        let mut literal = match copy {
            Some(copy) => copy,
            None => match literal(text) {
                Some(made) => made,
                None => return Err("bad literal"),
            },
        };
        literal.set_span(span);
        Ok(TokenTree::Literal(literal))
    }

    /// The rest of a group's opening record: delimiter code, span id.
    fn open_record(&mut self) -> Result<OpenGroup, &'static str> {
        let [code, fields @ ..] = self.rest else {
            return Err(TRUNCATED);
        };
        let Some(delimiter) = wire::delimiter_of(*code) else {
            return Err("bad delimiter");
        };
        let [i0, i1, i2, i3, rest @ ..] = fields else {
            return Err(TRUNCATED);
        };
        let id = le_u32!(i0, i1, i2, i3);
        let index = (id & !CALL_SITE_RESOLUTION) as usize;
        if index >= self.spans.len() {
            return Err(SPAN_OUT_OF_RANGE);
        }
        let entry = &self.spans[index];
        let span = if id & CALL_SITE_RESOLUTION == 0 {
            entry.span
        } else {
            at_call_site(entry)
        };
        self.rest = rest;
        Ok(OpenGroup { delimiter, span })
    }

    /// Whether the engine kept the text of an input token whose span it handed back: then
    /// the token is copied.
    fn kept(&self, at: &TextAt, text: &[u8]) -> bool {
        at.of(self.input) == text
    }
}

/// A new identifier from its text (with `r#` when raw).
fn ident(text: &[u8], span: Span) -> Result<TokenTree, &'static str> {
    let raw = text.len() > 2 && text[0] == b'r' && text[1] == b'#';
    let name = if raw { &text[2..] } else { text };
    match shape::scan_ident(name) {
        IdentScan::Valid => {
            if raw && shape::unrawable(name) {
                return Err("bad identifier");
            }
            // All ASCII: this cannot fail.
            let Ok(name) = std::str::from_utf8(name) else {
                return Err("text is not UTF-8");
            };
            Ok(TokenTree::Ident(new_ident(name, raw, span)))
        }
        IdentScan::Invalid => Err("bad identifier"),
        IdentScan::NonAscii => {
            let Ok(name) = std::str::from_utf8(name) else {
                return Err("text is not UTF-8");
            };
            // A name the engine read as identifier characters (a placeholder's) or moved
            // from the input to another span: the compiler's own check decides, whose
            // refusal is a panic that leaves nothing half-made.
            let made = panic::catch_unwind(AssertUnwindSafe(|| new_ident(name, raw, span)));
            match made {
                Ok(ident) => Ok(TokenTree::Ident(ident)),
                Err(_) => Err("bad identifier"),
            }
        }
    }
}

/// A span located at the entry's span (the user's code) that resolves names as the call site
/// does.
fn at_call_site(entry: &SpanEntry) -> Span {
    if let Some(made) = entry.at_call_site.get() {
        return made;
    }
    let made = Span::call_site().located_at(entry.span);
    entry.at_call_site.set(Some(made));
    made
}

fn new_group(open: OpenGroup, stream: TokenStream) -> Group {
    let mut group = Group::new(open.delimiter, stream);
    group.set_span(open.span);
    group
}

fn new_ident(name: &str, raw: bool, span: Span) -> Ident {
    if raw {
        Ident::new_raw(name, span)
    } else {
        Ident::new(name, span)
    }
}

/// A literal token from its source text. `Literal::from_str` aborts the expansion with a lexer
/// error on unterminated strings, characters and comments, so the text is checked to be exactly
/// one literal's shape first. It also lexes the text in a new source file of the compiler's, so
/// the two shapes the engine writes most, an unsuffixed integer and a plain string, are made
/// with the constructors that give the same token without that.
fn literal(text: &[u8]) -> Option<Literal> {
    if let Some(n) = shape::plain_integer(text) {
        return Some(Literal::u64_unsuffixed(n));
    }
    if shape::plain_string(text) {
        // Printable ASCII: this cannot fail.
        return match std::str::from_utf8(&text[1..text.len() - 1]) {
            Ok(body) => Some(Literal::string(body)),
            Err(_) => None,
        };
    }
    if !shape::literal_shape(text) {
        return None;
    }
    let Ok(text) = std::str::from_utf8(text) else {
        return None;
    };
    text.parse().ok()
}
