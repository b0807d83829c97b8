#[error("{a} {0}", for i in 0.. { }, for (a, b) in pairs { }, if let Some(x) = y { x } else { 0 }, z, Point { x: 1 }, y, Point { x: 1 }.x + 1, || 1)]
pub struct Args(u8, String);
