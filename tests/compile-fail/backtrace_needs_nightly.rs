// A backtrace field, found by its type, beside a source: on stable the derive
// reports this one error at the type, and nothing about marrow's internals.
use marrow::Error;

#[derive(Debug, Error)]
#[error("cannot parse the port")]
pub struct PortError {
    source: std::num::ParseIntError,
    backtrace: std::backtrace::Backtrace,
}

// The stand-by impls keep the type an error for the code around it.
pub fn as_error(e: &PortError) -> &dyn std::error::Error {
    e
}
