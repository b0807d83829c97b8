#[error("{a} {0}", x != y, format!("{}", a), b, vec![1, 2][0], b, self.a.b(), Self::new(), crate::f(super::X))]
pub struct Args(u8, String);
