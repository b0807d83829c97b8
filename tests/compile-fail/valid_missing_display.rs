use marrow::Error;

#[derive(Error, Debug)]
pub enum E {
    #[error("a")]
    A,
    B,
}

pub fn shown(e: E) -> String {
    e.to_string()
}
