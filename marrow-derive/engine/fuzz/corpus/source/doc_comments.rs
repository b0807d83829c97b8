/// docs
#[error("x {y}")]
/// more
pub struct S { /// field
 y: u8 }
