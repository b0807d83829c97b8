use marrow::Error;

#[derive(Error, Debug)]
#[error(transparent)]
#[error("both")]
pub struct S(std::io::Error);
