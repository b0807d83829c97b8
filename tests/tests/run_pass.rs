//! Programs that derive real errors and check what users see: messages,
//! sources, `From` conversions and generic types.

// `‿` in identifiers, see `copied_tokens`.
#![allow(uncommon_codepoints)]

use std::error::Error as StdError;
use std::io;
use std::path::PathBuf;

use marrow::Error;

fn io_error(msg: &str) -> io::Error {
    io::Error::other(msg.to_owned())
}

/// The messages along an error's `source()` chain, the error itself first.
fn chain(e: &dyn StdError) -> Vec<String> {
    let mut out = vec![e.to_string()];
    let mut cur = e.source();
    while let Some(s) = cur {
        out.push(s.to_string());
        cur = s.source();
    }
    out
}

mod structs {
    use super::*;

    #[derive(Error, Debug)]
    #[error("read {path}: {source}")]
    pub struct ReadError {
        pub path: String,
        #[source]
        pub source: io::Error,
    }

    #[derive(Error, Debug)]
    #[error("cannot open {path}")]
    pub struct OpenError {
        pub path: PathBuf,
    }

    #[derive(Error, Debug)]
    #[error("code {0} ({1:?})")]
    pub struct Code(pub u32, pub &'static str);

    #[derive(Error, Debug)]
    #[error("nothing to see")]
    pub struct Unit;

    #[derive(Error, Debug)]
    #[error("maybe failed")]
    pub struct Maybe {
        #[source]
        pub cause: Option<io::Error>,
    }

    #[derive(Error, Debug)]
    #[error(transparent)]
    pub struct Wrap(#[from] pub io::Error);

    #[derive(Error, Debug)]
    #[error("named source")]
    pub struct NamedSource {
        pub source: io::Error,
    }

    #[derive(Error, Debug)]
    #[error("{count} items, first {first:?}, hex {count:#x}, sum {}", .items.iter().sum::<u32>())]
    pub struct Formats {
        pub count: u32,
        pub first: Option<u32>,
        pub items: Vec<u32>,
    }

    #[derive(Error, Debug)]
    #[error("optional from")]
    pub struct OptionFrom {
        #[from]
        pub source: Option<io::Error>,
    }

    #[derive(Error, Debug)]
    #[error("kind {r#type}")]
    pub struct Raw {
        pub r#type: String,
    }

    #[derive(Error, Debug)]
    #[error("boxed")]
    pub struct Boxed {
        #[source]
        pub inner: Box<dyn StdError + Send + Sync + 'static>,
    }

    #[derive(Error, Debug)]
    #[error("plain box")]
    pub struct PlainBox(#[source] pub Box<dyn StdError + 'static>);

    #[derive(Error, Debug)]
    #[error("arc")]
    pub struct Shared(#[source] pub std::sync::Arc<io::Error>);

    #[derive(Error, Debug)]
    #[error("static ref")]
    pub struct StaticRef(#[source] pub &'static Unit);
}

#[test]
fn struct_messages() {
    use structs::*;
    let e = ReadError { path: "a.txt".into(), source: io_error("denied") };
    assert_eq!(chain(&e), ["read a.txt: denied", "denied"]);
    assert_eq!(OpenError { path: PathBuf::from("/etc/x") }.to_string(), "cannot open /etc/x");
    assert_eq!(Code(7, "seven").to_string(), "code 7 (\"seven\")");
    assert_eq!(Unit.to_string(), "nothing to see");
    let f = Formats { count: 26, first: Some(1), items: vec![1, 2, 3] };
    assert_eq!(f.to_string(), "26 items, first Some(1), hex 0x1a, sum 6");
    assert_eq!(Raw { r#type: "disk".into() }.to_string(), "kind disk");
}

#[test]
fn struct_sources() {
    use structs::*;
    let e = ReadError { path: "a".into(), source: io_error("inner") };
    let src = e.source().expect("a source");
    assert_eq!(src.downcast_ref::<io::Error>().unwrap().to_string(), "inner");

    assert!(Maybe { cause: None }.source().is_none());
    let m = Maybe { cause: Some(io_error("x")) };
    assert!(m.source().unwrap().is::<io::Error>());

    assert!(NamedSource { source: io_error("by name") }.source().unwrap().is::<io::Error>());
    assert!(Unit.source().is_none());

    let b = Boxed { inner: Box::new(io_error("boxed inner")) };
    assert_eq!(b.source().unwrap().downcast_ref::<io::Error>().unwrap().to_string(), "boxed inner");
    let p = PlainBox(Box::new(io_error("plain")));
    assert!(p.source().unwrap().is::<io::Error>());
    let s = Shared(std::sync::Arc::new(io_error("shared")));
    // An `Arc<E>` is an error itself: the source is the Arc, showing E's message.
    assert!(s.source().unwrap().is::<std::sync::Arc<io::Error>>());
    assert_eq!(s.source().unwrap().to_string(), "shared");
    static UNIT: Unit = Unit;
    assert!(StaticRef(&UNIT).source().unwrap().is::<Unit>());
}

#[test]
fn transparent_forwards_message_and_source() {
    use structs::*;
    let inner = ReadError { path: "p".into(), source: io_error("deep") };
    let w = Wrap(io::Error::other(inner));
    assert_eq!(w.to_string(), "read p: deep");
    // The wrapper is invisible: its source is the inner error's source.
    assert_eq!(w.source().unwrap().to_string(), "deep");
}

#[test]
fn from_conversions() {
    use structs::*;
    let w: Wrap = io_error("converted").into();
    assert_eq!(w.to_string(), "converted");
    let o: OptionFrom = io_error("opt").into();
    assert!(o.source.is_some());
    assert_eq!(o.source().unwrap().to_string(), "opt");

    fn question() -> Result<(), Wrap> {
        Err(io_error("by question mark"))?;
        Ok(())
    }
    assert_eq!(question().unwrap_err().to_string(), "by question mark");
}

mod enums {
    use super::*;

    #[derive(Error, Debug)]
    pub enum ConfigError {
        #[error("cannot read {path}")]
        Read {
            path: PathBuf,
            #[source]
            source: io::Error,
        },
        #[error("line {line}: unknown key {key:?}")]
        UnknownKey { line: usize, key: String },
        #[error("parse: {0}")]
        Parse(#[from] std::num::ParseIntError),
        #[error(transparent)]
        Other(#[from] std::fmt::Error),
        #[error("empty")]
        Empty,
    }

    /// Enum-level display, inherited by every variant and expanded against
    /// each variant's own fields.
    #[derive(Error, Debug)]
    #[error("failed: {0}")]
    pub enum Inherited {
        First(u8),
        Second(&'static str),
        #[error("own {code}")]
        Own { code: i32 },
    }

    #[derive(Error, Debug)]
    pub enum Optional {
        #[error("maybe")]
        Maybe(#[source] Option<io::Error>),
        #[error("never")]
        Never,
    }

    #[derive(Error, Debug)]
    pub enum Empty {}

    /// Explicit discriminants, also on variants with fields.
    #[derive(Error, Debug)]
    #[repr(u8)]
    pub enum Coded {
        #[error("first")]
        First = 1,
        #[error("second {0}")]
        Second(u8) = 7,
        #[error("third {code}")]
        Third { code: u8 } = 9,
    }

    #[derive(Error, Debug)]
    #[non_exhaustive]
    pub enum WithCfg {
        #[error("kept")]
        Kept,
        #[cfg(any())]
        #[error("removed")]
        Removed,
        #[deprecated]
        #[error("old")]
        Old,
    }
}

#[test]
fn enum_messages_and_sources() {
    use enums::*;
    let e = ConfigError::Read { path: "/tmp/c".into(), source: io_error("gone") };
    assert_eq!(chain(&e), ["cannot read /tmp/c", "gone"]);
    let e = ConfigError::UnknownKey { line: 3, key: "x".into() };
    assert_eq!(e.to_string(), "line 3: unknown key \"x\"");
    assert!(e.source().is_none());
    let e: ConfigError = "z".parse::<u8>().unwrap_err().into();
    assert!(e.to_string().starts_with("parse: "));
    assert!(e.source().unwrap().is::<std::num::ParseIntError>());
    let e: ConfigError = std::fmt::Error.into();
    assert_eq!(e.to_string(), std::fmt::Error.to_string());
    assert!(e.source().is_none(), "transparent: the fmt::Error has no source");
    assert_eq!(ConfigError::Empty.to_string(), "empty");

    assert_eq!(Inherited::First(4).to_string(), "failed: 4");
    assert_eq!(Inherited::Second("x").to_string(), "failed: x");
    assert_eq!(Inherited::Own { code: -1 }.to_string(), "own -1");

    assert!(Optional::Maybe(None).source().is_none());
    assert!(Optional::Maybe(Some(io_error("m"))).source().is_some());
    assert!(Optional::Never.source().is_none());

    assert_eq!(Coded::First.to_string(), "first");
    assert_eq!(Coded::Second(2).to_string(), "second 2");
    assert_eq!(Coded::Third { code: 3 }.to_string(), "third 3");

    assert_eq!(WithCfg::Kept.to_string(), "kept");
    #[allow(deprecated)]
    let old = WithCfg::Old;
    assert_eq!(old.to_string(), "old");
}

#[test]
fn empty_enum_is_an_error_type() {
    fn assert_error<E: StdError + 'static>() {}
    assert_error::<enums::Empty>();
}

mod generic {
    use super::*;

    #[derive(Error, Debug)]
    #[error("wrapped {0}")]
    pub struct Wrapped<T>(pub T);

    #[derive(Error, Debug)]
    #[error("context {context:?}")]
    pub struct Context<C, E>
    where
        C: Clone,
    {
        pub context: C,
        #[source]
        pub source: E,
    }

    #[derive(Error, Debug)]
    pub enum Either<L, R> {
        #[error("left {0}")]
        Left(#[source] L),
        #[error(transparent)]
        Right(R),
    }

    #[derive(Error, Debug)]
    #[error("named {name}")]
    pub struct Borrowed<'a> {
        pub name: &'a str,
    }

    #[derive(Error, Debug)]
    #[error("sized {0:?}")]
    pub struct WithConst<const N: usize>(pub [u8; N]);

    #[derive(Error, Debug)]
    #[error("default {0}")]
    pub struct Defaulted<T = u8>(pub T);
}

#[test]
fn generic_types_with_concrete_parameters() {
    use generic::*;
    assert_eq!(Wrapped("s").to_string(), "wrapped s");
    let c = Context { context: vec![1], source: io_error("ctx") };
    assert_eq!(chain(&c), ["context [1]", "ctx"]);
    let l: Either<io::Error, io::Error> = Either::Left(io_error("l"));
    assert_eq!(chain(&l), ["left l", "l"]);
    let r: Either<io::Error, structs::ReadError> =
        Either::Right(structs::ReadError { path: "r".into(), source: io_error("rs") });
    assert_eq!(chain(&r), ["read r: rs", "rs"]);
    let name = String::from("borrowed");
    assert_eq!(Borrowed { name: &name }.to_string(), "named borrowed");
    assert_eq!(WithConst([1, 2]).to_string(), "sized [1, 2]");
    assert_eq!(Defaulted::<u8>(3).to_string(), "default 3");
}

macro_rules! declare_error {
    ($name:ident, $ty:ty, $msg:literal) => {
        #[derive(Error, Debug)]
        #[error($msg)]
        pub struct $name(#[source] pub $ty);
    };
}
declare_error!(FromMacro, io::Error, "through a macro");

#[test]
fn types_passed_through_macro_rules() {
    let e = FromMacro(io_error("m"));
    assert_eq!(chain(&e), ["through a macro", "m"]);
}

mod renamed {
    use marrow::Error as MyError;
    use std::error::Error;

    #[derive(MyError, Debug)]
    #[error("renamed derive")]
    pub struct R;

    pub fn source_of(r: &R) -> Option<&(dyn Error + 'static)> {
        r.source()
    }
}

#[test]
fn derive_under_another_name_next_to_the_std_trait() {
    assert_eq!(renamed::R.to_string(), "renamed derive");
    assert!(renamed::source_of(&renamed::R).is_none());
}

/// Tokens that the bridge hands back as copies of the input's: identifiers that its own check
/// of new identifiers would refuse (`‿` is no letter or digit, yet may continue a name), in the
/// destructuring pattern and as `.field` arguments, and literals of every shape.
#[allow(non_snake_case)]
mod copied_tokens {
    use marrow::Error;

    #[derive(Error, Debug)]
    #[error("{} {} {r#type} {} {} {} {:?}", .größe, .a‿b, 'é', r"raw\n", 1_000u16, b"by\x7f")]
    pub struct Tokens {
        pub größe: u8,
        pub a‿b: &'static str,
        pub r#type: char,
    }

    #[derive(Error, Debug)]
    pub enum Names {
        #[error("{}", ñame)]
        A { ñame: u8 },
        #[error("{:?}", .Ünder‿score)]
        B { Ünder‿score: Option<u8> },
        #[error("{0}")]
        C(#[source] super::Wrapped‿Io),
    }
}

#[derive(marrow::Error, Debug)]
#[error("io")]
pub struct Wrapped‿Io;

#[test]
fn identifiers_and_literals_survive_the_round_trip() {
    use copied_tokens::*;
    let t = Tokens { größe: 3, a‿b: "ab", r#type: 't' };
    assert_eq!(t.to_string(), "3 ab t é raw\\n 1000 [98, 121, 127]");
    assert_eq!(Names::A { ñame: 1 }.to_string(), "1");
    assert_eq!(Names::B { Ünder‿score: Some(2) }.to_string(), "Some(2)");
    let c = Names::C(Wrapped‿Io);
    assert_eq!(c.to_string(), "io");
    assert!(std::error::Error::source(&c).is_some());
}

/// Placeholders that name fields of any script, beside their twins written by hand. A name is
/// read as rustc reads it, to its last identifier character: `{größe}` is the field `größe`,
/// never `gr` followed by text.
#[allow(non_snake_case)]
mod unicode_placeholders {
    use std::fmt;

    use marrow::Error;

    #[derive(Error, Debug)]
    #[error("{größe} {名前:?} {größe:>5} {_ü} {gr} {Ωmega:x} {r#größe}")]
    pub struct Names {
        pub größe: u32,
        pub 名前: &'static str,
        pub _ü: char,
        pub gr: u8,
        pub Ωmega: u16,
    }

    #[derive(Debug)]
    pub struct NamesByHand {
        pub größe: u32,
        pub 名前: &'static str,
        pub _ü: char,
        pub gr: u8,
        pub Ωmega: u16,
    }

    impl fmt::Display for NamesByHand {
        fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
            let Self { größe, 名前, _ü, gr, Ωmega } = self;
            write!(f, "{größe} {名前:?} {größe:>5} {_ü} {gr} {Ωmega:x} {größe}")
        }
    }

    #[derive(Error, Debug)]
    pub enum Variants {
        #[error("Größe {größe}, name {名前}")]
        Named { größe: u64, 名前: String },
        // `GRÖSSE` is no field: bound to itself, a name the input does not hold.
        #[error("{0} ({ärger}) {GRÖSSE}", ärger = "explicit")]
        Explicit(i8),
    }

    const GRÖSSE: u8 = 5;

    #[derive(Debug)]
    pub enum VariantsByHand {
        Named { größe: u64, 名前: String },
        Explicit(i8),
    }

    impl fmt::Display for VariantsByHand {
        fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
            match self {
                Self::Named { größe, 名前 } => write!(f, "Größe {größe}, name {名前}"),
                Self::Explicit(value) => {
                    let ärger = "explicit";
                    write!(f, "{value} ({ärger}) {GRÖSSE}")
                }
            }
        }
    }
}

#[test]
fn placeholders_name_fields_of_any_script() {
    use unicode_placeholders::*;
    let names = Names { größe: 12, 名前: "名", _ü: 'ü', gr: 1, Ωmega: 255 };
    let by_hand = NamesByHand { größe: 12, 名前: "名", _ü: 'ü', gr: 1, Ωmega: 255 };
    let variants = [
        (
            Variants::Named { größe: 3, 名前: "x".into() }.to_string(),
            VariantsByHand::Named { größe: 3, 名前: "x".into() }.to_string(),
            "Größe 3, name x",
        ),
        (
            Variants::Explicit(-1).to_string(),
            VariantsByHand::Explicit(-1).to_string(),
            "-1 (explicit) 5",
        ),
        (names.to_string(), by_hand.to_string(), "12 \"名\"    12 ü 1 ff 12"),
    ];
    for (derived, hand, want) in variants {
        assert_eq!(derived, hand);
        assert_eq!(derived, want);
    }
}

/// A field type in 40 parentheses: the bridge reads groups nested that deep through an explicit
/// stack, and the derive's `From` impl spells the type.
#[allow(unused_parens)]
mod deeply_nested {
    #[derive(marrow::Error, Debug)]
    #[error("deep {0}")]
    pub struct Deep(#[from] ((((((((((((((((((((((((((((((((((((((((std::fmt::Error)))))))))))))))))))))))))))))))))))))))));
}

#[test]
fn groups_nested_past_the_recursive_reader() {
    let deep: deeply_nested::Deep = std::fmt::Error.into();
    assert_eq!(deep.to_string(), format!("deep {}", std::fmt::Error));
    assert!(std::error::Error::source(&deep).is_some());
}
