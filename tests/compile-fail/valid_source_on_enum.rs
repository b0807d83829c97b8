use marrow::Error;

#[derive(Error, Debug)]
#[source]
pub enum E {
    #[error("a")]
    A,
}
