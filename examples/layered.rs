//! A library with layered errors: storage, decoding and a service on top.
//!
//! ```text
//! cargo run --example layered
//! ```
//!
//! Each layer has its own error type, and `?` moves an error up one layer through the `From`
//! conversions that `#[from]` generates:
//!
//! - `storage::StorageError`: an I/O error from the disk (`#[error(transparent)]` with
//!   `#[from]`), or a record that is not there;
//! - `codec::DecodeError`: a record whose text is malformed;
//! - `service::Error`: the public error of the library, an opaque struct that is transparent
//!   over a private enum, so the enum can change without breaking users. It offers questions
//!   (`is_not_found`) instead of its variants.
//!
//! `Context<E>` is a generic wrapper that adds a sentence to any error; the derive infers the
//! bound `E: std::error::Error + 'static` for it.

use std::error::Error as StdError;

use marrow::Error;

/// A disk of numbered records, some of them on bad sectors.
mod storage {
    use std::collections::HashMap;
    use std::io;

    use marrow::Error;

    #[derive(Debug, Error)]
    pub enum StorageError {
        #[error("no record {id}")]
        NotFound { id: u32 },
        #[error(transparent)]
        Io(#[from] io::Error),
    }

    pub struct Disk {
        records: HashMap<u32, Result<&'static str, io::ErrorKind>>,
    }

    impl Disk {
        pub fn new() -> Self {
            let records = HashMap::from([
                (1, Ok("widget,12,250")),
                (2, Ok("gadget,many,990")),
                (3, Err(io::ErrorKind::PermissionDenied)),
                (4, Ok("sprocket,7")),
            ]);
            Disk { records }
        }

        fn sector(&self, id: u32) -> io::Result<Option<&'static str>> {
            match self.records.get(&id) {
                None => Ok(None),
                Some(Ok(text)) => Ok(Some(text)),
                Some(Err(kind)) => Err(io::Error::new(*kind, format!("sector of record {id}"))),
            }
        }

        pub fn read(&self, id: u32) -> Result<&'static str, StorageError> {
            // `?` turns the io::Error into StorageError::Io.
            self.sector(id)?.ok_or(StorageError::NotFound { id })
        }
    }
}

/// Records are `name,count,price_in_cents`.
mod codec {
    use std::num::ParseIntError;

    use marrow::Error;

    #[derive(Debug, PartialEq)]
    pub struct Item {
        pub name: String,
        pub count: u32,
        pub cents: u64,
    }

    #[derive(Debug, Error)]
    pub enum DecodeError {
        #[error("expected {expected} fields, found {found}")]
        Fields { expected: usize, found: usize },
        #[error("field `{field}` is not a number")]
        Number {
            field: &'static str,
            #[source]
            cause: ParseIntError,
        },
    }

    fn number<T: std::str::FromStr<Err = ParseIntError>>(
        field: &'static str,
        text: &str,
    ) -> Result<T, DecodeError> {
        text.parse().map_err(|cause| DecodeError::Number { field, cause })
    }

    pub fn decode(text: &str) -> Result<Item, DecodeError> {
        let fields: Vec<&str> = text.split(',').collect();
        let [name, count, cents] = fields[..] else {
            return Err(DecodeError::Fields { expected: 3, found: fields.len() });
        };
        Ok(Item { name: name.to_owned(), count: number("count", count)?, cents: number("cents", cents)? })
    }
}

/// The library's public face.
mod service {
    use marrow::Error;

    use crate::codec::{self, DecodeError, Item};
    use crate::storage::{Disk, StorageError};

    /// What went wrong; ask it with the methods below.
    #[derive(Debug, Error)]
    #[error(transparent)]
    pub struct Error(#[from] Kind);

    #[derive(Debug, Error)]
    enum Kind {
        #[error("item {id} is damaged")]
        Damaged {
            id: u32,
            #[source]
            source: DecodeError,
        },
        // Storage errors pass through with their own message: `?` on a
        // `Result<_, StorageError>` lands here.
        #[error(transparent)]
        Storage(#[from] StorageError),
    }

    impl Error {
        pub fn is_not_found(&self) -> bool {
            matches!(self.0, Kind::Storage(StorageError::NotFound { .. }))
        }
    }

    pub struct Inventory {
        disk: Disk,
    }

    impl Inventory {
        pub fn open() -> Self {
            Inventory { disk: Disk::new() }
        }

        fn item_of(&self, id: u32) -> Result<Item, Kind> {
            let text = self.disk.read(id)?;
            codec::decode(text).map_err(|source| Kind::Damaged { id, source })
        }

        pub fn item(&self, id: u32) -> Result<Item, Error> {
            // `?` turns the private Kind into the public Error.
            Ok(self.item_of(id)?)
        }

        /// The value of a list of items, in cents.
        pub fn value(&self, ids: &[u32]) -> Result<u64, Error> {
            let mut total = 0;
            for &id in ids {
                let item = self.item(id)?;
                total += u64::from(item.count) * item.cents;
            }
            Ok(total)
        }
    }
}

/// Any error, with a sentence about what was being done.
#[derive(Debug, Error)]
#[error("{doing}")]
pub struct Context<E> {
    doing: String,
    #[source]
    source: E,
}

trait ResultExt<T, E> {
    fn context(self, doing: impl FnOnce() -> String) -> Result<T, Context<E>>;
}

impl<T, E> ResultExt<T, E> for Result<T, E> {
    fn context(self, doing: impl FnOnce() -> String) -> Result<T, Context<E>> {
        self.map_err(|source| Context { doing: doing(), source })
    }
}

/// The error, then each cause on its own line.
fn report(error: &dyn StdError) -> Vec<String> {
    let mut lines = vec![error.to_string()];
    let mut cause = error.source();
    while let Some(inner) = cause {
        lines.push(inner.to_string());
        cause = inner.source();
    }
    lines
}

fn main() {
    let inventory = service::Inventory::open();
    for id in 1..=5 {
        match inventory.item(id) {
            Ok(item) => println!("item {id}: {item:?}"),
            Err(error) => {
                let not_found = if error.is_not_found() { " (not found)" } else { "" };
                println!("item {id}: error{not_found}: {}", report(&error).join(": "));
            }
        }
    }

    let order = [1, 4];
    match inventory.value(&order).context(|| format!("pricing order {order:?}")) {
        Ok(cents) => println!("order {order:?} is worth {cents} cents"),
        Err(error) => {
            println!("error: {error}");
            for cause in report(&error).iter().skip(1) {
                println!("  caused by: {cause}");
            }
        }
    }
}

#[cfg(test)]
mod tests {
    use super::*;

    #[test]
    fn each_layer_adds_its_line() {
        let inventory = service::Inventory::open();
        let cases: [(u32, &[&str]); 4] = [
            (2, &["item 2 is damaged", "field `count` is not a number", "invalid digit found in string"]),
            // Transparent layers add nothing: the I/O error shows as itself.
            (3, &["sector of record 3"]),
            (4, &["item 4 is damaged", "expected 3 fields, found 2"]),
            (5, &["no record 5"]),
        ];
        for (id, expected) in cases {
            let error = inventory.item(id).unwrap_err();
            assert_eq!(report(&error), expected, "item {id}");
        }
        assert_eq!(inventory.item(1).unwrap().count, 12);
    }

    #[test]
    fn the_public_error_answers_questions() {
        let inventory = service::Inventory::open();
        assert!(inventory.item(5).unwrap_err().is_not_found());
        assert!(!inventory.item(3).unwrap_err().is_not_found());
        // Transparent all the way down: the public error shows the I/O error's own message
        // and adds no line of its own.
        let error = inventory.item(3).unwrap_err();
        assert_eq!(error.to_string(), "sector of record 3");
        assert!(error.source().is_none());
    }

    #[test]
    fn context_wraps_any_error() {
        let inventory = service::Inventory::open();
        let error = inventory.value(&[1, 4]).context(|| "pricing".to_owned()).unwrap_err();
        assert_eq!(report(&error), ["pricing", "item 4 is damaged", "expected 3 fields, found 2"]);
        assert!(error.source().unwrap().is::<service::Error>());
    }
}
