#[error("bad")]
pub struct Bad {
    #[backtrace = 1]
    trace: std::backtrace::Backtrace,
}
