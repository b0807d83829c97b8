// A field marked #[backtrace] in an enum: on stable its attribute is blamed.
use marrow::Error;

#[derive(Debug, Error)]
pub enum LoadError {
    #[error("empty")]
    Empty,
    #[error("bad port")]
    Port(#[source] std::num::ParseIntError, #[backtrace] std::backtrace::Backtrace),
}
