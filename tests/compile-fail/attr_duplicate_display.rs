use marrow::Error;

#[derive(Error, Debug)]
#[error("first")]
#[error("second")]
pub struct Twice;

pub fn shown(e: &Twice) -> String {
    format!("{}", e)
}
