//! Error types of every shape the derive handles. `tests/expansion/check`
//! expands this file twice, with rustc and with `marrow-expand`, and compares
//! the generated implementations.
#![cfg_attr(feature = "nightly", feature(error_generic_member_access))]

use std::fmt;
use std::io;
use std::path::PathBuf;

use marrow::Error;

#[derive(Error, Debug)]
#[error("cannot read {path}: {source}")]
pub struct ReadError {
    pub path: PathBuf,
    #[source]
    pub source: io::Error,
}

#[derive(Error, Debug)]
#[error("code {0} ({1:?}, {0:#x}), {}", .1.len())]
pub struct Code(pub u32, pub &'static str);

#[derive(Error, Debug)]
#[error("unit")]
pub struct Unit;

#[derive(Error, Debug)]
pub struct NoDisplay {
    source: io::Error,
}

impl fmt::Display for NoDisplay {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.write_str("no display attribute")
    }
}

#[derive(Error, Debug)]
#[error("{count} of {total} ({percent}%), kind {r#type}", percent = .count * 100 / .total)]
pub struct Progress {
    pub count: u32,
    pub total: u32,
    pub r#type: String,
}

#[derive(Error, Debug)]
#[error(transparent)]
pub struct Opaque(#[from] ReadError);

#[derive(Error, Debug)]
#[error("optional {}", .source.is_some())]
pub struct MaybeFrom {
    #[from]
    source: Option<io::Error>,
}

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
    Format(#[from] fmt::Error),
    #[error("boxed")]
    Boxed(#[source] Box<dyn std::error::Error + Send + Sync + 'static>),
}

#[derive(Error, Debug)]
#[error("step {0} failed")]
pub enum Step {
    First(u8),
    Second(u8),
    #[error("gave up after {tries} tries")]
    GaveUp { tries: u8 },
}

#[derive(Error, Debug)]
pub enum Empty {}

#[derive(Error, Debug)]
#[error("{context}")]
pub struct Context<E> {
    pub context: String,
    #[source]
    pub source: E,
}

#[derive(Error, Debug)]
#[error("{name}: {value:?} of {limit:?}")]
pub struct Limit<'a, T, const N: usize>
where
    T: Clone,
{
    pub name: &'a str,
    pub value: T,
    pub limit: [u8; N],
}

#[derive(Error, Debug)]
pub enum Either<L, R> {
    #[error("left: {0}")]
    Left(#[source] L),
    #[error(transparent)]
    Right(R),
    #[error("both {0:?}")]
    Both(Option<L>),
}

pub mod nested {
    use marrow::Error;

    #[derive(Error, Debug)]
    #[error("nested {0}")]
    pub struct Nested(pub u8);
}

#[cfg(feature = "nightly")]
pub mod traced {
    use std::backtrace::Backtrace;

    use marrow::Error;

    #[derive(Error, Debug)]
    #[error("traced")]
    pub struct Traced {
        backtrace: Backtrace,
    }

    #[derive(Error, Debug)]
    #[error("from, traced")]
    pub struct FromTraced {
        #[from]
        source: std::io::Error,
        #[backtrace]
        trace: Option<Backtrace>,
    }

    #[derive(Error, Debug)]
    pub enum TracedEnum {
        #[error("with source")]
        WithSource {
            #[source]
            inner: Traced,
            backtrace: Backtrace,
        },
        #[error("marked")]
        Marked {
            #[backtrace]
            trace: Backtrace,
            #[source]
            inner: Traced,
        },
        #[error("same field")]
        Same(#[from] #[backtrace] Traced),
        #[error("none")]
        None,
    }
}
