//! Enables the nightly `provide` tests (the cfg `marrow_provide`) with the probe that decides
//! whether the derive expands backtrace fields and the runtime defines `MarrowProvide`.

#[path = "../marrow-derive/build/provide_probe.rs"]
mod provide_probe;
// The probe's text helpers; the rest of the module serves the derive's script.
#[allow(dead_code)]
#[path = "../marrow-derive/build/text.rs"]
mod text;

fn main() {
    print!(
        "cargo:rerun-if-changed=build.rs\n{}",
        provide_probe::cargo_lines(provide_probe::Probe::start().finish())
    );
}
