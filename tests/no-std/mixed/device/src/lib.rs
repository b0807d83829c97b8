//! A `#![no_std]` library: its errors implement `core::error::Error`.
#![no_std]
#![deny(warnings, missing_docs, unused_qualifications)]
#![deny(clippy::pedantic)]

use marrow::Error;

/// What a register access can run into.
#[derive(Debug, Error)]
pub enum DeviceError {
    /// A register that cannot be written.
    #[error("register {0:#04x} is read-only")]
    ReadOnly(u8),
    /// A value that did not parse.
    #[error("bad value for register {register}")]
    Value {
        /// The register.
        register: u8,
        /// Why the value did not parse.
        source: core::num::ParseIntError,
    },
    /// Formatting the value failed.
    #[error(transparent)]
    Format(#[from] core::fmt::Error),
}

/// Writes `text`, parsed, to `register`.
///
/// # Errors
///
/// Register 0 is read-only; `text` must be a number.
pub fn write(register: u8, text: &str) -> Result<u16, DeviceError> {
    if register == 0 {
        return Err(DeviceError::ReadOnly(register));
    }
    text.parse().map_err(|source| DeviceError::Value { register, source })
}
