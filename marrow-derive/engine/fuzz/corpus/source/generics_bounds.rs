pub enum E<'a, T: Clone + 'a, U = u8, const N: usize = 3> where T: Iterator<Item = U>, for<'b> &'b T: Fn(&'b u8) -> u8 {
  #[error("{0} {1:?}")] A(T, [U; N]),
  #[error(transparent)] B(#[from] Box<dyn std::error::Error + Send + Sync + 'static>),
}
