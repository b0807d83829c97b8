//! Sets the cfg `marrow_provide` when the compiler offers `std::error::Request` and
//! `Error::provide`: it turns on the `MarrowProvide` trait (and the nightly feature it needs). The
//! probe is the derive's own (`build/provide_probe.rs`), so that the runtime defines
//! `MarrowProvide` exactly when the derive's output calls it. The feature must be enabled in this
//! crate itself, and only a build script can set a cfg from what the compiler accepts.

#[path = "build/provide_probe.rs"]
mod provide_probe;

fn main() {
    let probe = provide_probe::Probe::start();
    let mut lines = String::new();
    // The crate's tests compare the probe's answer with the compiler's channel, so that a probe
    // that stops compiling on nightly does not silently turn the nightly tests off.
    if let Some(version) = &probe.version {
        lines.push_str("cargo::rustc-env=MARROW_BUILD_RUSTC_VERSION=");
        lines.push_str(version);
        lines.push('\n');
    }
    lines.push_str("cargo::rerun-if-changed=build.rs\n");
    lines.push_str(probe.finish());
    print!("{lines}");
}
