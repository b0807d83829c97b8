//! What the types of the shared module do, tested with std on hand: the
//! library under test (`lib`) is `#![no_std]`, its tests need not be. The
//! derive implemented `core::error::Error`: `std::error::Error` is that trait.

use std::error::Error;
use lib::shared::{
    Code, DeviceError, Manual, Opaque, ParseError, Progress, StaticSource, Step, StoreError, Unit,
    Wrapped,
};

fn parse_error() -> ParseError {
    ParseError { what: "port", source: "x".parse::<u16>().unwrap_err() }
}

fn source_text(e: &dyn Error) -> Option<String> {
    e.source().map(ToString::to_string)
}

#[test]
fn messages() {
    assert_eq!(parse_error().to_string(), "cannot parse port");
    assert_eq!(Code(255, "r", 'z').to_string(), "code 255 (\"r\", 0xff,     z|)");
    assert_eq!(Unit.to_string(), "unit");
    assert_eq!(Progress { count: 1, total: 4 }.to_string(), "1 of 4 (25%)");
    assert_eq!(DeviceError::Unknown { index: 3, value: 7 }.to_string(), "register 3: unknown value 7");
    assert_eq!(Step::Second(2).to_string(), "step 2 failed");
    assert_eq!(Manual.to_string(), "manual");
}

#[test]
fn sources_through_core_error() {
    let e = parse_error();
    assert_eq!(source_text(&e), Some("invalid digit found in string".to_owned()));
    assert!(source_text(&Unit).is_none());
    let missing = DeviceError::Missing { key: "k", cause: None };
    assert_eq!(missing.to_string(), "no value for k");
    assert!(source_text(&missing).is_none());
    let not_text = String::from_utf8(vec![0xff]).unwrap_err().utf8_error();
    let name = DeviceError::Name(not_text);
    assert!(name.source().is_some_and(|s| s.is::<std::str::Utf8Error>()));
    let inner: &'static ParseError = Box::leak(Box::new(parse_error()));
    assert_eq!(source_text(&StaticSource(inner)), Some("cannot parse port".to_owned()));
}

#[test]
fn conversions_and_transparent() {
    let opaque = Opaque::from(parse_error());
    assert_eq!(opaque.to_string(), "cannot parse port");
    assert_eq!(source_text(&opaque), Some("invalid digit found in string".to_owned()));
    let device = DeviceError::from(parse_error());
    assert_eq!(source_text(&device), Some("cannot parse port".to_owned()));
    let format = DeviceError::from(std::fmt::Error);
    assert_eq!(format.to_string(), std::fmt::Error.to_string());
}

#[test]
fn generics() {
    let e = StoreError { operation: "get", key: 42_u32, source: std::fmt::Error };
    assert_eq!(e.to_string(), "get failed on 42");
    assert!(e.source().is_some_and(|s| s.is::<std::fmt::Error>()));
    let w = Wrapped(parse_error());
    assert_eq!(w.to_string(), "cannot parse port");
    assert!(w.source().is_some_and(|s| s.is::<std::num::ParseIntError>()));
}
