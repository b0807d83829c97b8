#[error("{a} {0}", move |x| x, async move { 1 }, async { 1 }.await, static || 1, for<'a> |x: &'a u8| *x, |x: &[u8]| -> usize { x.len() }, n)]
pub struct Args(u8, String);
