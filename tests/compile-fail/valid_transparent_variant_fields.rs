use marrow::Error;

#[derive(Error, Debug)]
pub enum E {
    /// Two fields cannot be transparent.
    #[error(transparent)]
    Two(std::io::Error, u8),
}
