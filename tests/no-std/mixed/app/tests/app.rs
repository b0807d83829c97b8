//! The std crate's errors and the no_std crate's, through `std::error::Error`.
#![cfg_attr(feature = "nightly", feature(error_generic_member_access))]

use std::error::Error as _;
use std::path::PathBuf;

use app::AppError;
use device::DeviceError;

#[test]
fn paths_and_sources() {
    let e = AppError::Read { path: PathBuf::from("/etc/app"), source: std::io::Error::other("gone") };
    assert_eq!(e.to_string(), "cannot read /etc/app");
    assert_eq!(e.source().map(ToString::to_string).as_deref(), Some("gone"));
    let e = AppError::Other("other".into());
    assert_eq!(e.to_string(), "other");
}

#[test]
fn the_no_std_error_is_a_std_error() {
    let e = AppError::from(device::write(0, "1").unwrap_err());
    assert_eq!(e.to_string(), "device failed");
    let device = e.source().unwrap();
    assert!(device.is::<DeviceError>());
    assert_eq!(device.to_string(), "register 0x00 is read-only");

    let e = AppError::from(device::write(3, "x").unwrap_err());
    let mut chain = vec![e.to_string()];
    let mut next = e.source();
    while let Some(cause) = next {
        chain.push(cause.to_string());
        next = cause.source();
    }
    assert_eq!(chain, ["device failed", "bad value for register 3", "invalid digit found in string"]);
}

#[cfg(feature = "nightly")]
#[test]
fn backtraces_in_the_std_crate() {
    use std::backtrace::Backtrace;
    let e = app::Captured::from(DeviceError::ReadOnly(0));
    assert!(std::error::request_ref::<Backtrace>(&e).is_some());
}
