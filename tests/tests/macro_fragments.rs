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
