//! The README's Rust code blocks, compiled and run as doctests of this crate
//! (`cargo test -p marrow-examples --doc`).

#[cfg(doctest)]
#[doc = include_str!("../README.md")]
pub struct Readme;
