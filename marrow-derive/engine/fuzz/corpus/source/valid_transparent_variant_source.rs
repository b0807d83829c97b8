pub enum E {
    #[error(transparent)]
    V(#[source] std::io::Error),
}
