#[error(transparent)] pub struct Wrapper(Box<dyn std::error::Error + Send + Sync + 'static>);
