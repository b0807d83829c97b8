//! Error types that every `#![no_std]` edition crate derives the same way:
//! each feature of the derive but `Path` fields and backtraces, which need
//! std. Written in the part of the language that all four editions share,
//! with nothing but `core`.

use core::fmt;
use core::num::ParseIntError;
use core::str::Utf8Error;
use marrow::Error;

/// A named source, found by its name, and a field in the message.
#[derive(Error, Debug)]
#[error("cannot parse {what}")]
pub struct ParseError {
    /// What was parsed.
    pub what: &'static str,
    /// Why it failed.
    pub source: ParseIntError,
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
pub struct Opaque(#[from] ParseError);

/// One message per variant, `From` conversions, a transparent variant and an
/// optional source.
#[derive(Error, Debug)]
pub enum DeviceError {
    /// A parse error of a field.
    #[error("while reading the register")]
    Parse(#[from] ParseError),
    /// Bytes that are not text.
    #[error("invalid name")]
    Name(#[source] Utf8Error),
    /// A register nobody knows.
    #[error("register {index}: unknown value {value:?}")]
    Unknown {
        /// The register.
        index: u8,
        /// Its value.
        value: u16,
    },
    /// A value is missing, perhaps because a number did not parse.
    #[error("no value for {key}")]
    Missing {
        /// The key.
        key: &'static str,
        /// What went wrong, if anything did.
        #[source]
        cause: Option<ParseIntError>,
    },
    /// Formatting failed.
    #[error(transparent)]
    Format(#[from] fmt::Error),
}

/// Display written once for the whole enum.
#[derive(Error, Debug)]
#[error("step {0} failed")]
pub enum Step {
    /// The first step.
    First(u8),
    /// The second step.
    Second(u8),
}

/// Bounds inferred from how the parameters are used.
#[derive(Error, Debug)]
#[error("{operation} failed on {key:?}")]
pub struct StoreError<K, E> {
    /// What was done.
    pub operation: &'static str,
    /// The key.
    pub key: K,
    /// Why it failed.
    #[source]
    pub source: E,
}

/// A transparent generic wrapper: `E: Error` and `E: Display`, inferred.
#[derive(Error, Debug)]
#[error(transparent)]
pub struct Wrapped<E>(pub E);

/// A source borrowed for the whole program.
#[derive(Error, Debug)]
#[error("static source")]
pub struct StaticSource(#[source] pub &'static ParseError);

/// A hand-written `Display`: the derive writes only the error trait.
#[derive(Error, Debug)]
pub struct Manual;

impl fmt::Display for Manual {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.write_str("manual")
    }
}
