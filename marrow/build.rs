//! Detects whether the compiler offers `std::error::Request` and `Error::provide`.
//!
//! A tiny library that uses them is compiled with the same compiler, target and flags as this
//! crate; when it builds, the cfg `marrow_provide` turns on the `MarrowProvide` trait (and the
//! nightly feature it needs). On any other compiler the probe fails quietly and the crate builds
//! without it.

use std::env;
use std::ffi::OsString;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::{Command, Stdio};

const PROBE: &str = r#"
#![feature(error_generic_member_access)]
#![crate_type = "lib"]

use std::backtrace::Backtrace;
use std::error::{Error, Request};

pub fn forward<'a>(error: &'a (dyn Error + 'static), request: &mut Request<'a>) {
    error.provide(request);
}

pub fn offer<'a>(backtrace: &'a Backtrace, request: &mut Request<'a>) {
    request.provide_ref::<Backtrace>(backtrace);
}

pub fn ask<'a>(error: &'a (dyn Error + 'static)) -> Option<&'a Backtrace> {
    std::error::request_ref::<Backtrace>(error)
}
"#;

fn main() {
    println!("cargo::rerun-if-changed=build.rs");
    println!("cargo::rerun-if-env-changed=RUSTC_BOOTSTRAP");
    println!("cargo::rustc-check-cfg=cfg(marrow_provide)");

    let version = rustc_version();
    if may_accept_features(version.as_deref()) && compiles(PROBE) {
        println!("cargo::rustc-cfg=marrow_provide");
    }

    // The crate's tests compare the probe's answer with the compiler's channel, so that a probe
    // that stops compiling on nightly does not silently turn the nightly tests off.
    if let Some(version) = version {
        println!("cargo::rustc-env=MARROW_BUILD_RUSTC_VERSION={version}");
    }
}

/// Whether a compiler of this version may accept `#![feature]`: a nightly or dev build, one told
/// to by RUSTC_BOOTSTRAP, or one whose version is unknown. A stable or beta release rejects
/// every feature, so the probe's compile (most of this script's time) is skipped there.
fn may_accept_features(version: Option<&str>) -> bool {
    let Some(version) = version else {
        return true;
    };
    version.contains("-nightly")
        || version.contains("-dev")
        || env::var_os("RUSTC_BOOTSTRAP").is_some_and(|value| !value.is_empty())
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

/// Whether `source` builds as a library with this crate's compiler, target and flags.
fn compiles(source: &str) -> bool {
    let Some(out_dir) = env::var_os("OUT_DIR").map(PathBuf::from) else {
        return false;
    };
    let probe_dir = out_dir.join("probe");
    if fs::create_dir_all(&probe_dir).is_err() {
        return false;
    }
    let file = probe_dir.join("provide.rs");
    if fs::write(&file, source).is_err() {
        return false;
    }

    let mut command = rustc_command();
    command
        .arg("--edition=2021")
        .arg("--crate-name=marrow_probe")
        .arg("--emit=metadata")
        .arg("--cap-lints=allow")
        .arg("--out-dir")
        .arg(&probe_dir)
        .arg(&file);
    if let Some(target) = env::var_os("TARGET") {
        command.arg("--target").arg(target);
    }
    // Flags such as `-Zallow-features=...` decide whether the feature is usable at all.
    if let Ok(flags) = env::var("CARGO_ENCODED_RUSTFLAGS") {
        command.args(flags.split('\x1f').filter(|flag| !flag.is_empty()));
    }
    command
        .stdin(Stdio::null())
        .stdout(Stdio::null())
        .stderr(Stdio::null());

    let ok = command
        .status()
        .is_ok_and(|status| status.success());
    remove_quietly(&probe_dir);
    ok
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

fn remove_quietly(dir: &Path) {
    let _ = fs::remove_dir_all(dir);
}
