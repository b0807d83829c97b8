#[source]
pub enum E {
    #[error("a")]
    A,
}
