#[error("opt")] struct Opt { #[source] source: Option<std::io::Error>, backtrace: Option<std::backtrace::Backtrace> }
