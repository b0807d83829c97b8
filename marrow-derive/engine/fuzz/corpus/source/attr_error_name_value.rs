#[error = "message"]
pub struct NameValue;
