pub enum E<'a, T, const N: usize> {
        #[error("borrowed {0}")] Borrowed(&'a str),
        #[error("value {value:?} of {N}")] Value { value: [T; N] },
        #[error("io")] Io(#[from] std::io::Error, std::backtrace::Backtrace),
    }
