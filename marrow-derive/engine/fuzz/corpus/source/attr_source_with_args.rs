#[error("bad")]
pub struct Bad {
    #[source(x)]
    cause: std::io::Error,
}
