//! The derive in a crate of edition 2024.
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

/// What edition 2024 changes.
pub mod edition {
    use marrow::Error;

    /// `gen` is reserved in 2024: the field and the placeholder use `r#gen`.
    #[derive(Error, Debug)]
    #[error("{r#gen} generations")]
    pub struct Generations {
        /// A field named `gen`.
        pub r#gen: u32,
    }

    /// A format string and a type handed through `macro_rules!` fragments
    /// (`expr` fragments match more in 2024).
    macro_rules! declare {
        ($name:ident, $message:expr, $source:ty) => {
            /// Declared by a macro.
            #[derive(Error, Debug)]
            #[error($message)]
            pub struct $name(#[source] pub $source);
        };
    }

    declare!(FromMacro, "declared by a macro", std::io::Error);

    #[cfg(test)]
    mod tests {
        use super::*;
        use std::error::Error as _;

        #[test]
        fn gen_and_macro_fragments() {
            assert_eq!(Generations { r#gen: 2 }.to_string(), "2 generations");
            let e = FromMacro(std::io::Error::other("inner"));
            assert_eq!(e.to_string(), "declared by a macro");
            assert!(e.source().is_some());
        }
    }
}
