// edition:2015
// The compile error must name the misuse in a 2015 crate too, where `::core`
// would resolve from the user's crate root.
#[macro_use]
extern crate marrow;

#[derive(Error, Debug)]
#[error("first")]
#[error("second")]
pub struct Twice {
    pub async: u8,
}
