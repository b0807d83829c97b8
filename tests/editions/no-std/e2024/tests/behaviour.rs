//! The no_std crate's errors, used from a test that has std.
#![deny(warnings)]

extern crate marrow_no_std_2024 as lib;

#[path = "../../behaviour.rs"]
mod behaviour;
