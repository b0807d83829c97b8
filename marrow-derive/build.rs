//! Compiles the C++ engine in `engine/` into a static library with the host's
//! C++ compiler. Standard library only.
//!
//! Every cold build of every user's project runs this, so it compiles few
//! translation units: generated files in `OUT_DIR` that each include a share of
//! the engine's sources. By default the sources go into two units compiled in
//! parallel when cargo's jobserver has a second job free (`jobserver`), and
//! into one unity file when it has none or cargo allows a single job;
//! `MARROW_ENGINE_UNITS=N` chooses N units, run at most `NUM_JOBS` at a time.
//! Measured with clang++ -O0 (the units cut as `compile::write_units` says):
//! one unit 2.00 G instructions, two 2.22 G (+11%: each unit parses the
//! headers and emits the shared inline code again), three 2.44 G; on two
//! cores two units took 0.39 s against 0.74 s for one and 0.46 s for three
//! (best of five, when the engine was a fifth larger). With idle cores three or
//! four units saved another 0.1 s when last measured so (0.41 s and 0.37 s
//! against 0.51 s). The units include
//! the sources by their names relative to `engine/`, found through `-I`, so
//! that no path has to be spelled inside a C++ string: any directory cargo
//! builds in works.
//!
//! With no compiler named, clang++ comes first: at `-O0` it builds the engine
//! in two thirds of the CPU time of g++ at `-O0` and 40% of g++ at `-Og`
//! (1.2 s, 1.8 s and 3.0 s in one unit). With g++ the level is `-Og`: it
//! costs about 1.5x the compile of `-O0` and expands a derive three to four
//! times faster. clang has no such level (its `-Og` is `-O1`, five times the
//! compile of its `-O0`), so with clang the engine is built at `-O0`: a crate
//! of 1000 derives then spends some 0.1 s more expanding than with g++ `-Og`
//! and builds the engine 1.7 CPU-seconds sooner (see bench/README.md). A
//! cl-style compiler (MSVC's `cl.exe`, `clang-cl`) builds at `/Od` for the
//! same reason. The user's flags come last, so they can override any of these.
//!
//! Environment, as the build scripts of the ecosystem read it: the compiler is
//! the first that is set of `CXX_<target>`, `CXX_<target with - and . as _>`,
//! `HOST_CXX`, `CXX` (a program, possibly followed by arguments); its extra
//! flags likewise from `CXXFLAGS_...`, `HOST_CXXFLAGS`, `CXXFLAGS`, and the
//! archiver from `AR_...`, `HOST_AR`, `AR`. `<target>` is the `TARGET` cargo
//! gives this script, which for a proc macro is the host. With no compiler
//! named, the compilers found on PATH are tried in turn until one compiles the
//! engine.
//!
//! Per target: with MSVC (target env `msvc`, or a compiler named `cl` or
//! `clang-cl`) cl-style flags, the CRT Rust links with (`/MT` under
//! `crt-static`, else `/MD`), `lib.exe` or `llvm-lib`, `marrow_engine.lib`
//! and no C++ runtime to link (the objects name their own). Elsewhere
//! GCC-style flags, `ar`, `libmarrow_engine.a` and libstdc++, or libc++ where
//! clang defaults to it (Apple, the BSDs) or `-stdlib=libc++` asks for it.
//!
//! Nothing reaches cargo until the engine is built: a failure prints a few
//! lines of the compiler's output and one sentence, last. (Cargo runs a build
//! script that failed again on the next build, so it needs no watch lines.)
//!
//! One module per job, in `build/`: choosing the compiler, the flags (the
//! engine's, and the user's that a proc macro cannot load), compiling,
//! archiving, diagnosing a failure, and the nightly probe, whose answer
//! also reaches `marrow`'s build script as cargo metadata; and the text
//! helpers they share. Written for a cheap debug compile, which every cold build
//! pays before the engine can start: one type for each kind of value
//! (`&str` or `&OsStr` for command arguments, `String` for owned text),
//! plain loops rather than closures, iterator chains and the generic
//! pattern searches and parsers, `check!` and `let ... else` rather than `?`
//! (which compiles a conversion of its own for each type it meets), and the
//! text module's `concat` rather than the formatting macros (each of which
//! expands into code of its own).

// The early returns clippy would turn into `?` stay as written.
#![allow(clippy::question_mark)]

/// `?` for the script's `Result<_, String>`s: a plain match, which compiles no `Try` and
/// `FromResidual` of its own for each type it is used with. Defined before the modules, which
/// use it too.
macro_rules! check {
    ($e:expr) => {
        match $e {
            Ok(value) => value,
            Err(e) => return Err(e),
        }
    };
}

#[path = "build/archive.rs"]
mod archive;
#[path = "build/compile.rs"]
mod compile;
#[path = "build/compiler.rs"]
mod compiler;
#[path = "build/diagnose.rs"]
mod diagnose;
#[path = "build/flags.rs"]
mod flags;
#[path = "build/jobserver.rs"]
mod jobserver;
#[path = "build/provide_probe.rs"]
mod provide_probe;
#[path = "build/text.rs"]
mod text;

use std::env;
use std::path::{Path, PathBuf};
use std::process;

use compile::Sources;
use compiler::Compiler;
use text::{concat, push_all};

/// Lines of a failing compiler's output shown in the message (when it is
/// the only compiler tried); the whole of it goes to a file in `OUT_DIR`.
const SHOWN_LINES: usize = 5;

fn main() {
    match build() {
        Ok(lines) => print!("{lines}"),
        Err(message) => {
            eprintln!("{message}");
            process::exit(1);
        }
    }
}

/// What cargo tells the build script about the target (the host, for a proc
/// macro).
pub struct Target {
    triple: String,
    host: String,
    os: String,
    msvc: bool,
}

/// `NAME_<target>` with `-` and `.` as `_`.
fn underscored(triple: &str) -> String {
    let mut name = String::with_capacity(triple.len());
    let mut start = 0;
    for (i, c) in triple.char_indices() {
        if c == '-' || c == '.' {
            push_all(&mut name, &[&triple[start..i], "_"]);
            start = i + 1;
        }
    }
    name.push_str(&triple[start..]);
    name
}

/// Builds the engine; returns the lines for cargo.
fn build() -> Result<String, String> {
    let crate_dir = check!(path_var("CARGO_MANIFEST_DIR"));
    let out_dir = check!(path_var("OUT_DIR"));
    // Runs beside the engine's compilation, which takes far longer; waited
    // for (and its files removed) on every path, when it is dropped.
    let mut provide_probe = provide_probe::Probe::start();
    let engine_dir = crate_dir.join("engine");
    let target = Target {
        triple: var_or_empty("TARGET"),
        host: var_or_empty("HOST"),
        os: var_or_empty("CARGO_CFG_TARGET_OS"),
        msvc: var_or_empty("CARGO_CFG_TARGET_ENV") == "msvc",
    };
    let out = check!(instruction_path(&out_dir));
    let sources = check!(compile::engine_files(&engine_dir));
    let mut cargo = String::new();
    // The engine's own files only, relative to the crate (cargo reads them
    // so): a directory would make cargo rescan engine/tests, tools, fuzz and
    // bench too, and rebuild on their edits.
    for file in &sources.watched {
        push_all(&mut cargo, &["cargo:rerun-if-changed=engine/", file, "\n"]);
    }
    cargo.push_str("cargo:rerun-if-env-changed=MARROW_ENGINE_UNITS\n");
    let named = compiler::tool_var(&mut cargo, &target.triple, "CXX");
    let (extra_var, extra_flags) = match compiler::tool_var(&mut cargo, &target.triple, "CXXFLAGS")
    {
        Some((var, flags)) => (var, text::split_words(&flags)),
        None => (String::new(), Vec::new()),
    };
    let named_ar = compiler::tool_var(&mut cargo, &target.triple, "AR");

    let candidates = check!(compiler::find_compilers(named, &target));
    let (compiler, objects) = check!(build_with(
        &candidates,
        &target,
        &extra_flags,
        &extra_var,
        &engine_dir,
        &out_dir,
        &sources,
        &mut cargo,
    ));
    let lib_name = if target.msvc {
        "marrow_engine.lib"
    } else {
        "libmarrow_engine.a"
    };
    check!(archive::archive(
        named_ar,
        compiler,
        &out_dir.join(lib_name),
        &objects
    ));
    let rustc_version = provide_probe.version.take();
    let provide = provide_probe.finish();
    cargo.push_str(provide_probe::cargo_lines(provide));
    // For marrow's build script (see `links` in Cargo.toml): the runtime defines what the
    // derive's output calls exactly when this probe succeeded.
    cargo.push_str(if provide {
        "cargo::metadata=provide=yes\n"
    } else {
        "cargo::metadata=provide=no\n"
    });
    if let Some(version) = rustc_version {
        push_all(
            &mut cargo,
            &["cargo::metadata=rustc_version=", &version, "\n"],
        );
    }

    push_all(&mut cargo, &["cargo:rustc-link-search=native=", out, "\n"]);
    cargo.push_str("cargo:rustc-link-lib=static=marrow_engine\n");
    if let Some(runtime) = compiler.runtime(&target, &extra_flags) {
        push_all(&mut cargo, &["cargo:rustc-link-lib=dylib=", runtime, "\n"]);
    }
    Ok(cargo)
}

/// The engine compiled by the first candidate that can, and its objects; a
/// warning for each that could not. A compiler found on PATH may still be
/// unable to build C++ (a clang without the C++ headers of the GCC it picks,
/// say): then the next one is tried. A compiler named by the user is the
/// only candidate.
#[allow(clippy::too_many_arguments)]
fn build_with<'a>(
    candidates: &'a [Compiler],
    target: &Target,
    extra_flags: &[String],
    extra_var: &str,
    engine_dir: &Path,
    out_dir: &Path,
    sources: &Sources,
    cargo: &mut String,
) -> Result<(&'a Compiler, Vec<PathBuf>), String> {
    let mut jobs = 1;
    if let Ok(value) = env::var("NUM_JOBS") {
        if let Some(n) = text::parse_count(&value) {
            jobs = if n > 0 { n } else { 1 };
        }
    }
    // The default two units run side by side on a second job of cargo's, when one is free.
    // Held until the units are compiled.
    let mut _second_job = None;
    if jobs > 1 && env::var_os("MARROW_ENGINE_UNITS").is_none() {
        match jobserver::try_acquire() {
            jobserver::Extra::Token(token) => _second_job = Some(token),
            jobserver::Extra::Busy => jobs = 1,
            jobserver::Extra::Unknown => {}
        }
    }
    let units = check!(compile::unit_count(sources.units.len(), jobs));
    let unit_files = check!(compile::write_units(
        out_dir,
        engine_dir,
        &sources.units,
        units
    ));
    // A sentence on each compiler that failed, and an excerpt of the first one's output: only
    // the first is shown, shorter when sentences on the other compilers follow.
    let mut sentences: Vec<String> = Vec::new();
    let mut first_output = String::new();
    let shown_lines = if candidates.len() > 1 { 2 } else { SHOWN_LINES };
    for compiler in candidates {
        let flags = check!(flags::unit_flags(compiler, target, extra_flags, extra_var));
        match compile::compile_all(compiler, &flags, engine_dir, &unit_files, jobs) {
            Ok(objects) => {
                for sentence in &sentences {
                    push_all(
                        cargo,
                        &[
                            "cargo:warning=marrow-derive: ",
                            sentence,
                            "; built the engine with ",
                            &compiler.display,
                            " instead\n",
                        ],
                    );
                }
                return Ok((compiler, objects));
            }
            Err(failure) => {
                let (sentence, output) =
                    diagnose::diagnose(compiler, &flags, out_dir, failure, shown_lines, target);
                if sentences.is_empty() {
                    first_output = output;
                }
                sentences.push(sentence);
            }
        }
    }
    Err(diagnose::failure_message(
        first_output,
        &sentences,
        candidates.len(),
        target,
    ))
}

/// `OUT_DIR` as cargo's instructions can name it: they are read line by line.
fn instruction_path(out_dir: &Path) -> Result<&str, String> {
    match out_dir.to_str() {
        Some(out) if !has_line_break(out) => Ok(out),
        _ => Err(concat(&[
            "marrow-derive: cargo's instructions cannot name the build directory `",
            &out_dir.to_string_lossy(),
            "` (a line break, or not UTF-8); set CARGO_TARGET_DIR to a plainer path",
        ])),
    }
}

fn has_line_break(s: &str) -> bool {
    for b in s.bytes() {
        if b == b'\n' || b == b'\r' {
            return true;
        }
    }
    false
}

/// The variable's value; empty when it is not set or not UTF-8.
#[allow(clippy::manual_unwrap_or_default)] // a match: no generic to compile
fn var_or_empty(name: &str) -> String {
    match env::var(name) {
        Ok(value) => value,
        Err(_) => String::new(),
    }
}

/// The folder a variable names.
fn path_var(name: &str) -> Result<PathBuf, String> {
    match env::var_os(name) {
        Some(value) => Ok(PathBuf::from(value)),
        None => Err(concat(&[
            "marrow-derive: ",
            name,
            " is not set (run through cargo)",
        ])),
    }
}
