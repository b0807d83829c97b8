#[error("x")]
pub struct S<'a> {
    #[source]
    cause: std::borrow::Cow<'a, str>,
}
