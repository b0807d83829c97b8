//! `field.as_display()`: what a format placeholder naming a field prints.
//!
//! The generated display code binds each field by reference and formats `binding.as_display()`.
//! Paths have no `Display` of their own, so `Path` and `PathBuf` (also behind further references
//! or smart pointers, through auto-deref) print as `Path::display()` does (with the `std` feature);
//! every other `Display` type, sized or not, prints as itself.
//!
//! Resolution, for a binding of type `&T`: the first step looks for an impl on `T` itself, which
//! exists only for `Path` and `PathBuf`; the auto-ref step then finds the blanket impl on `&T`
//! when `T: Display`. A `&Path` field fails both on its first step (`Path` is not `Display`) and
//! resolution dereferences to the `Path` impl.

use core::fmt::Display;
#[cfg(feature = "std")]
use std::path::{self, Path, PathBuf};

/// Adapts a field for a `{field}` placeholder.
pub trait AsDisplay<'a>: sealed::Sealed {
    type Target: Display;

    fn as_display(&'a self) -> Self::Target;
}

impl<'a, T: Display + ?Sized + 'a> AsDisplay<'a> for &T {
    type Target = &'a T;

    #[inline]
    fn as_display(&'a self) -> &'a T {
        self
    }
}

#[cfg(feature = "std")]
impl<'a> AsDisplay<'a> for Path {
    type Target = path::Display<'a>;

    #[inline]
    fn as_display(&'a self) -> path::Display<'a> {
        self.display()
    }
}

#[cfg(feature = "std")]
impl<'a> AsDisplay<'a> for PathBuf {
    type Target = path::Display<'a>;

    #[inline]
    fn as_display(&'a self) -> path::Display<'a> {
        self.display()
    }
}

mod sealed {
    use core::fmt::Display;
    #[cfg(feature = "std")]
    use std::path::{Path, PathBuf};

    pub trait Sealed {}

    impl<T: Display + ?Sized> Sealed for &T {}
    #[cfg(feature = "std")]
    impl Sealed for Path {}
    #[cfg(feature = "std")]
    impl Sealed for PathBuf {}
}
