//! Error types that every edition crate derives the same way: structs of each
//! shape, enums, generic types, and types named like items of the standard
//! prelude. Written in the part of the language that all four editions share.

use marrow::Error;
use std::fmt;
use std::io;
use std::path::PathBuf;

/// A named source and a path in the message.
#[derive(Error, Debug)]
#[error("cannot read {path}")]
pub struct ReadError {
    /// The file.
    pub path: PathBuf,
    /// Why it failed.
    #[source]
    pub source: io::Error,
}

/// Positional fields, formatted with several traits.
#[derive(Error, Debug)]
#[error("code {0} ({1:?}, {0:#x}, {2:>5}|)")]
pub struct Code(pub u32, pub &'static str, pub char);

/// No fields at all.
#[derive(Error, Debug)]
#[error("unit")]
pub struct Unit;

/// Extra format arguments, one of them reaching a field with `.field`.
#[derive(Error, Debug)]
#[error("{count} of {total} ({percent}%)", percent = .count * 100 / .total)]
pub struct Progress {
    /// Done.
    pub count: u32,
    /// All.
    pub total: u32,
}

/// Forwards message and source to the only field.
#[derive(Error, Debug)]
#[error(transparent)]
pub struct Opaque(#[from] ReadError);

/// One message per variant, `From` conversions, a transparent variant and an
/// optional source.
#[derive(Error, Debug)]
pub enum ConfigError {
    /// The file could not be read.
    #[error("while loading the configuration")]
    Read(#[from] ReadError),
    /// A key nobody knows.
    #[error("line {line}: unknown key {key:?}")]
    UnknownKey {
        /// Line number.
        line: usize,
        /// The key.
        key: String,
    },
    /// A number that did not parse.
    #[error("invalid port {0}")]
    Port(#[from] std::num::ParseIntError),
    /// A value is missing, perhaps because of an I/O error.
    #[error("no value for {key}")]
    Missing {
        /// The key.
        key: String,
        /// What went wrong, if anything did.
        #[source]
        cause: Option<io::Error>,
    },
    /// Formatting failed.
    #[error(transparent)]
    Format(#[from] fmt::Error),
}

/// Display written once for the whole enum.
#[derive(Error, Debug)]
#[error("step {0} failed")]
pub enum Step {
    /// First.
    First(u8),
    /// Second.
    Second(u8),
    /// Has its own message.
    #[error("gave up after {tries} tries")]
    GaveUp {
        /// Attempts.
        tries: u8,
    },
}

/// A generic source: the derive infers `E: std::error::Error + 'static`.
#[derive(Error, Debug)]
#[error("{context}")]
pub struct Context<E> {
    /// What was being done.
    pub context: String,
    /// The error underneath.
    #[source]
    pub source: E,
}

/// Generic fields formatted with `Display` and `Debug`, a lifetime, a const
/// parameter and a where-clause.
#[derive(Error, Debug)]
#[error("{name}: {value:?} of {limit:?}")]
pub struct Limit<'a, T, const N: usize>
where
    T: Clone,
{
    /// Borrowed name.
    pub name: &'a str,
    /// The value.
    pub value: T,
    /// The limits.
    pub limit: [u8; N],
}

/// A generic enum with a transparent variant.
#[derive(Error, Debug)]
pub enum Either<L, R> {
    /// Left, with a source.
    #[error("left: {0}")]
    Left(#[source] L),
    /// Right, invisible.
    #[error(transparent)]
    Right(R),
}

/// The derive beside types, functions and constants that take the names of
/// prelude and `std` items; the generated code must not pick any of them up.
pub mod shadowed {
    #![allow(dead_code, non_snake_case, non_upper_case_globals, unused_macros)]

    use marrow::Error;

    /// Not `std::result::Result`.
    #[derive(Debug)]
    pub struct Result;
    /// Not `std::option::Option`.
    #[derive(Debug)]
    pub struct Option;
    /// Not `std::boxed::Box`.
    #[derive(Debug)]
    pub struct Box;
    /// Not `std::string::String`.
    #[derive(Debug)]
    pub struct String;
    /// Not `Option::Some`.
    pub fn Some() {}
    /// Not `Option::None`.
    pub const None: u8 = 0;
    /// Not `Result::Ok`.
    pub fn Ok() {}
    /// Not `Result::Err`.
    pub fn Err() {}
    /// Not `std::convert::From`.
    pub trait From {}
    /// Not `std::fmt::Display`.
    pub trait Display {}
    /// Not `std::fmt::Debug` (the derive of the same name is still the std one).
    pub trait Debug {}
    /// Not `std::fmt::Formatter`.
    #[derive(Debug)]
    pub struct Formatter;
    /// Not `std::fmt`.
    pub mod fmt {}
    /// Not the `core` crate.
    pub mod core {}
    /// Not `std::error`.
    pub mod error {}
    /// Not `std::backtrace`.
    pub mod backtrace {}
    /// Not `std::write!`.
    macro_rules! write {
        ($($t:tt)*) => {
            compile_error!("the user's write! was called")
        };
    }

    /// An error type named `Error`, deriving `Error`, with a `Result` alias.
    #[derive(Error, Debug)]
    pub enum Error {
        /// A source of the std type.
        #[error("io: {0}")]
        Io(#[from] std::io::Error),
        /// A field whose type is the local `Option`.
        #[error("local option")]
        Local {
            /// The local type, which is not an option.
            value: Option,
        },
        /// An optional source, spelled with the full std path.
        #[error("maybe {code}")]
        Maybe {
            /// Code.
            code: i32,
            /// Cause.
            #[source]
            cause: std::option::Option<std::io::Error>,
        },
        /// Transparent.
        #[error(transparent)]
        Inner(#[from] Inner),
    }

    /// Named like nothing in particular; wrapped by `Error::Inner`.
    #[derive(Error, Debug)]
    #[error("inner {0}")]
    pub struct Inner(pub u8);

    /// A result alias named like the std one.
    pub type Res<T> = std::result::Result<T, Error>;

    /// Uses `?` through the generated `From`.
    ///
    /// # Errors
    ///
    /// Always: an `Error::Io`.
    pub fn read() -> Res<()> {
        std::result::Result::Err(std::io::Error::other("disk"))?;
        std::result::Result::Ok(())
    }
}

#[cfg(test)]
mod tests {
    use super::*;
    use std::error::Error as StdError;

    fn chain(e: &dyn StdError) -> Vec<String> {
        let mut out = vec![e.to_string()];
        let mut cur = e.source();
        while let Some(s) = cur {
            out.push(s.to_string());
            cur = s.source();
        }
        out
    }

    fn read_error() -> ReadError {
        ReadError {
            path: PathBuf::from("/etc/app.toml"),
            source: io::Error::new(io::ErrorKind::NotFound, "not found"),
        }
    }

    #[test]
    fn structs() {
        assert_eq!(chain(&read_error()), ["cannot read /etc/app.toml", "not found"]);
        assert_eq!(Code(26, "z", 'q').to_string(), "code 26 (\"z\", 0x1a,     q|)");
        assert_eq!(Unit.to_string(), "unit");
        assert!(Unit.source().is_none());
        assert_eq!(Progress { count: 3, total: 4 }.to_string(), "3 of 4 (75%)");
        let opaque = Opaque::from(read_error());
        assert_eq!(chain(&opaque), ["cannot read /etc/app.toml", "not found"]);
    }

    #[test]
    fn enums() {
        let e = ConfigError::from(read_error());
        assert_eq!(
            chain(&e),
            ["while loading the configuration", "cannot read /etc/app.toml", "not found"]
        );
        let e = ConfigError::UnknownKey { line: 2, key: "colour".to_owned() };
        assert_eq!(e.to_string(), "line 2: unknown key \"colour\"");
        let e = ConfigError::from("x".parse::<u16>().unwrap_err());
        assert_eq!(chain(&e)[0], "invalid port invalid digit found in string");
        let e = ConfigError::Missing { key: "port".to_owned(), cause: None };
        assert_eq!(chain(&e), ["no value for port"]);
        let e = ConfigError::from(fmt::Error);
        assert_eq!(e.to_string(), fmt::Error.to_string());
        assert_eq!(Step::Second(2).to_string(), "step 2 failed");
        assert_eq!(Step::GaveUp { tries: 3 }.to_string(), "gave up after 3 tries");
    }

    #[test]
    fn generics() {
        let c = Context { context: "loading".to_owned(), source: read_error() };
        assert_eq!(chain(&c), ["loading", "cannot read /etc/app.toml", "not found"]);
        let l = Limit { name: "size", value: 7u8, limit: [1, 9] };
        assert_eq!(l.to_string(), "size: 7 of [1, 9]");
        let e: Either<ReadError, Unit> = Either::Left(read_error());
        assert_eq!(chain(&e)[..2], ["left: cannot read /etc/app.toml", "cannot read /etc/app.toml"]);
        let e: Either<Unit, ReadError> = Either::Right(read_error());
        assert_eq!(chain(&e), ["cannot read /etc/app.toml", "not found"]);
    }

    #[test]
    fn shadowed_names() {
        let e = shadowed::read().unwrap_err();
        assert_eq!(chain(&e), ["io: disk", "disk"]);
        let e = shadowed::Error::Maybe { code: 4, cause: None };
        assert_eq!(e.to_string(), "maybe 4");
        assert!(e.source().is_none());
        let e = shadowed::Error::from(shadowed::Inner(5));
        assert_eq!(e.to_string(), "inner 5");
        let e = shadowed::Error::Local { value: shadowed::Option };
        assert!(e.source().is_none());
    }
}
