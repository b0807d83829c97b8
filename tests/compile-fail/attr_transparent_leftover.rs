use marrow::Error;

#[derive(Error, Debug)]
#[error(transparent, x)]
pub struct Extra(std::io::Error);
