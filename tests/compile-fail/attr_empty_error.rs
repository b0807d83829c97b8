use marrow::Error;

#[derive(Error, Debug)]
#[error()]
pub struct Empty;
