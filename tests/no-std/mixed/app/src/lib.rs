//! A std crate in a build with a `#![no_std]` one: what needs std (paths in a
//! message, backtraces on nightly) still works though the derive names the
//! error trait `::core::error::Error` here too.
#![cfg_attr(feature = "nightly", feature(error_generic_member_access))]
#![deny(warnings, missing_docs, unused_qualifications)]
#![deny(clippy::pedantic)]

use std::path::PathBuf;

use marrow::Error;

/// The application's errors, the device's among them.
#[derive(Debug, Error)]
pub enum AppError {
    /// A file that could not be read.
    #[error("cannot read {path}")]
    Read {
        /// The file.
        path: PathBuf,
        /// Why.
        #[source]
        source: std::io::Error,
    },
    /// The device failed.
    #[error("device failed")]
    Device(#[from] device::DeviceError),
    /// Anything else.
    #[error(transparent)]
    Other(#[from] Box<dyn std::error::Error + Send + Sync>),
}

/// A device error with the backtrace of where it was converted.
#[cfg(feature = "nightly")]
#[derive(Debug, Error)]
#[error("captured")]
pub struct Captured {
    #[from]
    source: device::DeviceError,
    backtrace: std::backtrace::Backtrace,
}
