#[error("x")]
pub struct S {
    #[from]
    a: std::io::Error,
    #[from]
    b: std::fmt::Error,
}
