use marrow::Error;

#[derive(Error, Debug)]
#[error = "message"]
pub struct NameValue;
