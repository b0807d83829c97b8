#[error("{a} {0}", const { 1 }, unsafe { f() }, x as u8 + 1, y, x?, x.f()?.g, y, x.await)]
pub struct Args(u8, String);
