//! The derive in a `#![no_std]` crate of edition 2015, reached through
//! `#[macro_use] extern crate`; no `extern crate std`.
#![no_std]
#![deny(warnings, missing_docs, unused_qualifications)]
#![deny(clippy::pedantic)]
#![deny(rust_2018_compatibility, missing_debug_implementations, trivial_casts, unused_results)]
#![forbid(unsafe_code)]

#[macro_use]
extern crate marrow;

#[path = "../../shared.rs"]
pub mod shared;

/// Derived with no import: the derive came in by `#[macro_use]`.
#[derive(Error, Debug)]
#[error("wrapped")]
pub struct Wrapped(#[from] shared::ParseError);
