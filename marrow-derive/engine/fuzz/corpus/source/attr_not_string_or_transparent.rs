#[error(Transparent)]
pub struct Capital(std::io::Error);
