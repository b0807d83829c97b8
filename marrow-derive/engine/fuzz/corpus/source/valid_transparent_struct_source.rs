#[error(transparent)]
pub struct S(#[source] std::io::Error);
