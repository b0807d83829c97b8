use marrow::Error;

#[derive(Error, Debug)]
#[error("x")]
pub struct S(#[source] std::io::Error, #[source] std::fmt::Error);
