//! The derive in a crate of edition 2018: raw identifiers for the newly
//! reserved keywords, and `crate::` paths.
#![deny(warnings, missing_docs, unused_qualifications)]
#![deny(clippy::pedantic)]
// Lints that strict crates turn on and that derived code could trip.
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

/// What edition 2018 adds.
pub mod edition {
    use marrow::Error;

    /// Fields named by raw identifiers, named in the format string the same way.
    #[derive(Error, Debug)]
    #[error("{r#async}/{r#await}/{r#try}/{r#dyn}/{r#type}")]
    pub struct Keywords {
        /// `async` is reserved since 2018.
        pub r#async: u8,
        /// `await` is reserved since 2018.
        pub r#await: u8,
        /// `try` is reserved since 2018.
        pub r#try: u8,
        /// `dyn` is reserved since 2018.
        pub r#dyn: u8,
        /// `type` always was.
        pub r#type: u8,
    }

    /// A source named through `crate::`.
    #[derive(Error, Debug)]
    #[error("wrapped")]
    pub struct Wrapped(#[from] crate::shared::ReadError);

    #[cfg(test)]
    mod tests {
        use super::*;
        use std::error::Error as _;

        #[test]
        fn raw_identifiers_and_paths() {
            let k = Keywords { r#async: 1, r#await: 2, r#try: 3, r#dyn: 4, r#type: 5 };
            assert_eq!(k.to_string(), "1/2/3/4/5");
            let w = Wrapped::from(crate::shared::ReadError {
                path: "p".into(),
                source: std::io::Error::other("gone"),
            });
            assert_eq!(w.source().map(ToString::to_string), Some("cannot read p".to_owned()));
        }
    }
}
