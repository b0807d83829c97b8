#[error("x")]
#[from]
#[source]
pub struct S {
    cause: std::io::Error,
}
