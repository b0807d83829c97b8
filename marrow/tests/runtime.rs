//! The runtime traits, used exactly as `#[derive(Error)]` generates them, without the derive.
//!
//! Each impl below is what the derive writes for the type above it (the same paths, imports,
//! patterns and method calls), so these tests pin down what the generated code needs from
//! `marrow::__private`. Nightly-only `provide` code is in `provide_nightly.rs`.

// The shared test types implement `provide` when the compiler has it.
#![cfg_attr(marrow_provide, feature(error_generic_member_access))]
// `_0`, `_1` are the names the derive binds positional fields to; written out by hand here, they
// are linted as if a person had chosen them.
#![allow(clippy::just_underscores_and_digits)]

mod support;

use std::borrow::Cow;
use std::error::Error;
use std::path::{Path, PathBuf};
use std::rc::Rc;
use std::sync::Arc;

use support::{assert_source_is, assert_transparent, Leaf, Mid, Report};

/// For one source type `$field`, the generated `source()` of: a struct whose source is a field
/// (`self.source`), an `Option` of it (`self.source.as_ref()?`), a transparent tuple struct, and
/// an enum whose arms bind the field by reference (named, positional `Option`, transparent,
/// none). `$make` builds a `$field` from a `Mid`. `place` is the type that `source()` downcasts
/// to when the method is called on the field itself, `by_ref` when it is called on a reference
/// to it; they differ only for references, which implement `Error` themselves.
macro_rules! source_shape {
    ($shape:ident: $field:ty, $make:expr, place = $place:ty, by_ref = $by_ref:ty) => {
        mod $shape {
            use super::*;

            fn make(mid: Mid) -> $field {
                ($make)(mid)
            }

            #[derive(Debug)]
            pub struct Direct {
                pub source: $field,
            }

            #[allow(unused_qualifications)]
            #[automatically_derived]
            impl std::error::Error for Direct {
                fn source(&self) -> ::core::option::Option<&(dyn std::error::Error + 'static)> {
                    use marrow::__private::AsDynError as _;
                    ::core::option::Option::Some(self.source.as_dyn_error())
                }
            }

            #[allow(unused_qualifications)]
            #[automatically_derived]
            impl ::core::fmt::Display for Direct {
                #[allow(clippy::used_underscore_binding)]
                fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
                    #[allow(unused_variables, deprecated)]
                    let Self { source } = self;
                    __formatter.write_str("direct")
                }
            }

            #[derive(Debug)]
            pub struct Optional {
                pub source: Option<$field>,
            }

            #[allow(unused_qualifications)]
            #[automatically_derived]
            impl std::error::Error for Optional {
                fn source(&self) -> ::core::option::Option<&(dyn std::error::Error + 'static)> {
                    use marrow::__private::AsDynError as _;
                    ::core::option::Option::Some(self.source.as_ref()?.as_dyn_error())
                }
            }

            #[allow(unused_qualifications)]
            #[automatically_derived]
            impl ::core::fmt::Display for Optional {
                #[allow(clippy::used_underscore_binding)]
                fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
                    #[allow(unused_variables, deprecated)]
                    let Self { source } = self;
                    __formatter.write_str("optional")
                }
            }

            #[derive(Debug)]
            pub struct Transparent(pub $field);

            #[allow(unused_qualifications)]
            #[automatically_derived]
            impl std::error::Error for Transparent {
                fn source(&self) -> ::core::option::Option<&(dyn std::error::Error + 'static)> {
                    use marrow::__private::AsDynError as _;
                    std::error::Error::source(self.0.as_dyn_error())
                }
            }

            #[allow(unused_qualifications)]
            #[automatically_derived]
            impl ::core::fmt::Display for Transparent {
                #[allow(clippy::used_underscore_binding)]
                fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
                    ::core::fmt::Display::fmt(&self.0, __formatter)
                }
            }

            #[derive(Debug)]
            pub enum Variants {
                Named { cause: $field },
                Positional(Option<$field>),
                Through { inner: $field },
                Nothing,
            }

            #[allow(unused_qualifications)]
            #[automatically_derived]
            impl std::error::Error for Variants {
                fn source(&self) -> ::core::option::Option<&(dyn std::error::Error + 'static)> {
                    use marrow::__private::AsDynError as _;
                    #[allow(deprecated)]
                    match self {
                        Variants::Named { cause: source, .. } => {
                            ::core::option::Option::Some(source.as_dyn_error())
                        }
                        Variants::Positional { 0: source, .. } => {
                            ::core::option::Option::Some(source.as_ref()?.as_dyn_error())
                        }
                        Variants::Through { inner: transparent } => {
                            std::error::Error::source(transparent.as_dyn_error())
                        }
                        Variants::Nothing { .. } => ::core::option::Option::None,
                    }
                }
            }

            #[allow(unused_qualifications)]
            #[automatically_derived]
            impl ::core::fmt::Display for Variants {
                fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
                    #[allow(unused_variables, deprecated, clippy::used_underscore_binding)]
                    match self {
                        Variants::Named { cause } => __formatter.write_str("named"),
                        Variants::Positional(_0) => __formatter.write_str("positional"),
                        Variants::Through { inner } => {
                            ::core::fmt::Display::fmt(inner, __formatter)
                        }
                        Variants::Nothing {} => __formatter.write_str("nothing"),
                    }
                }
            }

            #[test]
            fn struct_source_is_the_field() {
                let error = Direct {
                    source: make(Mid::new("direct")),
                };
                assert_eq!(error.to_string(), "direct");
                assert_source_is::<$place>(&error, "direct");
            }

            #[test]
            fn optional_source_goes_through_as_ref() {
                let error = Optional {
                    source: Some(make(Mid::new("some"))),
                };
                assert_eq!(error.to_string(), "optional");
                assert_source_is::<$by_ref>(&error, "some");
                assert!(Optional { source: None }.source().is_none());
            }

            #[test]
            fn transparent_struct_forwards_to_the_inner_source() {
                assert_transparent(&Transparent(make(Mid::new("transparent"))), "transparent");
            }

            #[test]
            fn enum_arms_reach_the_bound_field() {
                let named = Variants::Named {
                    cause: make(Mid::new("named")),
                };
                assert_eq!(named.to_string(), "named");
                assert_source_is::<$by_ref>(&named, "named");

                let positional = Variants::Positional(Some(make(Mid::new("positional"))));
                assert_eq!(positional.to_string(), "positional");
                assert_source_is::<$by_ref>(&positional, "positional");
                assert!(Variants::Positional(None).source().is_none());

                assert_transparent(
                    &Variants::Through {
                        inner: make(Mid::new("through")),
                    },
                    "through",
                );

                assert_eq!(Variants::Nothing.to_string(), "nothing");
                assert!(Variants::Nothing.source().is_none());
            }
        }
    };
}

// A concrete error is viewed as itself.
source_shape!(concrete: Mid, |mid: Mid| mid, place = Mid, by_ref = Mid);
source_shape!(boxed_concrete: Box<Mid>, Box::new, place = Box<Mid>, by_ref = Box<Mid>);

// `Box<dyn Error + ...>` is not an `Error`: resolution goes through the box to the trait object,
// and the source is the boxed error itself.
source_shape!(
    box_dyn: Box<dyn Error>,
    |mid: Mid| -> Box<dyn Error> { Box::new(mid) },
    place = Mid,
    by_ref = Mid
);
source_shape!(
    box_dyn_send: Box<dyn Error + Send>,
    |mid: Mid| -> Box<dyn Error + Send> { Box::new(mid) },
    place = Mid,
    by_ref = Mid
);
source_shape!(
    box_dyn_sync: Box<dyn Error + Sync>,
    |mid: Mid| -> Box<dyn Error + Sync> { Box::new(mid) },
    place = Mid,
    by_ref = Mid
);
source_shape!(
    box_dyn_send_sync: Box<dyn Error + Send + Sync + 'static>,
    |mid: Mid| -> Box<dyn Error + Send + Sync + 'static> { Box::new(mid) },
    place = Mid,
    by_ref = Mid
);

// `Arc<E>` implements `Error` (forwarding `source`), so it is the source as it stands.
source_shape!(arc: Arc<Mid>, Arc::new, place = Arc<Mid>, by_ref = Arc<Mid>);
source_shape!(
    arc_dyn: Arc<dyn Error + Send + Sync>,
    |mid: Mid| -> Arc<dyn Error + Send + Sync> { Arc::new(mid) },
    place = Arc<dyn Error + Send + Sync>,
    by_ref = Arc<dyn Error + Send + Sync>
);

// Any other pointer that is not an `Error` itself goes through to its target.
source_shape!(rc: Rc<Mid>, Rc::new, place = Mid, by_ref = Mid);

// A `&'static E` field is dereferenced to `E`; through a further reference (a match binding or
// `as_ref()`), the `&'static E` itself is the error, since `&E` implements `Error`.
source_shape!(
    static_ref: &'static Mid,
    |mid: Mid| -> &'static Mid { Box::leak(Box::new(mid)) },
    place = Mid,
    by_ref = &'static Mid
);
source_shape!(
    static_dyn: &'static (dyn Error + Send + Sync),
    |mid: Mid| -> &'static (dyn Error + Send + Sync) { Box::leak(Box::new(mid)) },
    place = Mid,
    by_ref = &'static (dyn Error + Send + Sync)
);

// A report type that only dereferences to `dyn Error + Send + Sync + 'static`.
source_shape!(report: Report, Report::new, place = Mid, by_ref = Mid);

/// A source of a type parameter: the derive bounds it by `Error + 'static` (transparent: by
/// `Error`), and the blanket impl is the only candidate.
mod generic {
    use super::*;

    #[derive(Debug)]
    pub struct Wrapper<T> {
        pub source: T,
    }

    #[allow(unused_qualifications)]
    #[automatically_derived]
    impl<T> std::error::Error for Wrapper<T>
    where
        T: std::error::Error + 'static,
        Self: ::core::fmt::Debug + ::core::fmt::Display,
    {
        fn source(&self) -> ::core::option::Option<&(dyn std::error::Error + 'static)> {
            use marrow::__private::AsDynError as _;
            ::core::option::Option::Some(self.source.as_dyn_error())
        }
    }

    #[allow(unused_qualifications)]
    #[automatically_derived]
    impl<T> ::core::fmt::Display for Wrapper<T> {
        #[allow(clippy::used_underscore_binding)]
        fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
            #[allow(unused_variables, deprecated)]
            let Self { source } = self;
            __formatter.write_str("wrapper")
        }
    }

    #[derive(Debug)]
    pub enum Either<T, U> {
        Left(T),
        Right(U),
    }

    #[allow(unused_qualifications)]
    #[automatically_derived]
    impl<T, U> std::error::Error for Either<T, U>
    where
        T: std::error::Error + 'static,
        U: std::error::Error,
        Self: ::core::fmt::Debug + ::core::fmt::Display,
    {
        fn source(&self) -> ::core::option::Option<&(dyn std::error::Error + 'static)> {
            use marrow::__private::AsDynError as _;
            #[allow(deprecated)]
            match self {
                Either::Left { 0: source, .. } => {
                    ::core::option::Option::Some(source.as_dyn_error())
                }
                Either::Right { 0: transparent } => {
                    std::error::Error::source(transparent.as_dyn_error())
                }
            }
        }
    }

    #[allow(unused_qualifications)]
    #[automatically_derived]
    impl<T, U> ::core::fmt::Display for Either<T, U>
    where
        U: ::core::fmt::Display,
    {
        fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
            #[allow(unused_variables, deprecated, clippy::used_underscore_binding)]
            match self {
                Either::Left(_0) => __formatter.write_str("left"),
                Either::Right(_0) => ::core::fmt::Display::fmt(_0, __formatter),
            }
        }
    }

    #[test]
    fn type_parameter_sources() {
        assert_source_is::<Mid>(
            &Wrapper {
                source: Mid::new("generic"),
            },
            "generic",
        );
        // A boxed error as the parameter is an `Error` of its own.
        assert_source_is::<Box<Mid>>(
            &Wrapper {
                source: Box::new(Mid::new("boxed")),
            },
            "boxed",
        );

        let left: Either<Mid, Mid> = Either::Left(Mid::new("left"));
        assert_eq!(left.to_string(), "left");
        assert_source_is::<Mid>(&left, "left");
        let right: Either<Mid, Mid> = Either::Right(Mid::new("right"));
        assert_transparent(&right, "right");
    }

    #[test]
    fn transparent_over_a_non_static_error() {
        // Transparent sources are bounded by `Error` alone: the inner error need not be
        // 'static, only the source it returns is.
        #[derive(Debug)]
        struct Borrowing<'a>(&'a Mid);
        impl std::fmt::Display for Borrowing<'_> {
            fn fmt(&self, f: &mut std::fmt::Formatter) -> std::fmt::Result {
                std::fmt::Display::fmt(self.0, f)
            }
        }
        impl Error for Borrowing<'_> {
            fn source(&self) -> Option<&(dyn Error + 'static)> {
                self.0.source()
            }
        }

        let mid = Mid::new("borrowed");
        let error: Either<Leaf, Borrowing<'_>> = Either::Right(Borrowing(&mid));
        assert_transparent(&error, "borrowed");
    }
}

/// The generated display code for fields of many types, each named by a `{field}` placeholder:
/// the binding is a reference made by the `let Self {..} = self;` pattern.
mod display {
    use super::*;

    pub struct Fields<'a> {
        pub string: String,
        pub str_ref: &'a str,
        pub cow: Cow<'a, str>,
        pub number: u32,
        pub path_buf: PathBuf,
        pub path: &'a Path,
        pub boxed_path: Box<Path>,
        pub rc_path: Rc<Path>,
        pub cow_path: Cow<'a, Path>,
        pub path_buf_ref: &'a PathBuf,
        pub error: Leaf,
        pub dyn_display: Box<dyn std::fmt::Display>,
    }

    #[allow(unused_qualifications)]
    #[automatically_derived]
    impl ::core::fmt::Display for Fields<'_> {
        #[allow(clippy::used_underscore_binding)]
        fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
            use marrow::__private::AsDisplay as _;
            #[allow(unused_variables, deprecated)]
            let Self {
                string,
                str_ref,
                cow,
                number,
                path_buf,
                path,
                boxed_path,
                rc_path,
                cow_path,
                path_buf_ref,
                error,
                dyn_display,
            } = self;
            ::core::write!(
                __formatter,
                "{string}|{str_ref}|{cow}|{number}|{path_buf}|{path}|{boxed_path}|{rc_path}|{cow_path}|{path_buf_ref}|{error}|{dyn_display}",
                string = string.as_display(),
                str_ref = str_ref.as_display(),
                cow = cow.as_display(),
                number = number.as_display(),
                path_buf = path_buf.as_display(),
                path = path.as_display(),
                boxed_path = boxed_path.as_display(),
                rc_path = rc_path.as_display(),
                cow_path = cow_path.as_display(),
                path_buf_ref = path_buf_ref.as_display(),
                error = error.as_display(),
                dyn_display = dyn_display.as_display()
            )
        }
    }

    #[test]
    fn each_field_prints_as_its_display_and_paths_as_path_display() {
        let dir = PathBuf::from("/etc");
        let fields = Fields {
            string: "string".to_owned(),
            str_ref: "str",
            cow: Cow::Borrowed("cow"),
            number: 42,
            path_buf: PathBuf::from("/tmp/a b"),
            path: Path::new("rel/path.txt"),
            boxed_path: Path::new("boxed").into(),
            rc_path: Path::new("rc").into(),
            cow_path: Cow::Borrowed(Path::new("cow.d")),
            path_buf_ref: &dir,
            error: Leaf("inner"),
            dyn_display: Box::new('c'),
        };
        assert_eq!(
            fields.to_string(),
            "string|str|cow|42|/tmp/a b|rel/path.txt|boxed|rc|cow.d|/etc|leaf inner|c"
        );
    }

    #[test]
    fn paths_print_lossily_like_path_display() {
        #[cfg(unix)]
        {
            use std::ffi::OsStr;
            use std::os::unix::ffi::OsStrExt;

            use marrow::__private::AsDisplay as _;
            let path = Path::new(OsStr::from_bytes(b"bad\xffname"));
            let binding: &&Path = &path;
            assert_eq!(
                format!("{}", binding.as_display()),
                path.display().to_string()
            );
            assert_eq!(format!("{}", binding.as_display()), "bad\u{fffd}name");
        }
    }

    /// `{x} {x:?}` makes one binding `x = x.as_display()` that both placeholders format, and so
    /// do other traits after a first plain `{x}`: the adapted value keeps the field's other
    /// formatting traits and the formatter's flags.
    #[derive(Debug)]
    pub struct Reused {
        pub code: u32,
        pub name: String,
        pub path: PathBuf,
    }

    #[allow(unused_qualifications)]
    #[automatically_derived]
    impl ::core::fmt::Display for Reused {
        #[allow(clippy::used_underscore_binding)]
        fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
            use marrow::__private::AsDisplay as _;
            #[allow(unused_variables, deprecated)]
            let Self { code, name, path } = self;
            ::core::write!(
                __formatter,
                "{code} {code:?} {code:#x} {code:>5} {name:?} {name:>6}|{path} {path:?}",
                code = code.as_display(),
                name = name.as_display(),
                path = path.as_display()
            )
        }
    }

    #[test]
    fn one_binding_serves_every_placeholder_of_the_field() {
        let reused = Reused {
            code: 255,
            name: "n\"m".to_owned(),
            path: PathBuf::from("a\"b"),
        };
        assert_eq!(
            reused.to_string(),
            format!(
                "255 255 0xff   255 {:?} {:>6}|a\"b {:?}",
                "n\"m",
                "n\"m",
                Path::new("a\"b")
            )
        );
    }

    /// Positional fields bound as `_0`, `_1`, and a generic field bounded by `Display`.
    #[derive(Debug)]
    pub struct Positional<T>(pub T, pub PathBuf);

    #[allow(unused_qualifications)]
    #[automatically_derived]
    impl<T> ::core::fmt::Display for Positional<T>
    where
        T: ::core::fmt::Display,
    {
        #[allow(clippy::used_underscore_binding)]
        fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
            use marrow::__private::AsDisplay as _;
            #[allow(unused_variables, deprecated)]
            let Self(_0, _1) = self;
            ::core::write!(
                __formatter,
                "{_0} in {_1}",
                _0 = _0.as_display(),
                _1 = _1.as_display()
            )
        }
    }

    #[derive(Debug)]
    pub enum Kinds<'a> {
        Read { path: &'a Path, code: i32 },
        Unsized(&'a str, Box<str>),
        Unit,
    }

    #[allow(unused_qualifications)]
    #[automatically_derived]
    impl ::core::fmt::Display for Kinds<'_> {
        fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
            use marrow::__private::AsDisplay as _;
            #[allow(unused_variables, deprecated, clippy::used_underscore_binding)]
            match self {
                Kinds::Read { path, code } => ::core::write!(
                    __formatter,
                    "cannot read {path}: {code}",
                    path = path.as_display(),
                    code = code.as_display()
                ),
                Kinds::Unsized(_0, _1) => ::core::write!(
                    __formatter,
                    "{_0}{_1}",
                    _0 = _0.as_display(),
                    _1 = _1.as_display()
                ),
                Kinds::Unit {} => __formatter.write_str("unit"),
            }
        }
    }

    #[test]
    fn positional_generic_and_enum_bindings() {
        assert_eq!(
            Positional(7u8, PathBuf::from("dir/file")).to_string(),
            "7 in dir/file"
        );
        assert_eq!(Positional("text", PathBuf::new()).to_string(), "text in ");
        assert_eq!(
            Positional(Leaf("x"), PathBuf::from("p")).to_string(),
            "leaf x in p"
        );

        let read = Kinds::Read {
            path: Path::new("/var/log"),
            code: -2,
        };
        assert_eq!(read.to_string(), "cannot read /var/log: -2");
        assert_eq!(Kinds::Unsized("ab", "cd".into()).to_string(), "abcd");
        assert_eq!(Kinds::Unit.to_string(), "unit");
    }

    /// Unsized fields: a `str` or `Path` tail field is bound as `&str` / `&Path`.
    #[test]
    fn unsized_bindings() {
        use marrow::__private::AsDisplay as _;

        fn show<T: std::fmt::Display + ?Sized>(binding: &T) -> String {
            format!("{}", binding.as_display())
        }
        let text: &str = "unsized";
        let path: &Path = Path::new("tail/path");
        assert_eq!(show(text), "unsized");
        assert_eq!(format!("{}", text.as_display()), "unsized");
        assert_eq!(format!("{}", path.as_display()), "tail/path");
        let dyn_display: &dyn std::fmt::Display = &1.5f64;
        assert_eq!(format!("{}", dyn_display.as_display()), "1.5");
    }
}

/// The `marrow_provide` cfg that the build script sets matches the compiler channel, so that the
/// nightly tests cannot be skipped unnoticed.
#[test]
fn provide_probe_matches_the_compiler() {
    let version = env!("MARROW_BUILD_RUSTC_VERSION");
    let expected = if version.contains("-nightly") || version.contains("-dev") {
        Some(true)
    } else if option_env!("RUSTC_BOOTSTRAP").is_none() {
        Some(false)
    } else {
        None // a stable compiler told to accept nightly features may go either way
    };
    if let Some(expected) = expected {
        assert_eq!(
            cfg!(marrow_provide),
            expected,
            "marrow_provide on {version}"
        );
    }
}
