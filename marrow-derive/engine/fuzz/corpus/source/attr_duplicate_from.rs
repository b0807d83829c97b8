pub enum Wrapped {
    #[error("io")]
    Io(#[from] #[from] std::io::Error),
}
