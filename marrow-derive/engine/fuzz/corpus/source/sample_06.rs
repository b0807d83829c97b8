#[error("{a}{b}{c}", a = .a.len(), b = |x: u8| x + 1, c = format!("{}", .c))]
      struct Args { a: String, b: u8, c: u8 }
