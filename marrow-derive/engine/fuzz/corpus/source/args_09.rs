#[error("{a} {0}", 'label: loop { }, let x = 1, let Some(ref mut x) = y, break 'a value, break 'a, break)]
pub struct Args(u8, String);
