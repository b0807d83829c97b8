//! End-to-end tests of marrow live in `tests/`; this crate has no items.
