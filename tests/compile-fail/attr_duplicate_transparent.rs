use marrow::Error;

#[derive(Error, Debug)]
#[error(transparent)]
#[error(transparent)]
pub struct Wrapper(std::io::Error);

pub fn boxed(e: Wrapper) -> Box<dyn std::error::Error> {
    Box::new(e)
}
