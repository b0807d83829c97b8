use marrow::Error;

#[derive(Error, Debug)]
pub enum Wrapped {
    #[error("io")]
    Io(#[from] #[from] std::io::Error),
}
