// Not compiled: scripts/demo shows what marrow-expand reports for it.
use marrow::Error;

#[derive(Error, Debug)]
pub enum Misused {
    #[error("first")]
    #[error("second")]
    Twice,
    #[error("from twice")]
    Both(#[from] std::io::Error, #[from] std::fmt::Error),
}
