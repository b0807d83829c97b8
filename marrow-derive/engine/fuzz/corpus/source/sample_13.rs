#[error("{}", .4294967296)] pub struct S(u8);
