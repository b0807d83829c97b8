#[error("{a} {0}", a + b, c, a, a, f::<A, B>(x), y, x.method::<T, U>(), y, |a, b| a + b, c)]
pub struct Args(u8, String);
