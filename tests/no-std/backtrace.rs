// A backtrace field in a #![no_std] crate: one error, at the field's type.
#![no_std]

use marrow::Error;

pub struct Backtrace;

#[derive(Error)]
#[error("stopped")]
pub struct Stopped {
    pub trace: Backtrace,
}

impl core::fmt::Debug for Stopped {
    fn fmt(&self, f: &mut core::fmt::Formatter<'_>) -> core::fmt::Result {
        f.write_str("Stopped")
    }
}
