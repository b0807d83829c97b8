//! Enables the nightly `provide` tests (the cfg `marrow_provide`) with the probe that decides
//! whether the derive expands backtrace fields and the runtime defines `MarrowProvide`.

#[path = "../marrow-derive/build/provide_probe.rs"]
mod provide_probe;

fn main() {
    print!(
        "cargo:rerun-if-changed=build.rs\n{}",
        provide_probe::cargo_lines(provide_probe::Probe::start().finish())
    );
}
