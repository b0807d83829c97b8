#[error("{a} {0}", if x { 1 } else { 2 }, y, if x { 1 } else if y { 2 } else { 3 }, z, if x { 1 }, y, match x { _ => 1 }, y, while a < b { a += 1 }, y, for i in 0..n { }, y)]
pub struct Args(u8, String);
