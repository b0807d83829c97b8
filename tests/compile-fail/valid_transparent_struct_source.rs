use marrow::Error;

#[derive(Error, Debug)]
#[error(transparent)]
pub struct S(#[source] std::io::Error);
