use marrow::Error;

#[derive(Error, Debug)]
#[error("x")]
pub struct S {
    #[error("field")]
    a: u8,
}
