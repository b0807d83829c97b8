use marrow::Error;

#[derive(Error, Debug)]
#[error("{}", .0u8)]
pub struct S(u8);
