#[error(transparent, x)]
pub struct Extra(std::io::Error);
