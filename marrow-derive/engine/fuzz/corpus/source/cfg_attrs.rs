#[cfg_attr(test, derive(Clone))]
pub enum E {
  #[cfg(any())] #[error("gone")] Gone,
  #[deprecated] #[error("old {0}")] Old(#[source] std::io::Error),
  #[error("q {path}", path = .path.display())] Q { path: std::path::PathBuf },
}
