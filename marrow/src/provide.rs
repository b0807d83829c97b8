//! `source.marrow_provide(request)`: a generated `provide()` passes the request to its source.
//!
//! Called on a field or on a reference to one. The blanket impl covers every error type, trait
//! objects included, so `Box<dyn Error + ...>` and report types that dereference to one reach
//! the trait object through auto-deref.

use core::error::{Error, Request};

/// Forwards a request to `Error::provide` of a source.
pub trait MarrowProvide: sealed::Sealed {
    fn marrow_provide<'a>(&'a self, request: &mut Request<'a>);
}

impl<E: Error + ?Sized> MarrowProvide for E {
    #[inline]
    fn marrow_provide<'a>(&'a self, request: &mut Request<'a>) {
        self.provide(request);
    }
}

mod sealed {
    use core::error::Error;

    pub trait Sealed {}

    impl<E: Error + ?Sized> Sealed for E {}
}
