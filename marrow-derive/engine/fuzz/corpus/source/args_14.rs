#[error("{a} {0}", x . [0] , c, let - [1] = x, if x [{ }] , c, loop [{ }], x [as] u , c, | [a , b] | a)]
pub struct Args(u8, String);
