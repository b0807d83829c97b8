#[error("{}", if .0 { "yes" } else { "no" })] struct Flag(bool);
