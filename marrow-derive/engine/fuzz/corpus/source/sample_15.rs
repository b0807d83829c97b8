#[error("{r#type} {_0}")] struct Raw { r#type: u8, _0: u8 }
