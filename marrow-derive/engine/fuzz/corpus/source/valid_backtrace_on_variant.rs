pub enum E {
    #[error("a")]
    #[backtrace]
    A,
}
