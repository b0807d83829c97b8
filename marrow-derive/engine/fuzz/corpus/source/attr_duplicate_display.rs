#[error("first")]
#[error("second")]
pub struct Twice;
