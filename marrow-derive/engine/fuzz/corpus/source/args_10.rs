#[error("{a} {0}", continue 'a, x, return, return, x, return x + 1, return != x, return -= 1)]
pub struct Args(u8, String);
