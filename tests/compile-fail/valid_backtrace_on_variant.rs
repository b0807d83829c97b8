use marrow::Error;

#[derive(Error, Debug)]
pub enum E {
    #[error("a")]
    #[backtrace]
    A,
}
