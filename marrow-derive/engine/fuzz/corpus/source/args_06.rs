#[error("{a} {0}", x.0, x.0.1, x.r#type, x.method::<T>(), &raw const x, &raw mut x)]
pub struct Args(u8, String);
