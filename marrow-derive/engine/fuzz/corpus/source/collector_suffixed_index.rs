#[error("{}", .0u8)]
pub struct S(u8);
