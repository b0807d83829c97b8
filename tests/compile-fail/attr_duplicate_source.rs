use marrow::Error;

#[derive(Error, Debug)]
#[error("read failed")]
pub struct ReadError {
    #[source]
    #[source]
    cause: std::io::Error,
}

pub fn question() -> Result<(), Box<dyn std::error::Error>> {
    Err(ReadError { cause: std::io::Error::other("x") })?;
    Ok(())
}
