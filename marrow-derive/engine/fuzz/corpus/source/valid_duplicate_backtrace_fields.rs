#[error("x")]
pub struct S {
    #[backtrace]
    a: std::backtrace::Backtrace,
    #[backtrace]
    b: std::backtrace::Backtrace,
}
