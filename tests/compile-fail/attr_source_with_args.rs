use marrow::Error;

#[derive(Error, Debug)]
#[error("bad")]
pub struct Bad {
    #[source(x)]
    cause: std::io::Error,
}
