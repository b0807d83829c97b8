//! The derive behind `marrow::Error`.
//!
//! This crate is an implementation detail of the `marrow` crate: depend on `marrow` and write
//! `#[derive(marrow::Error)]`; the generated code names items of `marrow` that this crate cannot
//! provide.
//!
//! The derive itself is a C++ engine compiled by the build script. This crate only carries
//! tokens across, one module per job:
//!
//! - `encode`: the input as records (`wire`: the codes; `engine/entry/wire.hpp` describes the
//!   format), every `Span` kept in a table so that the engine deals in span ids alone;
//! - `ffi`: the engine call, the only `unsafe` code;
//! - `decode`: the engine's answer rebuilt with the real spans, each record checked (`shape`:
//!   identifiers and literals) before it reaches a `proc_macro` constructor that could panic
//!   (a new non-ASCII identifier is judged by the compiler's own check, its panic caught);
//!   anything wrong becomes a compile error.

#![deny(unsafe_code)]

/// `?` for the bridge's own `Result`s: a plain match, where `?` costs two calls per use in an
/// unoptimised build and its traits are compiled anew for every type it is used with.
macro_rules! check {
    ($e:expr) => {
        match $e {
            Ok(value) => value,
            Err(e) => return Err(e),
        }
    };
}

mod decode;
mod encode;
mod ffi;
mod shape;
mod wire;

use std::panic::{self, AssertUnwindSafe};

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};

/// Derives `std::error::Error`, `Display` and `From` for a struct or enum from its `#[error]`,
/// `#[source]`, `#[from]` and `#[backtrace]` attributes, as the `marrow` crate's guide describes.
#[proc_macro_derive(Error, attributes(backtrace, error, from, source))]
pub fn derive_error(input: TokenStream) -> TokenStream {
    let result = panic::catch_unwind(AssertUnwindSafe(|| expand(input)));
    match result {
        Ok(Ok(tokens)) => tokens,
        Ok(Err(message)) => internal_error(&message),
        Err(payload) => {
            let what = if let Some(what) = payload.downcast_ref::<&str>() {
                what
            } else if let Some(what) = payload.downcast_ref::<String>() {
                what.as_str()
            } else {
                "unknown panic"
            };
            internal_error(&format!("panic in the bridge: {what}"))
        }
    }
}

/// What the engine is told about the compiler and the build: the build script's probe for
/// `std::error::Request` sets `marrow_provide` when a backtrace can be provided; `marrow`'s
/// features `std` and `core-error` turn on this crate's features of the same names.
const FLAGS: u8 = {
    let mut flags = 0;
    if !cfg!(marrow_provide) {
        flags |= wire::NO_PROVIDE;
    }
    if !cfg!(feature = "std") {
        flags |= wire::NO_STD;
    }
    if cfg!(feature = "core-error") {
        flags |= wire::CORE_ERROR;
    }
    flags
};

fn expand(input: TokenStream) -> Result<TokenStream, String> {
    let input = check!(encode::encode(input, FLAGS));
    let reply = check!(ffi::EngineReply::call(input.bytes()));
    decode::decode(reply.bytes(), &input)
}

/// `::core::compile_error! { "marrow: internal error: <message>" }` at the call site.
fn internal_error(message: &str) -> TokenStream {
    let text = format!("marrow: internal error: {message}");
    let body = TokenStream::from(TokenTree::Literal(Literal::string(&text)));
    let group = TokenTree::Group(Group::new(Delimiter::Brace, body));
    let mut tokens = TokenStream::new();
    path_separator(&mut tokens);
    push(&mut tokens, ident("core"));
    path_separator(&mut tokens);
    push(&mut tokens, ident("compile_error"));
    push(&mut tokens, punct('!', Spacing::Alone));
    push(&mut tokens, group);
    tokens
}

/// `::`
fn path_separator(tokens: &mut TokenStream) {
    push(tokens, punct(':', Spacing::Joint));
    push(tokens, punct(':', Spacing::Alone));
}

fn punct(c: char, spacing: Spacing) -> TokenTree {
    TokenTree::Punct(Punct::new(c, spacing))
}

fn ident(name: &str) -> TokenTree {
    TokenTree::Ident(Ident::new(name, Span::call_site()))
}

/// Appends one tree, as the decoder's deep groups are built.
fn push(tokens: &mut TokenStream, tree: TokenTree) {
    tokens.extend(Some(tree));
}
