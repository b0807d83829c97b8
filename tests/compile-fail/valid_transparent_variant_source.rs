use marrow::Error;

#[derive(Error, Debug)]
pub enum E {
    #[error(transparent)]
    V(#[source] std::io::Error),
}
