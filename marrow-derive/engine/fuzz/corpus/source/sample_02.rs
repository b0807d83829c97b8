#[error("{0} and {1:x}", extra = self.0.len())] struct Pair<T: Clone, U>(T, U) where U: Default;
