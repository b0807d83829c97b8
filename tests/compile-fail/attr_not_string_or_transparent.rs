use marrow::Error;

#[derive(Error, Debug)]
#[error(Transparent)]
pub struct Capital(std::io::Error);
