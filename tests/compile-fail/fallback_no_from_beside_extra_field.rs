use std::io;

use marrow::Error;

// The #[from] variant holds a field that a conversion cannot fill, so the
// derive refuses the conversion; the one written by hand below is the fix the
// message asks for, and only the derive's error is reported.
#[derive(Error, Debug)]
pub enum E {
    #[error("read {path}")]
    Read {
        #[from]
        source: io::Error,
        path: String,
    },
}

impl From<io::Error> for E {
    fn from(source: io::Error) -> Self {
        E::Read { source, path: String::new() }
    }
}

pub fn read(path: &str) -> Result<String, E> {
    Ok(std::fs::read_to_string(path)?)
}
