#[error(transparent)]
#[error("both")]
pub struct S(std::io::Error);
