//! Types declared by `macro_rules!` with fragments (`$lt:lifetime`,
//! `$p:path`, `$l:literal`, ...) in every position of the type grammar.
//! rustc hands such fragments to the derive inside invisible groups; each
//! macro below puts one fragment in one position, and the derived `Display`
//! must compile and print its message.

use std::borrow::Cow;
use std::fmt::Debug;

use marrow::Error;

/// One macro per position: `$name` is the type declared, `$lt` the
/// lifetime fragment under test.
macro_rules! lifetime_positions {
    ($lt:lifetime) => {
        // Generic parameter, and the lifetime of a reference.
        #[derive(Error, Debug)]
        #[error("param {0}")]
        pub struct Param<$lt>(pub &$lt str);

        // A parameter with bounds, after another one.
        #[derive(Error, Debug)]
        #[error("bounded param {0} {1}")]
        pub struct BoundedParam<'b, $lt: 'b>(pub &'b str, pub &$lt str);

        // The bound of a lifetime parameter.
        #[derive(Error, Debug)]
        #[error("lifetime bound {0} {1}")]
        pub struct LifetimeBound<$lt, 'b: $lt>(pub &$lt str, pub &'b str);

        // `&'a mut`, raw pointers, slices, return types of fn pointers.
        #[derive(Error, Debug)]
        #[error("mut ref {0}")]
        pub struct MutRef<$lt>(pub &$lt mut str);

        #[derive(Error, Debug)]
        #[error("pointer to ref")]
        pub struct PtrToRef<$lt>(pub *const &$lt u8);

        #[derive(Error, Debug)]
        #[error("slice {0:?}")]
        pub struct SliceRef<$lt>(pub &$lt [u8]);

        #[derive(Error, Debug)]
        #[error("fn returns ref")]
        pub struct FnRet<$lt>(pub fn(&u8) -> &$lt u8);

        // Both sides of a where-predicate.
        #[derive(Error, Debug)]
        #[error("where outlives {0} {1}")]
        pub struct WhereRight<$lt, 'b>(pub &$lt str, pub &'b str)
        where
            'b: $lt;

        #[derive(Error, Debug)]
        #[error("where left {0} {1}")]
        pub struct WhereLeft<$lt, 'b>(pub &$lt str, pub &'b str)
        where
            $lt: 'b;

        // A type parameter's lifetime bound, a generic argument, a trait
        // object's lifetime bound.
        #[derive(Error, Debug)]
        #[error("type bound {0:?}")]
        pub struct TypeBound<$lt, T: $lt + Debug>(pub &$lt T);

        #[derive(Error, Debug)]
        #[error("cow {0}")]
        pub struct CowArg<$lt>(pub Cow<$lt, str>);

        #[derive(Error, Debug)]
        #[error("dyn {0:?}")]
        pub struct DynBound<$lt>(pub Box<dyn Debug + $lt>);
    };
}
lifetime_positions!('a);

// A higher-ranked binder: the lifetime is declared by `for<...>`.
macro_rules! higher_ranked {
    ($lt:lifetime) => {
        #[derive(Error, Debug)]
        #[error("higher ranked")]
        pub struct HigherRanked(pub for<$lt> fn(&$lt u8));
    };
}
higher_ranked!('x);

// Trait paths as bounds, behind `?`, behind `for<...>`, and as the trait of
// a qualified path.
macro_rules! path_positions {
    ($sized:path, $fnp:path, $not:path) => {
        #[derive(Error, Debug)]
        #[error("maybe sized")]
        pub struct MaybeSized<T: ?$sized>(pub Box<T>);

        #[derive(Error)]
        #[error("higher ranked bound")]
        pub struct HigherBound<F: for<'a> $fnp>(pub F);

        impl<F: for<'a> $fnp> Debug for HigherBound<F> {
            fn fmt(&self, f: &mut std::fmt::Formatter<'_>) -> std::fmt::Result {
                f.write_str("HigherBound")
            }
        }

        #[derive(Error, Debug)]
        #[error("qualified {0}")]
        pub struct Qualified(pub <bool as $not>::Output);
    };
}
path_positions!(Sized, Fn(&'a u8) -> bool, std::ops::Not);

// Identifiers, literals, visibilities, types and single token trees.
macro_rules! other_fragments {
    ($vis:vis, $name:ident, $param:ident, $len:literal, $abi:literal, $ty:ty, $tt:tt) => {
        #[derive(Error, Debug)]
        #[error("{}: {0:?} {1}", stringify!($name))]
        $vis struct $name<$param: Debug, const N: usize = $len>(
            pub [$param; N],
            pub $ty,
            pub Option<extern $abi fn()>,
            pub [u8; $tt],
        );
    };
}
other_fragments!(pub, Others, T, 2, "C", u16, 3);

#[test]
fn fragments_in_every_position() {
    let mut text = String::from("m");
    let bytes = [1u8, 2];
    let byte = 7u8;
    let messages = [
        (Param("p").to_string(), "param p"),
        (BoundedParam("b", "a").to_string(), "bounded param b a"),
        (LifetimeBound("a", "b").to_string(), "lifetime bound a b"),
        (MutRef(text.as_mut_str()).to_string(), "mut ref m"),
        (PtrToRef(std::ptr::null()).to_string(), "pointer to ref"),
        (SliceRef(&bytes).to_string(), "slice [1, 2]"),
        (FnRet(|_| &0).to_string(), "fn returns ref"),
        (WhereRight("a", "b").to_string(), "where outlives a b"),
        (WhereLeft("a", "b").to_string(), "where left a b"),
        (TypeBound(&byte).to_string(), "type bound 7"),
        (CowArg(Cow::Borrowed("c")).to_string(), "cow c"),
        (DynBound(Box::new(5)).to_string(), "dyn 5"),
        (HigherRanked(|_| ()).to_string(), "higher ranked"),
        (MaybeSized::<str>(Box::from("s")).to_string(), "maybe sized"),
        (HigherBound(|x: &u8| *x > 0).to_string(), "higher ranked bound"),
        (Qualified(false).to_string(), "qualified false"),
        (Others([4u8, 5], 6, None, [0; 3]).to_string(), "Others: [4, 5] 6"),
    ];
    for (got, want) in messages {
        assert_eq!(got, want);
    }
}

// Messages, arguments and fields that come from different macro contexts. The
// derive binds each field where the field's name was written and must refer
// to that binding from wherever the message or the `.field` argument was
// written, as a hand-written impl does. Each macro below declares the derived
// type and its twin with the impl written by hand, from the same tokens.

use std::fmt;

/// The message and the `.field` arguments come from the caller, the fields
/// are written here. The twin turns `.field` into `self.field` and passes the
/// fields that the message names (after the `;`) as named arguments.
macro_rules! message_from_caller {
    (
        $derived:ident, $by_hand:ident,
        $msg:literal $(, $($name:ident =)? . $field:ident)*; $($used:ident),*
    ) => {
        #[derive(Error, Debug)]
        #[error($msg $(, $($name =)? . $field)*)]
        pub struct $derived {
            value: i32,
            other: &'static str,
        }

        #[derive(Debug)]
        pub struct $by_hand {
            value: i32,
            other: &'static str,
        }

        impl fmt::Display for $by_hand {
            fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
                write!(f, $msg $(, $($name =)? self.$field)* $(, $used = self.$used)*)
            }
        }

        impl $derived {
            fn new() -> Self {
                $derived { value: 7, other: "seven" }
            }
        }

        impl $by_hand {
            fn new() -> Self {
                $by_hand { value: 7, other: "seven" }
            }
        }
    };
}
message_from_caller!(CallerMessage, CallerMessageByHand, "bad value {value} ({other:?})"; value, other);
message_from_caller!(CallerArgs, CallerArgsByHand, "{} then {x:>7}", .value, x = .other;);
message_from_caller!(CallerBoth, CallerBothByHand, "{value:+} {} {y}", .other, y = .value; value);

/// The message and a `.0` argument are written here, the fields come from
/// the caller.
macro_rules! fields_from_caller {
    ($named:ident { $($field:ident: $ty:ty),* }, $tuple:ident($($elem:ty),*)) => {
        #[derive(Error, Debug)]
        #[error("value {value}, other {other:?}, again {}", .value)]
        pub struct $named { $($field: $ty,)* }

        #[derive(Error, Debug)]
        #[error("first {0}, second {1:?}, again {}", .0)]
        pub struct $tuple($($elem),*);
    };
}
fields_from_caller!(CallerFields { value: i32, other: &'static str }, CallerTuple(i32, &'static str));

/// The twins of `fields_from_caller`, in the same shape.
macro_rules! fields_from_caller_by_hand {
    ($named:ident { $($field:ident: $ty:ty),* }, $tuple:ident($($elem:ty),*)) => {
        #[derive(Debug)]
        pub struct $named { $($field: $ty,)* }

        impl fmt::Display for $named {
            fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
                write!(f, "value {}, other {:?}, again {}", self.value, self.other, self.value)
            }
        }

        #[derive(Debug)]
        pub struct $tuple($($elem),*);

        impl fmt::Display for $tuple {
            fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
                write!(f, "first {}, second {:?}, again {}", self.0, self.1, self.0)
            }
        }
    };
}
fields_from_caller_by_hand!(
    CallerFieldsByHand { value: i32, other: &'static str },
    CallerTupleByHand(i32, &'static str)
);

/// A tuple variant whose message (positional placeholders and a `.1`
/// argument) comes from the caller, and one whose `.1` argument alone does.
/// In a hand-written `write!`, `{0}` is the first argument, so the twin's
/// message names the bindings instead.
macro_rules! tuple_variant_messages {
    ($msg:literal, $by_hand_msg:literal, $($arg:tt)*) => {
        #[derive(Error, Debug)]
        pub enum CallerVariants {
            #[error($msg, .1)]
            Message(i32, u8),
            #[error("{0:?} and {}", $($arg)*)]
            Argument(i32, u8),
        }

        #[derive(Debug)]
        pub enum CallerVariantsByHand {
            Message(i32, u8),
            Argument(i32, u8),
        }

        impl fmt::Display for CallerVariantsByHand {
            fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
                match self {
                    Self::Message(_0, _1) => write!(f, $by_hand_msg, _1, _0 = _0, _1 = _1),
                    Self::Argument(_0, _1) => write!(f, "{_0:?} and {}", _1, _0 = _0),
                }
            }
        }
    };
}
tuple_variant_messages!("{0} / {1:x} / {}", "{_0} / {_1:x} / {}", .1);

/// Field names made with `Span::mixed_site()` by another proc macro, the
/// message and a `.field` argument from the user's code.
#[marrow_test_macros::mixed_site_fields]
#[derive(Error, Debug)]
#[error("mixed {value} {other:?} {}", .value)]
pub struct MixedSite {
    value: i32,
    other: &'static str,
}

#[marrow_test_macros::mixed_site_fields]
#[derive(Debug)]
pub struct MixedSiteByHand {
    value: i32,
    other: &'static str,
}

impl fmt::Display for MixedSiteByHand {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        write!(f, "mixed {} {:?} {}", self.value, self.other, self.value)
    }
}

#[test]
fn bindings_resolve_where_the_fields_were_written() {
    let cases = [
        (
            CallerMessage::new().to_string(),
            CallerMessageByHand::new().to_string(),
            "bad value 7 (\"seven\")",
        ),
        (CallerArgs::new().to_string(), CallerArgsByHand::new().to_string(), "7 then   seven"),
        (CallerBoth::new().to_string(), CallerBothByHand::new().to_string(), "+7 seven 7"),
        (
            CallerFields { value: 1, other: "o" }.to_string(),
            CallerFieldsByHand { value: 1, other: "o" }.to_string(),
            "value 1, other \"o\", again 1",
        ),
        (
            CallerTuple(2, "t").to_string(),
            CallerTupleByHand(2, "t").to_string(),
            "first 2, second \"t\", again 2",
        ),
        (
            CallerVariants::Message(3, 255).to_string(),
            CallerVariantsByHand::Message(3, 255).to_string(),
            "3 / ff / 255",
        ),
        (
            CallerVariants::Argument(4, 5).to_string(),
            CallerVariantsByHand::Argument(4, 5).to_string(),
            "4 and 5",
        ),
        (
            MixedSite { value: 6, other: "m" }.to_string(),
            MixedSiteByHand { value: 6, other: "m" }.to_string(),
            "mixed 6 \"m\" 6",
        ),
    ];
    for (derived, by_hand, want) in cases {
        assert_eq!(derived, by_hand);
        assert_eq!(derived, want);
    }
}
