//! `scripts/demo` runs this program: it builds errors of every kind with
//! marrow and prints each message and its `source()` chain.

mod errors;

use std::error::Error;
use std::io;

use errors::{ConfigError, Context, ReadError};

fn show(title: &str, e: &dyn Error) {
    println!("{title}");
    println!("  error: {e}");
    let mut source = e.source();
    while let Some(s) = source {
        println!("  caused by: {s}");
        source = s.source();
    }
}

fn load(path: &str) -> Result<String, ConfigError> {
    let text = std::fs::read_to_string(path)
        .map_err(|source| ReadError { path: path.into(), source })?;
    Ok(text)
}

fn port(text: &str) -> Result<u16, ConfigError> {
    Ok(text.parse::<u16>()?)
}

fn main() {
    if let Err(e) = load("/nonexistent/marrow.toml") {
        show("struct source through #[from]:", &e);
    }
    show(
        "named fields, Debug format:",
        &ConfigError::UnknownKey { line: 12, key: "colour".into() },
    );
    if let Err(e) = port("99999") {
        show("#[from] a std error:", &e);
    }
    show("Option source, absent:", &ConfigError::Missing { key: "name".into(), cause: None });
    show(
        "Option source, present:",
        &ConfigError::Missing { key: "name".into(), cause: Some(io::Error::other("disk unplugged")) },
    );
    show("transparent:", &ConfigError::Io(io::Error::other("the inner message, forwarded")));
    let generic = Context { context: "starting the server".into(), source: ConfigError::Io(io::Error::other("port in use")) };
    show("generic type:", &generic);
}
