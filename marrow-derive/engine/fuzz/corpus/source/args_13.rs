#[error("{a} {0}", r#match + 1, [a , b] , c, a [+] b , c, a [[[&&]]] b , c, x . [await] , c, x . [f] () , c)]
pub struct Args(u8, String);
