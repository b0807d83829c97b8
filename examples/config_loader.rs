//! A command-line configuration loader.
//!
//! ```text
//! cargo run --example config_loader              # loads a few sample files
//! cargo run --example config_loader -- app.conf  # loads your own
//! ```
//!
//! The file holds `key = value` lines and `#` comments. Each problem becomes an error that says
//! where it is (`ConfigError`) and, one level down, what it is (`LineError`); `main` prints the
//! whole chain of `source()`s the way a command-line tool reports a failure.

use std::collections::HashMap;
use std::error::Error as _;
use std::fs;
use std::io;
use std::num::ParseIntError;
use std::path::{Path, PathBuf};
use std::process::ExitCode;
use std::str::FromStr;

use marrow::Error;

const MAX_WORKERS: u32 = 64;

/// The loaded configuration.
#[derive(Debug, PartialEq)]
pub struct Config {
    pub name: String,
    pub port: u16,
    pub workers: u32,
    pub log: Option<PathBuf>,
}

/// Where loading failed.
#[derive(Debug, Error)]
pub enum ConfigError {
    #[error("cannot read {path}")]
    Read {
        path: PathBuf,
        #[source]
        source: io::Error,
    },
    #[error("{path}, line {line}")]
    Line {
        path: PathBuf,
        line: usize,
        #[source]
        source: LineError,
    },
    #[error("{path}: `{key}` is not set")]
    Missing { path: PathBuf, key: &'static str },
}

/// What is wrong with one line.
#[derive(Debug, Error)]
pub enum LineError {
    #[error("expected `key = value`, found {0:?}")]
    Syntax(String),
    #[error("unknown key `{0}` (known: {})", KEYS.join(", "))]
    UnknownKey(String),
    #[error("`{key}` was already set on line {first}")]
    Duplicate { key: String, first: usize },
    #[error("invalid value {value:?} for `{key}`")]
    Number {
        key: &'static str,
        value: String,
        source: ParseIntError,
    },
    #[error("`workers` must be between 1 and {max}, not {0}", max = MAX_WORKERS)]
    Workers(u32),
}

const KEYS: [&str; 4] = ["name", "port", "workers", "log"];

/// Reads and checks the configuration file at `path`.
pub fn load(path: &Path) -> Result<Config, ConfigError> {
    let text = fs::read_to_string(path).map_err(|source| ConfigError::Read {
        path: path.to_owned(),
        source,
    })?;
    parse(path, &text)
}

/// Checks the text of a configuration file; `path` is only used in messages.
pub fn parse(path: &Path, text: &str) -> Result<Config, ConfigError> {
    let mut values: HashMap<&'static str, (usize, &str)> = HashMap::new();
    for (index, raw) in text.lines().enumerate() {
        let line = index + 1;
        let at_line = |source| ConfigError::Line { path: path.to_owned(), line, source };
        let content = raw.split('#').next().unwrap_or("").trim();
        if content.is_empty() {
            continue;
        }
        let Some((key, value)) = content.split_once('=') else {
            return Err(at_line(LineError::Syntax(content.to_owned())));
        };
        let key = key.trim();
        let Some(&known) = KEYS.iter().find(|&&k| k == key) else {
            return Err(at_line(LineError::UnknownKey(key.to_owned())));
        };
        if let Some(&(first, _)) = values.get(known) {
            return Err(at_line(LineError::Duplicate { key: key.to_owned(), first }));
        }
        values.insert(known, (line, value.trim()));
    }

    let required = |key: &'static str| {
        values.get(key).copied().ok_or_else(|| ConfigError::Missing { path: path.to_owned(), key })
    };
    let name = required("name")?.1.to_owned();
    let (port, _) = number(path, "port", required("port")?)?;
    let (workers, workers_line) = number(path, "workers", required("workers")?)?;
    if !(1..=MAX_WORKERS).contains(&workers) {
        return Err(ConfigError::Line {
            path: path.to_owned(),
            line: workers_line,
            source: LineError::Workers(workers),
        });
    }
    let log = values.get("log").map(|&(_, value)| PathBuf::from(value));
    Ok(Config { name, port, workers, log })
}

/// Parses the value of `key`, set on `line`, as a number of type `T`.
fn number<T: FromStr<Err = ParseIntError>>(
    path: &Path,
    key: &'static str,
    (line, value): (usize, &str),
) -> Result<(T, usize), ConfigError> {
    match value.parse() {
        Ok(n) => Ok((n, line)),
        Err(source) => Err(ConfigError::Line {
            path: path.to_owned(),
            line,
            source: LineError::Number { key, value: value.to_owned(), source },
        }),
    }
}

/// The error and its chain of causes, one per line.
fn report(error: &ConfigError) -> String {
    let mut out = format!("error: {error}");
    let mut cause = error.source();
    while let Some(inner) = cause {
        out.push_str(&format!("\n  caused by: {inner}"));
        cause = inner.source();
    }
    out
}

const SAMPLES: [(&str, &str); 5] = [
    ("good.conf", "# a service\nname = inventory\nport = 8080\nworkers = 8\nlog = /var/log/inventory.log\n"),
    ("typo.conf", "name = inventory\nprot = 8080\n"),
    ("port.conf", "name = inventory\nport = http\nworkers = 8\n"),
    ("workers.conf", "name = inventory\nport = 8080\nworkers = 500\n"),
    ("twice.conf", "name = a\nport = 1\nname = b\n"),
];

fn main() -> ExitCode {
    if let Some(file) = std::env::args_os().nth(1) {
        return match load(Path::new(&file)) {
            Ok(config) => {
                println!("{config:#?}");
                ExitCode::SUCCESS
            }
            Err(error) => {
                eprintln!("{}", report(&error));
                ExitCode::FAILURE
            }
        };
    }

    // No file given: load the samples from a scratch directory, and one file that is missing.
    let dir = std::env::temp_dir().join(format!("marrow-config-loader-{}", std::process::id()));
    if let Err(error) = fs::create_dir_all(&dir) {
        eprintln!("cannot create {}: {error}", dir.display());
        return ExitCode::FAILURE;
    }
    let mut paths: Vec<PathBuf> = Vec::new();
    for (name, text) in SAMPLES {
        let path = dir.join(name);
        if let Err(error) = fs::write(&path, text) {
            eprintln!("cannot write {}: {error}", path.display());
            return ExitCode::FAILURE;
        }
        paths.push(path);
    }
    paths.push(dir.join("missing.conf"));

    for path in &paths {
        println!("$ config_loader {}", path.display());
        match load(path) {
            Ok(config) => println!("{config:?}"),
            Err(error) => println!("{}", report(&error)),
        }
        println!();
    }
    let _ = fs::remove_dir_all(&dir);
    ExitCode::SUCCESS
}

#[cfg(test)]
mod tests {
    use super::*;

    fn error_of(text: &str) -> String {
        report(&parse(Path::new("app.conf"), text).unwrap_err())
    }

    #[test]
    fn loads_a_good_file() {
        let config = parse(Path::new("app.conf"), SAMPLES[0].1).unwrap();
        assert_eq!(
            config,
            Config {
                name: "inventory".into(),
                port: 8080,
                workers: 8,
                log: Some("/var/log/inventory.log".into()),
            }
        );
    }

    #[test]
    fn reports_where_and_what() {
        let cases = [
            ("name = x\nprot = 1\n", "error: app.conf, line 2\n  caused by: unknown key `prot` (known: name, port, workers, log)"),
            ("name\n", "error: app.conf, line 1\n  caused by: expected `key = value`, found \"name\""),
            ("name = a\nname = b\n", "error: app.conf, line 2\n  caused by: `name` was already set on line 1"),
            (
                "name = a\nport = http\n",
                "error: app.conf, line 2\n  caused by: invalid value \"http\" for `port`\n  caused by: invalid digit found in string",
            ),
            ("name = a\nport = 1\nworkers = 0\n", "error: app.conf, line 3\n  caused by: `workers` must be between 1 and 64, not 0"),
            ("port = 1\n", "error: app.conf: `name` is not set"),
            (
                "name = a\nport = 70000\n",
                "error: app.conf, line 2\n  caused by: invalid value \"70000\" for `port`\n  caused by: number too large to fit in target type",
            ),
        ];
        for (text, expected) in cases {
            assert_eq!(error_of(text), expected, "for {text:?}");
        }
    }

    #[test]
    fn a_missing_file_keeps_the_io_error() {
        let error = load(Path::new("/nonexistent/marrow/app.conf")).unwrap_err();
        assert!(error.to_string().starts_with("cannot read /nonexistent/marrow/app.conf"));
        let io = error.source().and_then(|s| s.downcast_ref::<io::Error>()).unwrap();
        assert_eq!(io.kind(), io::ErrorKind::NotFound);
    }
}
