#[error("{a} {0}", &raw, &&x, &mut x, -1, !x, *x = 1)]
pub struct Args(u8, String);
