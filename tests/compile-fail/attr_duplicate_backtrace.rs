use marrow::Error;

#[derive(Error, Debug)]
pub enum TraceError {
    #[error("traced")]
    Traced {
        #[backtrace]
        #[backtrace]
        trace: std::backtrace::Backtrace,
    },
}
