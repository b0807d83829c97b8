#[error("cannot read {path:?}")] pub struct ReadError { path: std::path::PathBuf, #[source] source: std::io::Error }
