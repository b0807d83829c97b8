//! The derive in a `#![no_std]` crate of edition 2018; no `extern crate std`.
#![no_std]
#![deny(warnings, missing_docs, unused_qualifications)]
#![deny(clippy::pedantic)]
#![deny(
    rust_2018_idioms,
    missing_debug_implementations,
    single_use_lifetimes,
    trivial_casts,
    unused_lifetimes,
    unused_results,
    unnameable_types
)]
#![forbid(unsafe_code)]

#[path = "../../shared.rs"]
pub mod shared;
