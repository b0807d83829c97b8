//! The derive in a crate of edition 2021, which also checks that the
//! generated code is ready for the next edition.
#![deny(warnings, missing_docs, unused_qualifications, rust_2024_compatibility)]
// The crate names a field `gen` on purpose; everything else must be ready for 2024.
#![allow(keyword_idents_2024)]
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

/// What edition 2021 allows.
pub mod edition {
    use marrow::Error;

    /// `gen` is a plain identifier until 2024.
    #[derive(Error, Debug)]
    #[error("{gen} generations, {}", .names.join("+"))]
    pub struct Generations {
        /// A field named `gen`.
        pub gen: u32,
        /// Formatted by an extra argument.
        pub names: Vec<String>,
    }

    /// Format arguments that are whole expressions: closures and blocks with
    /// statements.
    #[derive(Error, Debug)]
    #[error(
        "doubled {}, sorted {}",
        .0.iter().map(|n| n * 2).sum::<u32>(),
        { let mut sorted = .0.clone(); sorted.sort_unstable(); format!("{sorted:?}") },
    )]
    pub struct Computed(pub Vec<u32>);

    #[cfg(test)]
    mod tests {
        use super::*;

        #[test]
        fn gen_and_expressions() {
            let g = Generations { gen: 3, names: vec!["a".to_owned(), "b".to_owned()] };
            assert_eq!(g.to_string(), "3 generations, a+b");
            assert_eq!(Computed(vec![3, 1, 2]).to_string(), "doubled 12, sorted [1, 2, 3]");
        }
    }
}
