#[error(transparent)]
pub struct S;
