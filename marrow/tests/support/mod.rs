//! Error types that the runtime tests use as sources.
#![allow(dead_code)]

use std::error::Error;
use std::fmt;
use std::ops::Deref;

/// The end of a chain. On nightly it offers its tag as a `str`.
#[derive(Debug)]
pub struct Leaf(pub &'static str);

impl fmt::Display for Leaf {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        write!(f, "leaf {}", self.0)
    }
}

impl Error for Leaf {
    #[cfg(marrow_provide)]
    fn provide<'a>(&'a self, request: &mut std::error::Request<'a>) {
        request.provide_ref::<str>(self.0);
    }
}

/// An error with a source of its own, so that forwarding through a wrapper shows in the chain.
#[derive(Debug)]
pub struct Mid {
    pub tag: &'static str,
    pub leaf: Leaf,
}

impl Mid {
    pub fn new(tag: &'static str) -> Self {
        Mid {
            tag,
            leaf: Leaf(tag),
        }
    }
}

impl fmt::Display for Mid {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        write!(f, "mid {}", self.tag)
    }
}

impl Error for Mid {
    fn source(&self) -> Option<&(dyn Error + 'static)> {
        Some(&self.leaf)
    }

    #[cfg(marrow_provide)]
    fn provide<'a>(&'a self, request: &mut std::error::Request<'a>) {
        self.leaf.provide(request);
    }
}

/// An opaque report: not an `Error` itself, it only dereferences to one.
pub struct Report(Box<dyn Error + Send + Sync + 'static>);

impl Report {
    pub fn new(error: impl Error + Send + Sync + 'static) -> Self {
        Report(Box::new(error))
    }
}

impl Deref for Report {
    type Target = dyn Error + Send + Sync + 'static;

    fn deref(&self) -> &Self::Target {
        &*self.0
    }
}

impl fmt::Debug for Report {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        fmt::Debug::fmt(&self.0, f)
    }
}

impl fmt::Display for Report {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        fmt::Display::fmt(&self.0, f)
    }
}

/// `error.source()` is the `Mid` tagged `tag`, seen as a `T`, and the chain goes on to its leaf.
pub fn assert_source_is<T: Error + 'static>(error: &dyn Error, tag: &str) {
    let source = error.source().expect("a source");
    assert!(
        source.downcast_ref::<T>().is_some(),
        "the source of {error:?} is not a {}",
        std::any::type_name::<T>()
    );
    assert_eq!(source.to_string(), format!("mid {tag}"));
    let leaf = source.source().expect("the source's own source");
    assert_eq!(leaf.downcast_ref::<Leaf>().expect("a Leaf").0, tag);
}

/// `error` is transparent over the `Mid` tagged `tag`: same message, and its source is the leaf.
pub fn assert_transparent(error: &dyn Error, tag: &str) {
    assert_eq!(error.to_string(), format!("mid {tag}"));
    let source = error.source().expect("the inner error's source");
    assert_eq!(source.downcast_ref::<Leaf>().expect("a Leaf").0, tag);
    assert!(source.source().is_none());
}
