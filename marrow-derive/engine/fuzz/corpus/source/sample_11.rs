#[error("x")] pub struct S<'a> { #[source] source: &'a dyn std::error::Error }
