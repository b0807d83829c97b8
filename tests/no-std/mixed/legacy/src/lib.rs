//! A std crate of edition 2015, where `::core` paths need care, in a build
//! whose derive names the error trait `::core::error::Error`.
#![deny(warnings, missing_docs, unused_qualifications)]
#![deny(clippy::pedantic)]
#![deny(rust_2018_compatibility, missing_debug_implementations, trivial_casts, unused_results)]

extern crate device;
#[macro_use]
extern crate marrow;

use std::path::PathBuf;

/// A transparent wrapper of the `no_std` crate's error.
#[derive(Error, Debug)]
#[error(transparent)]
pub struct Device(#[from] device::DeviceError);

/// A generic source and a path.
#[derive(Error, Debug)]
#[error("cannot load {path}")]
pub struct Load<E> {
    /// The file.
    pub path: PathBuf,
    /// Why.
    #[source]
    pub source: E,
}

#[cfg(test)]
mod tests {
    use super::{Device, Load};
    use std::error::Error;

    #[test]
    fn transparent_and_generic() {
        let e = Device::from(device::write(0, "1").unwrap_err());
        assert_eq!(e.to_string(), "register 0x00 is read-only");
        assert!(e.source().is_none());
        let e = Load { path: "/p".into(), source: Device::from(device::write(0, "1").unwrap_err()) };
        assert_eq!(e.to_string(), "cannot load /p");
        assert!(e.source().expect("a source").is::<Device>());
    }
}
