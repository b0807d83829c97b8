//! Sets the cfg `marrow_provide` when the compiler offers `std::error::Request` and
//! `Error::provide`: it turns on the `MarrowProvide` trait (and the nightly feature it needs). The
//! answer is the derive's own: marrow-derive's build script runs the probe once and hands the
//! result over through its `links` metadata, so that the runtime defines `MarrowProvide` exactly
//! when the derive's output calls it. The feature must be enabled in this crate itself, and only
//! a build script can set a cfg.

use std::env;

fn main() {
    let provide = match env::var("DEP_MARROW_DERIVE_0_1_PROVIDE") {
        Ok(answer) => answer == "yes",
        Err(_) => false,
    };
    print!(
        "cargo::rerun-if-changed=build.rs\n\
         cargo::rustc-check-cfg=cfg(marrow_provide)\n{}",
        if provide {
            "cargo::rustc-cfg=marrow_provide\n"
        } else {
            ""
        }
    );
    // The crate's tests compare the probe's answer with the compiler's channel, so that a probe
    // that stops compiling on nightly does not silently turn the nightly tests off.
    if let Ok(version) = env::var("DEP_MARROW_DERIVE_0_1_RUSTC_VERSION") {
        println!("cargo::rustc-env=MARROW_BUILD_RUSTC_VERSION={version}");
    }
}
