//! The error types of a small configuration loader.

use std::io;
use std::path::PathBuf;

use marrow::Error;

/// A struct with a named source and a path in its message.
#[derive(Error, Debug)]
#[error("cannot read {path}")]
pub struct ReadError {
    pub path: PathBuf,
    #[source]
    pub source: io::Error,
}

/// An enum: one message per variant, `#[from]` conversions, a transparent
/// variant and an optional source.
#[derive(Error, Debug)]
pub enum ConfigError {
    #[error("while loading the configuration")]
    Read(#[from] ReadError),
    #[error("line {line}: unknown key {key:?}")]
    UnknownKey { line: usize, key: String },
    #[error("invalid port {0}")]
    Port(#[from] std::num::ParseIntError),
    #[error("no value for {key}")]
    Missing {
        key: String,
        #[source]
        cause: Option<io::Error>,
    },
    #[error(transparent)]
    Io(io::Error),
}

/// A generic wrapper: the derive infers `E: std::error::Error + 'static`.
#[derive(Error, Debug)]
#[error("{context}")]
pub struct Context<E> {
    pub context: String,
    #[source]
    pub source: E,
}
