pub enum TraceError {
    #[error("traced")]
    Traced {
        #[backtrace]
        #[backtrace]
        trace: std::backtrace::Backtrace,
    },
}
