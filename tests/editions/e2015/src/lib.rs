//! The derive in a crate of edition 2015: the derive reached through
//! `#[macro_use] extern crate`, checked against the lints of the move to 2018.
#![deny(warnings, missing_docs, unused_qualifications)]
#![deny(clippy::pedantic)]
// The generated code must keep working in 2018 (`::core` paths, `dyn`).
#![deny(rust_2018_compatibility, missing_debug_implementations, trivial_casts, unused_results)]
#![forbid(unsafe_code)]

#[macro_use]
extern crate marrow;

#[path = "../../shared.rs"]
pub mod shared;

/// What only edition 2015 allows.
pub mod edition {
    // `#[derive(Error)]` with no import: the derive came in by `#[macro_use]`.

    /// A source of a type of a sibling module.
    #[derive(Error, Debug)]
    #[error("wrapped")]
    pub struct Wrapped(#[from] super::shared::ReadError);

    /// `async` is a name in 2015, also in a format string.
    #[allow(keyword_idents)]
    #[derive(Error, Debug)]
    #[error("step {async}")]
    pub struct Step {
        /// Which step.
        pub async: u8,
    }

    #[cfg(test)]
    mod tests {
        use super::*;

        #[test]
        #[allow(keyword_idents)]
        fn edition_keywords_are_names() {
            assert_eq!(Step { async: 2 }.to_string(), "step 2");
        }
        use std::error::Error as StdError;

        #[test]
        fn from_and_source() {
            let w = Wrapped::from(super::super::shared::ReadError {
                path: "p".into(),
                source: ::std::io::Error::other("gone"),
            });
            assert_eq!(w.source().map(ToString::to_string), Some("cannot read p".to_owned()));
        }
    }
}
