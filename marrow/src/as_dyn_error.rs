//! `value.as_dyn_error()`: any source a generated `source()` returns, as a `dyn Error`.
//!
//! The generated code calls the method on a field (`self.source`), on a reference to one (a match
//! binding, or `self.source.as_ref()?`), and relies on method resolution to find the one impl
//! that fits:
//!
//! - a sized error type `E` is found on the first step and unsized to `dyn Error`;
//! - `Box<dyn Error + ...>` does not implement `Error` itself, so resolution dereferences through
//!   the box to the trait object, which has an impl of its own for each common set of auto traits;
//! - a type that only dereferences to a trait object (a boxed report type) goes the same way;
//! - `Arc<E>` and `&E` implement `Error` in std (and alloc, core), so they are found as themselves.

use core::error::Error;

/// Views a source as `&dyn Error` for `Error::source`.
pub trait AsDynError<'a>: sealed::Sealed {
    fn as_dyn_error(&self) -> &(dyn Error + 'a);
}

impl<'a, E: Error + 'a> AsDynError<'a> for E {
    #[inline]
    fn as_dyn_error(&self) -> &(dyn Error + 'a) {
        self
    }
}

impl<'a> AsDynError<'a> for dyn Error + 'a {
    #[inline]
    fn as_dyn_error(&self) -> &(dyn Error + 'a) {
        self
    }
}

impl<'a> AsDynError<'a> for dyn Error + Send + 'a {
    #[inline]
    fn as_dyn_error(&self) -> &(dyn Error + 'a) {
        self
    }
}

impl<'a> AsDynError<'a> for dyn Error + Sync + 'a {
    #[inline]
    fn as_dyn_error(&self) -> &(dyn Error + 'a) {
        self
    }
}

impl<'a> AsDynError<'a> for dyn Error + Send + Sync + 'a {
    #[inline]
    fn as_dyn_error(&self) -> &(dyn Error + 'a) {
        self
    }
}

mod sealed {
    use core::error::Error;

    pub trait Sealed {}

    impl<E: Error> Sealed for E {}
    impl Sealed for dyn Error + '_ {}
    impl Sealed for dyn Error + Send + '_ {}
    impl Sealed for dyn Error + Sync + '_ {}
    impl Sealed for dyn Error + Send + Sync + '_ {}
}
