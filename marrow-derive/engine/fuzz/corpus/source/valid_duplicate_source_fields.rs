#[error("x")]
pub struct S(#[source] std::io::Error, #[source] std::fmt::Error);
