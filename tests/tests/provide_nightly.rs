//! `provide` on nightly: the derive offers the backtrace of a struct and of
//! each enum arm, and forwards the request to the source first.
#![cfg(marrow_provide)]
#![cfg_attr(marrow_provide, feature(error_generic_member_access))]

use std::backtrace::Backtrace;
use std::error::{request_ref, Error as StdError};
use std::io;

use marrow::Error;

fn trace_of(e: &dyn StdError) -> Option<*const Backtrace> {
    request_ref::<Backtrace>(e).map(|b| b as *const Backtrace)
}

#[derive(Error, Debug)]
#[error("traced")]
pub struct Traced {
    pub backtrace: Backtrace,
}

#[derive(Error, Debug)]
#[error("maybe traced")]
pub struct MaybeTraced {
    #[backtrace]
    pub trace: Option<Backtrace>,
}

#[derive(Error, Debug)]
#[error("outer")]
pub struct Outer {
    #[source]
    pub inner: Traced,
    pub backtrace: Backtrace,
}

#[derive(Error, Debug)]
#[error("from with a trace")]
pub struct FromTraced {
    #[from]
    pub source: io::Error,
    pub backtrace: Backtrace,
}

#[derive(Error, Debug)]
#[error("from with an optional trace")]
pub struct FromMaybeTraced {
    #[from]
    pub source: io::Error,
    #[backtrace]
    pub trace: Option<Backtrace>,
}

#[test]
fn struct_offers_its_backtrace() {
    let t = Traced { backtrace: Backtrace::capture() };
    assert_eq!(trace_of(&t), Some(&t.backtrace as *const _));
    let m = MaybeTraced { trace: None };
    assert_eq!(trace_of(&m), None);
    let m = MaybeTraced { trace: Some(Backtrace::capture()) };
    assert_eq!(trace_of(&m), Some(m.trace.as_ref().unwrap() as *const _));
}

#[test]
fn struct_forwards_to_its_source_first() {
    let o = Outer { inner: Traced { backtrace: Backtrace::capture() }, backtrace: Backtrace::capture() };
    assert_eq!(trace_of(&o), Some(&o.inner.backtrace as *const _));
}

#[test]
fn from_fills_the_backtrace_field() {
    let f: FromTraced = io::Error::other("x").into();
    assert_eq!(trace_of(&f), Some(&f.backtrace as *const _));
    let f: FromMaybeTraced = io::Error::other("y").into();
    assert!(f.trace.is_some());
    assert_eq!(trace_of(&f), Some(f.trace.as_ref().unwrap() as *const _));
}

#[derive(Error, Debug)]
pub enum Rules {
    // Rule 1: no backtrace field.
    #[error("plain")]
    Plain,
    // Rule 2: a backtrace by type and a source: the source is asked first.
    #[error("by type")]
    ByType {
        #[source]
        inner: Traced,
        backtrace: Backtrace,
    },
    // Rule 3: the source is also the backtrace field.
    #[error("same field")]
    Same(#[source] #[backtrace] Traced),
    // Rule 4: a marked backtrace besides the source: only the backtrace.
    #[error("marked")]
    Marked {
        #[source]
        inner: Traced,
        #[backtrace]
        trace: Backtrace,
    },
    // Rule 4 without a source, optional backtrace.
    #[error("alone")]
    Alone {
        #[backtrace]
        trace: Option<Backtrace>,
    },
}

#[test]
fn enum_provide_rules() {
    assert_eq!(trace_of(&Rules::Plain), None);

    let e = Rules::ByType { inner: Traced { backtrace: Backtrace::capture() }, backtrace: Backtrace::capture() };
    let Rules::ByType { inner, .. } = &e else { unreachable!() };
    assert_eq!(trace_of(&e), Some(&inner.backtrace as *const _));

    let e = Rules::Same(Traced { backtrace: Backtrace::capture() });
    let Rules::Same(inner) = &e else { unreachable!() };
    assert_eq!(trace_of(&e), Some(&inner.backtrace as *const _));

    let e = Rules::Marked { inner: Traced { backtrace: Backtrace::capture() }, trace: Backtrace::capture() };
    let Rules::Marked { trace, .. } = &e else { unreachable!() };
    assert_eq!(trace_of(&e), Some(trace as *const _));

    let e = Rules::Alone { trace: None };
    assert_eq!(trace_of(&e), None);
    let e = Rules::Alone { trace: Some(Backtrace::capture()) };
    let Rules::Alone { trace } = &e else { unreachable!() };
    assert_eq!(trace_of(&e), Some(trace.as_ref().unwrap() as *const _));
}
