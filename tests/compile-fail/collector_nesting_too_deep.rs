use marrow::Error;

// Wraps the argument in 32 more parentheses for each `x`: 1,280 levels in
// all, deeper than rustc's parser can take in the `write!` it would get.
macro_rules! deep {
    ([$($arg:tt)*]) => {
        #[derive(Error, Debug)]
        #[error("{}", $($arg)*)]
        pub struct Deep {
            pub f: u8,
        }
    };
    ([$($arg:tt)*] x $($more:tt)*) => {
        deep!([(((((((((((((((((((((((((((((((( $($arg)* ))))))))))))))))))))))))))))))))] $($more)*);
    };
}

deep!([.f] x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x);

// The stand-by impls keep this compiling: the derive's error is the only one.
pub fn message(d: &Deep) -> String {
    d.to_string()
}
