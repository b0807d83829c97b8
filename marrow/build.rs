//! Turns on the `MarrowProvide` trait (and the nightly feature it needs) with the cfg
//! `marrow_provide` when the compiler offers `std::error::Request` and `Error::provide`.
//!
//! marrow-derive's build script has already asked the compiler (it compiles a tiny library that
//! uses them) and hands its answer over as `DEP_MARROW_ENGINE_PROVIDE`: the derive emits
//! `provide` methods naming `MarrowProvide` exactly when this crate defines it, and the compiler
//! is probed once per build.

use std::env;
use std::ffi::OsString;
use std::process::{Command, Stdio};

fn main() {
    println!("cargo::rerun-if-changed=build.rs");
    println!("cargo::rerun-if-env-changed=DEP_MARROW_ENGINE_PROVIDE");
    println!("cargo::rustc-check-cfg=cfg(marrow_provide)");

    if env::var("DEP_MARROW_ENGINE_PROVIDE").as_deref() == Ok("1") {
        println!("cargo::rustc-cfg=marrow_provide");
    }

    // The crate's tests compare the probe's answer with the compiler's channel, so that a probe
    // that stops compiling on nightly does not silently turn the nightly tests off.
    if let Some(version) = rustc_version() {
        println!("cargo::rustc-env=MARROW_BUILD_RUSTC_VERSION={version}");
    }
}

/// The first line of `rustc -V`, e.g. `rustc 1.97.0-nightly (e50aa6fba 2026-05-19)`.
fn rustc_version() -> Option<String> {
    let output = rustc_command()
        .arg("-V")
        .stdin(Stdio::null())
        .output()
        .ok()?;
    if !output.status.success() {
        return None;
    }
    let text = String::from_utf8(output.stdout).ok()?;
    let line = text.lines().next()?.trim();
    (!line.is_empty()).then(|| line.to_owned())
}

/// The compiler cargo builds this crate with, behind its wrapper when one is set.
fn rustc_command() -> Command {
    let rustc = env::var_os("RUSTC").unwrap_or_else(|| OsString::from("rustc"));
    let wrapper = env::var_os("RUSTC_WRAPPER").filter(|wrapper| !wrapper.is_empty());
    match wrapper {
        Some(wrapper) => {
            let mut command = Command::new(wrapper);
            command.arg(rustc);
            command
        }
        None => Command::new(rustc),
    }
}
