pub enum E { #[error("a")] A(#[from] std::io::Error), #[error("b")] B(#[from] std::io::Error) }
