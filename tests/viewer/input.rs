// Not compiled: tests/viewer/check lays out what marrow-expand generates for
// these derives and compares it with builtin.expected and rustfmt.expected.
use marrow::Error;

/// A message with named and positional arguments, and a source.
#[derive(Error, Debug)]
#[error("cannot read {path}: {}", source.kind())]
pub struct ReadError {
    path: String,
    #[source]
    source: std::io::Error,
}

#[derive(Error, Debug)]
pub enum LoadError<'a, T: Clone> {
    #[error("while reading")]
    Read(#[from] ReadError),
    #[error("line {line}: bad key {key:?} in {raw:#x}")]
    BadKey { line: usize, key: &'a str, raw: u32 },
    #[error(transparent)]
    Other(Box<dyn std::error::Error + Send + Sync + 'static>),
    #[error("{0:?}")]
    Value(T),
}

#[derive(Error, Debug)]
#[error("unit")]
pub struct Unit;

// The derive reports this one: its variant has no message.
#[derive(Error, Debug)]
pub enum Half {
    #[error("first")]
    First,
    Second,
}
