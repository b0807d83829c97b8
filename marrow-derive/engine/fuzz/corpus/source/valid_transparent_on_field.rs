#[error("x")]
pub struct S {
    #[error("field display")]
    a: u8,
    #[error(transparent)]
    b: std::io::Error,
}
