#[error("{a} {0}", .., .., x, ..=b, a..b, a..=b, c, #[attr] x)]
pub struct Args(u8, String);
