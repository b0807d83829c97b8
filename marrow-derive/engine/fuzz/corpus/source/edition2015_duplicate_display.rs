#[error("first")]
#[error("second")]
pub struct Twice {
    pub async: u8,
}
