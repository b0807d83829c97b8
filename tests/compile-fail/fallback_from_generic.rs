#![deny(warnings)]
use marrow::Error;

// A generic struct with a where-clause and a misused attribute: its From
// impl keeps the impl generics and the user's where-clause.
#[derive(Error, Debug)]
#[error("wrapped")]
#[source]
pub struct Wrapped<'a, T>
where
    T: std::fmt::Debug,
{
    #[from]
    source: std::io::Error,
    #[backtrace]
    _marker: Option<std::marker::PhantomData<&'a T>>,
}

pub fn open<'a, T: std::fmt::Debug>(path: &str) -> Result<std::fs::File, Wrapped<'a, T>> {
    Ok(std::fs::File::open(path)?)
}
