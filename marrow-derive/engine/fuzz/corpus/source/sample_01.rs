pub enum ConfigError {
        #[error("cannot read {path}")] Read { path: std::path::PathBuf, #[source] source: std::io::Error },
        #[error("line {line}: unknown key {key:?}")] UnknownKey { line: usize, key: String },
        #[error(transparent)] Other(#[from] std::fmt::Error),
    }
