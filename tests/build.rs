//! Enables the nightly `provide` tests when the compiler supports
//! `std::error::Request`.

use std::env;
use std::fs;
use std::path::PathBuf;
use std::process::Command;

const PROBE: &str = r#"
#![feature(error_generic_member_access)]
pub fn probe(e: &dyn std::error::Error) -> Option<&std::backtrace::Backtrace> {
    std::error::request_ref::<std::backtrace::Backtrace>(e)
}
"#;

fn main() {
    println!("cargo::rustc-check-cfg=cfg(marrow_nightly)");
    println!("cargo:rerun-if-changed=build.rs");
    let out = PathBuf::from(env::var_os("OUT_DIR").expect("OUT_DIR"));
    let file = out.join("probe.rs");
    if fs::write(&file, PROBE).is_err() {
        return;
    }
    let rustc = env::var_os("RUSTC").unwrap_or_else(|| "rustc".into());
    let ok = Command::new(rustc)
        .args(["--crate-type", "lib", "--emit", "metadata", "--crate-name", "marrow_probe"])
        .arg("--out-dir")
        .arg(&out)
        .arg(&file)
        .output()
        .map(|o| o.status.success())
        .unwrap_or(false);
    if ok {
        println!("cargo:rustc-cfg=marrow_nightly");
    }
}
