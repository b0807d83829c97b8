pub enum E {
    /// Two fields cannot be transparent.
    #[error(transparent)]
    Two(std::io::Error, u8),
}
