#[error("x")]
pub struct S {
    #[source]
    a: std::io::Error,
    #[from]
    b: std::fmt::Error,
}
