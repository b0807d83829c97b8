//! Whether the compiler offers `std::error::Request` and `Error::provide` (a nightly one).
//!
//! The derive expands a backtrace field into a `provide` method that calls the runtime's
//! `MarrowProvide` when this probe succeeds, and the runtime defines `MarrowProvide` when it
//! succeeded: the two answers must agree, so the probe runs once per build, in marrow-derive's
//! build script, which hands its answer to marrow's build script as cargo metadata (the package's
//! `links` key). The tests crate's build script runs this file too, for its own cfg. Written for a
//! cheap debug compile: no closures, no generic helpers, no str patterns.

use std::env;
use std::ffi::OsString;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::{Child, Command, Stdio};

use crate::text::contains;

/// The program compiled: it uses each piece the generated code and the runtime use.
const PROGRAM: &str = r#"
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

/// The probe's flags to rustc, before the folder its output goes to.
const FLAGS: &[&str] = &[
    "--edition=2021",
    "--crate-name=marrow_probe",
    "--emit=metadata",
    "--cap-lints=allow",
    "--out-dir",
];

/// Cargo's lines when the probe compiled, and when it did not.
const YES: &str = "cargo:rerun-if-env-changed=RUSTC_BOOTSTRAP\n\
    cargo::rustc-check-cfg=cfg(marrow_provide)\n\
    cargo:rustc-cfg=marrow_provide\n";
const NO: &str = "cargo:rerun-if-env-changed=RUSTC_BOOTSTRAP\n\
    cargo::rustc-check-cfg=cfg(marrow_provide)\n";

/// Cargo's lines for an answer: the cfg `marrow_provide` when the probe compiled.
pub fn cargo_lines(available: bool) -> &'static str {
    if available {
        YES
    } else {
        NO
    }
}

/// A probe under way. Dropping it, on any path, waits for the compiler it started and removes
/// the probe's folder, so that no child outlives the build script and no file stays behind.
pub struct Probe {
    child: Option<Child>,
    dir: PathBuf,
    /// The first line of `rustc -V`, e.g. `rustc 1.97.0-nightly (e50aa6fba 2026-05-19)`.
    pub version: Option<String>,
}

impl Probe {
    /// Starts compiling the probe program in a folder of its own under `OUT_DIR`, with the
    /// compiler, wrapper, target and flags cargo builds this package with. A release that
    /// rejects every `#![feature]` (stable or beta, without RUSTC_BOOTSTRAP) is not asked.
    pub fn start() -> Probe {
        let mut probe = Probe {
            child: None,
            dir: PathBuf::new(),
            version: rustc_version(),
        };
        if let Some(out_dir) = env::var_os("OUT_DIR") {
            if may_accept_features(&probe.version) {
                probe.dir = PathBuf::from(out_dir).join("provide-probe");
                probe.child = spawn(&probe.dir);
            }
        }
        probe
    }

    /// Waits for the probe; whether it compiled (no, when it could not run).
    pub fn finish(mut self) -> bool {
        self.wait()
    }

    fn wait(&mut self) -> bool {
        let mut ok = false;
        if let Some(mut child) = self.child.take() {
            if let Ok(status) = child.wait() {
                ok = status.success();
            }
        }
        if !self.dir.as_os_str().is_empty() {
            let _ = fs::remove_dir_all(self.dir.as_path());
        }
        ok
    }
}

impl Drop for Probe {
    fn drop(&mut self) {
        self.wait();
    }
}

/// Writes the probe program into `dir` and starts compiling it there.
fn spawn(dir: &Path) -> Option<Child> {
    let file = dir.join("provide.rs");
    if fs::create_dir_all(dir).is_err() || fs::write(file.as_path(), PROGRAM.as_bytes()).is_err() {
        return None;
    }
    let mut command = rustc_command();
    for flag in FLAGS {
        command.arg(*flag);
    }
    command.arg(dir.as_os_str());
    command.arg(file.as_os_str());
    if let Some(target) = env::var_os("TARGET") {
        command.arg("--target");
        command.arg(target.as_os_str());
    }
    // Flags such as `-Zallow-features=...` decide whether the feature is usable at all.
    if let Ok(flags) = env::var("CARGO_ENCODED_RUSTFLAGS") {
        add_encoded(&mut command, &flags);
    }
    command.stdin(Stdio::null());
    command.stdout(Stdio::null());
    command.stderr(Stdio::null());
    command.spawn().ok()
}

/// Adds the flags of `CARGO_ENCODED_RUSTFLAGS` to `command`. They are separated by 0x1f, an
/// ASCII byte, so that every cut is at a character.
fn add_encoded(command: &mut Command, flags: &str) {
    let bytes = flags.as_bytes();
    let mut start = 0;
    for i in 0..bytes.len() {
        if bytes[i] == 0x1f {
            if i > start {
                command.arg(&flags[start..i]);
            }
            start = i + 1;
        }
    }
    if flags.len() > start {
        command.arg(&flags[start..]);
    }
}

/// Whether a compiler of this version may accept `#![feature]`: a nightly or dev build, one told
/// to by RUSTC_BOOTSTRAP, or one whose version is unknown.
fn may_accept_features(version: &Option<String>) -> bool {
    let Some(version) = version else {
        return true;
    };
    if contains(version.as_bytes(), b"-nightly") || contains(version.as_bytes(), b"-dev") {
        return true;
    }
    match env::var_os("RUSTC_BOOTSTRAP") {
        Some(value) => !value.is_empty(),
        None => false,
    }
}

fn rustc_version() -> Option<String> {
    let mut command = rustc_command();
    command.arg("-V");
    command.stdin(Stdio::null());
    command.stderr(Stdio::null());
    let Ok(output) = command.output() else {
        return None;
    };
    if !output.status.success() {
        return None;
    }
    // The first line, without its trailing whitespace.
    let bytes = output.stdout.as_slice();
    let mut end = 0;
    while end < bytes.len() && bytes[end] != b'\n' {
        end += 1;
    }
    while end > 0 && bytes[end - 1].is_ascii_whitespace() {
        end -= 1;
    }
    match std::str::from_utf8(&bytes[..end]) {
        Ok(line) if !line.is_empty() => Some(line.to_owned()),
        _ => None,
    }
}

/// The compiler cargo builds this package with, behind its wrapper when one is set.
fn rustc_command() -> Command {
    let rustc = match env::var_os("RUSTC") {
        Some(rustc) => rustc,
        None => OsString::from("rustc"),
    };
    match env::var_os("RUSTC_WRAPPER") {
        Some(wrapper) if !wrapper.is_empty() => {
            let mut command = Command::new(wrapper.as_os_str());
            command.arg(rustc.as_os_str());
            command
        }
        _ => Command::new(rustc.as_os_str()),
    }
}
