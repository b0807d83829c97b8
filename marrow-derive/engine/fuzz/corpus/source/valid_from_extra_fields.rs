pub enum E {
    #[error("x")]
    V {
        #[from]
        source: std::io::Error,
        trace: Option<std::backtrace::Backtrace>,
    },
}
