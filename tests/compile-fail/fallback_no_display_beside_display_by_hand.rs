use std::fmt;

use marrow::Error;

// No display attribute anywhere: the type writes Display by hand, which the
// derive allows. The duplicate #[source] is the one error reported; the
// derive adds no Display of its own beside the user's.
#[derive(Error, Debug)]
pub enum E {
    Read {
        #[source]
        #[source]
        cause: std::io::Error,
    },
    Other,
}

impl fmt::Display for E {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        match self {
            E::Read { .. } => f.write_str("read"),
            E::Other => f.write_str("other"),
        }
    }
}

pub fn describe(e: &E) -> String {
    let _: &dyn std::error::Error = e;
    e.to_string()
}
