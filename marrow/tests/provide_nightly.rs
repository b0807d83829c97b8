//! The generated `provide` code, on compilers that have `std::error::Request`.
//!
//! The build script of `marrow` sets the cfg `marrow_provide` for every target of the package,
//! these tests included, exactly when the compiler accepts `error_generic_member_access`; on
//! other compilers this file compiles to an empty test crate. Run with `cargo +nightly test -p
//! marrow`. As in `runtime.rs`, every impl is written as `#[derive(Error)]` generates it.
//!
//! The leaf error at the end of every chain offers its tag as a `str`, so asking the outer error
//! for a `str` shows whether the request reached the source through `marrow_provide`.

#![cfg(marrow_provide)]
#![cfg_attr(marrow_provide, feature(error_generic_member_access))]

mod support;

use std::backtrace::Backtrace;
use std::error::{request_ref, Error};
use std::sync::Arc;

use support::{Mid, Report};

/// Whether `error` offers exactly `expected` (by address) as its backtrace.
fn offers_backtrace(error: &dyn Error, expected: &Backtrace) -> bool {
    request_ref::<Backtrace>(error).is_some_and(|found| std::ptr::eq(found, expected))
}

/// For one source type `$field`, the generated `provide()` of a struct with a source and a
/// backtrace (plain and optional), and of an enum with one variant per provide arm.
macro_rules! provide_shape {
    ($shape:ident: $field:ty, $make:expr) => {
        mod $shape {
            use super::*;

            fn make(mid: Mid) -> $field {
                ($make)(mid)
            }

            #[derive(Debug)]
            pub struct Direct {
                pub source: $field,
                pub backtrace: Backtrace,
            }

            impl ::core::fmt::Display for Direct {
                fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
                    __formatter.write_str("direct")
                }
            }

            #[allow(unused_qualifications)]
            #[automatically_derived]
            impl std::error::Error for Direct {
                fn source(&self) -> ::core::option::Option<&(dyn std::error::Error + 'static)> {
                    use marrow::__private::AsDynError as _;
                    ::core::option::Option::Some(self.source.as_dyn_error())
                }
                fn provide<'_request>(
                    &'_request self,
                    request: &mut std::error::Request<'_request>,
                ) {
                    use marrow::__private::MarrowProvide as _;
                    self.source.marrow_provide(request);
                    request.provide_ref::<std::backtrace::Backtrace>(&self.backtrace);
                }
            }

            #[derive(Debug)]
            pub struct Optional {
                pub source: Option<$field>,
                pub backtrace: Option<Backtrace>,
            }

            impl ::core::fmt::Display for Optional {
                fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
                    __formatter.write_str("optional")
                }
            }

            #[allow(unused_qualifications)]
            #[automatically_derived]
            impl std::error::Error for Optional {
                fn source(&self) -> ::core::option::Option<&(dyn std::error::Error + 'static)> {
                    use marrow::__private::AsDynError as _;
                    ::core::option::Option::Some(self.source.as_ref()?.as_dyn_error())
                }
                fn provide<'_request>(
                    &'_request self,
                    request: &mut std::error::Request<'_request>,
                ) {
                    use marrow::__private::MarrowProvide as _;
                    if let ::core::option::Option::Some(source) = &self.source {
                        source.marrow_provide(request);
                    }
                    if let ::core::option::Option::Some(backtrace) = &self.backtrace {
                        request.provide_ref::<std::backtrace::Backtrace>(backtrace);
                    }
                }
            }

            /// `Typed`: the backtrace field is found by its type (arm 2); `Maybe`: the same with
            /// options; `Same`: one field is source and backtrace (arm 3); `Marked`: a
            /// `#[backtrace]` field beside the source (arm 4); `Nothing` (arm 1).
            #[derive(Debug)]
            pub enum Variants {
                Typed { cause: $field, trace: Backtrace },
                Maybe(Option<$field>, Option<Backtrace>),
                Same { inner: $field },
                Marked { cause: $field, trace: Backtrace },
                Nothing,
            }

            impl ::core::fmt::Display for Variants {
                fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
                    __formatter.write_str("variants")
                }
            }

            #[allow(unused_qualifications)]
            #[automatically_derived]
            impl std::error::Error for Variants {
                fn source(&self) -> ::core::option::Option<&(dyn std::error::Error + 'static)> {
                    use marrow::__private::AsDynError as _;
                    #[allow(deprecated)]
                    match self {
                        Variants::Typed { cause: source, .. } => {
                            ::core::option::Option::Some(source.as_dyn_error())
                        }
                        Variants::Maybe { 0: source, .. } => {
                            ::core::option::Option::Some(source.as_ref()?.as_dyn_error())
                        }
                        Variants::Same { inner: source, .. } => {
                            ::core::option::Option::Some(source.as_dyn_error())
                        }
                        Variants::Marked { cause: source, .. } => {
                            ::core::option::Option::Some(source.as_dyn_error())
                        }
                        Variants::Nothing { .. } => ::core::option::Option::None,
                    }
                }
                fn provide<'_request>(
                    &'_request self,
                    request: &mut std::error::Request<'_request>,
                ) {
                    #[allow(deprecated)]
                    match self {
                        Variants::Typed {
                            trace: backtrace,
                            cause: source,
                            ..
                        } => {
                            use marrow::__private::MarrowProvide as _;
                            source.marrow_provide(request);
                            request.provide_ref::<std::backtrace::Backtrace>(backtrace);
                        }
                        Variants::Maybe {
                            1: backtrace,
                            0: source,
                            ..
                        } => {
                            use marrow::__private::MarrowProvide as _;
                            if let ::core::option::Option::Some(source) = source {
                                source.marrow_provide(request);
                            }
                            if let ::core::option::Option::Some(backtrace) = backtrace {
                                request.provide_ref::<std::backtrace::Backtrace>(backtrace);
                            }
                        }
                        Variants::Same { inner: source, .. } => {
                            use marrow::__private::MarrowProvide as _;
                            source.marrow_provide(request);
                        }
                        Variants::Marked {
                            trace: backtrace, ..
                        } => {
                            request.provide_ref::<std::backtrace::Backtrace>(backtrace);
                        }
                        Variants::Nothing { .. } => {}
                    }
                }
            }

            #[test]
            fn struct_asks_its_source_then_offers_its_backtrace() {
                let error = Direct {
                    source: make(Mid::new("direct")),
                    backtrace: Backtrace::disabled(),
                };
                assert_eq!(request_ref::<str>(&error), Some("direct"));
                assert!(offers_backtrace(&error, &error.backtrace));

                let error = Optional {
                    source: Some(make(Mid::new("optional"))),
                    backtrace: Some(Backtrace::disabled()),
                };
                assert_eq!(request_ref::<str>(&error), Some("optional"));
                assert!(offers_backtrace(&error, error.backtrace.as_ref().unwrap()));

                let empty = Optional {
                    source: None,
                    backtrace: None,
                };
                assert_eq!(request_ref::<str>(&empty), None);
                assert!(request_ref::<Backtrace>(&empty).is_none());
            }

            #[test]
            fn enum_arms() {
                let typed = Variants::Typed {
                    cause: make(Mid::new("typed")),
                    trace: Backtrace::disabled(),
                };
                assert_eq!(request_ref::<str>(&typed), Some("typed"));
                let Variants::Typed { trace, .. } = &typed else {
                    unreachable!()
                };
                assert!(offers_backtrace(&typed, trace));

                let maybe =
                    Variants::Maybe(Some(make(Mid::new("maybe"))), Some(Backtrace::disabled()));
                assert_eq!(request_ref::<str>(&maybe), Some("maybe"));
                let Variants::Maybe(_, Some(trace)) = &maybe else {
                    unreachable!()
                };
                assert!(offers_backtrace(&maybe, trace));
                assert_eq!(request_ref::<str>(&Variants::Maybe(None, None)), None);

                let same = Variants::Same {
                    inner: make(Mid::new("same")),
                };
                assert_eq!(request_ref::<str>(&same), Some("same"));
                assert!(request_ref::<Backtrace>(&same).is_none());

                // A marked backtrace beside the source: the source is not asked.
                let marked = Variants::Marked {
                    cause: make(Mid::new("marked")),
                    trace: Backtrace::disabled(),
                };
                assert_eq!(request_ref::<str>(&marked), None);
                let Variants::Marked { trace, .. } = &marked else {
                    unreachable!()
                };
                assert!(offers_backtrace(&marked, trace));

                assert_eq!(request_ref::<str>(&Variants::Nothing), None);
            }
        }
    };
}

provide_shape!(concrete: Mid, |mid: Mid| mid);
provide_shape!(boxed_concrete: Box<Mid>, Box::new);
provide_shape!(box_dyn: Box<dyn Error>, |mid: Mid| -> Box<dyn Error> { Box::new(mid) });
provide_shape!(box_dyn_send: Box<dyn Error + Send>, |mid: Mid| -> Box<dyn Error + Send> {
    Box::new(mid)
});
provide_shape!(box_dyn_sync: Box<dyn Error + Sync>, |mid: Mid| -> Box<dyn Error + Sync> {
    Box::new(mid)
});
provide_shape!(
    box_dyn_send_sync: Box<dyn Error + Send + Sync + 'static>,
    |mid: Mid| -> Box<dyn Error + Send + Sync + 'static> { Box::new(mid) }
);
provide_shape!(arc: Arc<Mid>, Arc::new);
provide_shape!(rc: std::rc::Rc<Mid>, std::rc::Rc::new);
provide_shape!(arc_dyn: Arc<dyn Error + Send + Sync>, |mid: Mid| -> Arc<dyn Error + Send + Sync> {
    Arc::new(mid)
});
provide_shape!(static_ref: &'static Mid, |mid: Mid| -> &'static Mid { Box::leak(Box::new(mid)) });
provide_shape!(
    static_dyn: &'static (dyn Error + Send + Sync),
    |mid: Mid| -> &'static (dyn Error + Send + Sync) { Box::leak(Box::new(mid)) }
);
provide_shape!(report: Report, Report::new);

/// An error that offers a backtrace of its own.
#[derive(Debug)]
struct Traced {
    backtrace: Backtrace,
}

impl std::fmt::Display for Traced {
    fn fmt(&self, f: &mut std::fmt::Formatter) -> std::fmt::Result {
        f.write_str("traced")
    }
}

impl Error for Traced {
    fn provide<'a>(&'a self, request: &mut std::error::Request<'a>) {
        request.provide_ref::<Backtrace>(&self.backtrace);
    }
}

/// A source that has a backtrace wins over the outer one, because it is asked first; also with
/// the source as a type parameter.
#[derive(Debug)]
struct Outer<T> {
    source: T,
    backtrace: Backtrace,
}

impl<T> std::fmt::Display for Outer<T> {
    fn fmt(&self, f: &mut std::fmt::Formatter) -> std::fmt::Result {
        f.write_str("outer")
    }
}

#[allow(unused_qualifications)]
#[automatically_derived]
impl<T> std::error::Error for Outer<T>
where
    T: std::error::Error + 'static,
    Self: ::core::fmt::Debug + ::core::fmt::Display,
{
    fn source(&self) -> ::core::option::Option<&(dyn std::error::Error + 'static)> {
        use marrow::__private::AsDynError as _;
        ::core::option::Option::Some(self.source.as_dyn_error())
    }
    fn provide<'_request>(&'_request self, request: &mut std::error::Request<'_request>) {
        use marrow::__private::MarrowProvide as _;
        self.source.marrow_provide(request);
        request.provide_ref::<std::backtrace::Backtrace>(&self.backtrace);
    }
}

#[test]
fn the_source_backtrace_comes_first() {
    let outer = Outer {
        source: Traced {
            backtrace: Backtrace::disabled(),
        },
        backtrace: Backtrace::disabled(),
    };
    assert!(offers_backtrace(&outer, &outer.source.backtrace));
    assert!(!offers_backtrace(&outer, &outer.backtrace));

    // Two levels, the inner one behind a shared trait object: the innermost backtrace is still
    // the one found.
    let traced: Arc<dyn Error + Send + Sync> = Arc::new(Traced {
        backtrace: Backtrace::disabled(),
    });
    let inner = Outer {
        source: traced,
        backtrace: Backtrace::disabled(),
    };
    let outer = Outer {
        source: inner,
        backtrace: Backtrace::disabled(),
    };
    let innermost = outer.source.source.downcast_ref::<Traced>().unwrap();
    assert!(offers_backtrace(&outer, &innermost.backtrace));

    // Without a backtrace in the chain, the outer one is offered.
    let plain = Outer {
        source: Mid::new("plain"),
        backtrace: Backtrace::disabled(),
    };
    assert!(offers_backtrace(&plain, &plain.backtrace));
    assert_eq!(request_ref::<str>(&plain), Some("plain"));
}
