#![deny(warnings)]
use marrow::Error;

// The duplicate type is the one error: the other #[from] conversion still
// works at every `?` and `From::from`.
#[derive(Error, Debug)]
pub enum E {
    #[error("read")]
    Read(#[from] std::io::Error),
    #[error("write")]
    Write(#[from] std::io::Error),
    #[error("number")]
    Number(#[from] std::num::ParseIntError),
}

pub fn parse(text: &str) -> Result<u8, E> {
    Ok(text.parse()?)
}

pub fn parse_twice(a: &str, b: &str) -> Result<u8, E> {
    let a: u8 = a.parse()?;
    let b: u8 = b.parse().map_err(E::from)?;
    Ok(a.wrapping_add(b))
}

pub fn convert(e: std::num::ParseIntError) -> E {
    E::from(e)
}
