// Not compiled: tests/viewer/check runs marrow-expand over this file, whose
// derives inside macro_rules! bodies are templates: skipped, each named on
// stderr, while the derives outside are expanded and the status stays 0.
use marrow::Error;

macro_rules! unit_error {
    ($name:ident, $msg:literal) => {
        #[derive(Debug, Error)]
        #[error($msg)]
        pub struct $name;
    };
}

unit_error!(Refused, "refused");

#[derive(Debug, Error)]
#[error("bad value {0}")]
pub struct BadValue(i32);

mod nested {
    macro_rules! wrapper {
        ($t:ty) => {
            #[derive(Debug, marrow::Error)]
            #[error("wrapped")]
            pub struct Wrapped(#[source] $t);
        };
    }
    wrapper!(std::io::Error);
}
