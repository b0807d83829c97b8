#[error("{a} {0}", return as u8, yield x, _ = x, true && false, x <<= 2, a == b && c != d || !e)]
pub struct Args(u8, String);
