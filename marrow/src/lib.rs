//! Derive `std::error::Error`, `Display` and `From` for your error types.
//!
//! ```
//! use marrow::Error;
//!
//! #[derive(Debug, Error)]
//! #[error("cannot read {path}")]
//! pub struct ReadError {
//!     path: std::path::PathBuf,
//!     #[source]
//!     source: std::io::Error,
//! }
//! ```
//!
//! `marrow::Error` is the derive alone: it lives in the macro namespace, so it can be imported
//! beside `std::error::Error` in the same module.

#![cfg_attr(marrow_provide, feature(error_generic_member_access))]

mod as_display;
mod as_dyn_error;
#[cfg(marrow_provide)]
mod provide;

pub use marrow_derive::Error;

/// Items named by the code that `#[derive(Error)]` generates. Not a public interface: they can
/// change in any release.
#[doc(hidden)]
pub mod __private {
    pub use crate::as_display::AsDisplay;
    pub use crate::as_dyn_error::AsDynError;
    #[cfg(marrow_provide)]
    pub use crate::provide::MarrowProvide;
}
