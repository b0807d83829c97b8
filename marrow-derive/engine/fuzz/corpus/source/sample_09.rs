#[error("x")] #[error("y")] pub struct Twice<T>(T);
