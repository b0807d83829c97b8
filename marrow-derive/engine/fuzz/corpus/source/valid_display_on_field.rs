#[error("x")]
pub struct S {
    #[error("field")]
    a: u8,
}
