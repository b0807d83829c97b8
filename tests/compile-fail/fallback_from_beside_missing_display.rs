#![deny(warnings)]
use marrow::Error;

// The variant without a message is the one error: the #[from] conversions of
// the other variants, an optional one among them, still work.
#[derive(Error, Debug)]
pub enum E {
    #[error("io")]
    Io(#[from] std::io::Error),
    #[error("format")]
    Format {
        #[from]
        source: Option<std::fmt::Error>,
    },
    Unnamed(u8),
}

pub fn read(path: &str) -> Result<String, E> {
    Ok(std::fs::read_to_string(path)?)
}

pub fn format() -> Result<(), E> {
    let mut s = String::new();
    std::fmt::write(&mut s, format_args!("{}", 1))?;
    Ok(())
}
