//! Compiles the C++ engine in `engine/` into a static library with the host's
//! C++ compiler. Standard library only.
//!
//! Every cold build of every user's project runs this, so it compiles few
//! translation units: generated files in `OUT_DIR` that each include a share of
//! the engine's sources. By default the sources go into two units compiled in
//! parallel (one unity file when cargo allows a single job);
//! `MARROW_ENGINE_UNITS=N` chooses N units, run at most `NUM_JOBS` at a time.
//! Measured on the engine at 8,700 lines: the second unit costs 30-40% more
//! CPU time (the standard headers and shared inline code again) and saves
//! 20-40% of the wall time; further units save wall time only where idle
//! cores exist.
//!
//! With no compiler named, clang++ comes first: at `-O0` it builds the engine
//! in two thirds of the CPU time of g++ at `-O0` and 40% of g++ at `-Og`
//! (1.2 s, 1.8 s and 3.0 s in one unit). With g++ the level is `-Og`: it
//! costs about 1.5x the compile of `-O0` and expands a derive three to four
//! times faster. clang has no such level (its `-Og` is `-O1`, five times the
//! compile of its `-O0`), so with clang the engine is built at `-O0`: a crate
//! of 1000 derives then spends some 0.1 s more expanding than with g++ `-Og`
//! and builds the engine 1.7 CPU-seconds sooner (see bench/README.md).
//! `CXXFLAGS` come last, so they can override either.
//!
//! Environment: `HOST_CXX`, then `CXX`, name the compiler (a program, possibly
//! followed by arguments); without them the compilers found on PATH are tried
//! in turn until one compiles the engine. `CXXFLAGS` are appended to the
//! flags; `AR` names the archiver.

use std::env;
use std::ffi::OsString;
use std::fmt::Write as _;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::{self, Command, Output, Stdio};

/// Units used when `MARROW_ENGINE_UNITS` is not set and cargo allows that
/// many jobs.
const DEFAULT_UNITS: usize = 2;

/// The list of the engine's crate sources, relative to `engine/`; CMake reads
/// the same file. Headers are watched in the folders those sources live in.
const SOURCE_LIST: &str = "engine/sources.txt";

const FLAGS: &[&str] = &[
    "-std=c++17",
    "-fPIC",
    "-fvisibility=hidden",
    "-fno-rtti",
    "-DNDEBUG",
    "-w",
];

const ENV_VARS: [&str; 4] = ["CXX", "HOST_CXX", "CXXFLAGS", "MARROW_ENGINE_UNITS"];

fn main() {
    if let Err(message) = build() {
        eprintln!("{message}");
        process::exit(1);
    }
}

fn build() -> Result<(), String> {
    let crate_dir = PathBuf::from(var_os("CARGO_MANIFEST_DIR")?);
    let out_dir = PathBuf::from(var_os("OUT_DIR")?);
    // Runs beside the engine's compilation, which takes far longer.
    let provide_probe = ProvideProbe::start(&out_dir);
    let engine_dir = crate_dir.join("engine");

    let (sources, headers) = engine_files(&crate_dir)?;
    // The engine's own files only: a directory would make cargo rescan
    // engine/tests, tools, fuzz and bench too, and rebuild on their edits.
    for file in sources.iter().chain(&headers) {
        println!("cargo:rerun-if-changed={}", file.display());
    }
    for var in ENV_VARS {
        println!("cargo:rerun-if-env-changed={var}");
    }
    if sources.is_empty() {
        return Err(format!(
            "marrow-derive: no C++ sources in {}",
            engine_dir.display()
        ));
    }

    let candidates = find_compilers()?;
    let extra_flags = split_words(&env::var("CXXFLAGS").unwrap_or_default());
    let jobs = env::var("NUM_JOBS")
        .ok()
        .and_then(|j| j.parse().ok())
        .unwrap_or(1usize)
        .max(1);
    let units = unit_count(sources.len(), jobs)?;
    let unit_files = write_units(&out_dir, &sources, units)?;

    // A compiler found on PATH may still be unable to build C++ (a clang
    // without the C++ headers of the GCC it picks, say): then the next one is
    // tried. A compiler named by the user is the only candidate.
    let mut failures = Vec::new();
    let mut built = None;
    for compiler in &candidates {
        let mut base = compiler.command();
        base.args(FLAGS)
            .arg(optimisation(compiler))
            .arg("-I")
            .arg(&engine_dir)
            .args(&extra_flags);
        match compile_all(&base, &compiler.display, &unit_files, jobs) {
            Ok(objects) => {
                built = Some((compiler, objects));
                break;
            }
            Err(e) => failures.push(e),
        }
    }
    let Some((compiler, objects)) = built else {
        return Err(failures.join("\n"));
    };
    for failure in &failures {
        let first_line = failure.lines().next().unwrap_or_default();
        println!(
            "cargo:warning={first_line}; built the engine with {} instead",
            compiler.display
        );
    }
    archive(&out_dir.join("libmarrow_engine.a"), &objects)?;
    provide_probe.finish();

    println!("cargo:rustc-link-search=native={}", out_dir.display());
    println!("cargo:rustc-link-lib=static=marrow_engine");
    println!(
        "cargo:rustc-link-lib=dylib={}",
        cxx_runtime(compiler, &extra_flags)
    );
    Ok(())
}

/// Whether the compiler offers `std::error::Request` and `Error::provide` (a nightly one): a
/// tiny library that uses them is compiled with it. Then the cfg `marrow_provide` is set, and
/// the engine expands backtrace fields into a `provide` method; otherwise it reports them as
/// needing nightly. The answer also goes to `marrow`'s build script (`DEP_MARROW_ENGINE_PROVIDE`,
/// through `links`), so that the runtime's `MarrowProvide` exists exactly when the derive
/// names it, and the compiler is probed once per build.
struct ProvideProbe {
    child: Option<process::Child>,
    dir: PathBuf,
}

const PROVIDE_PROBE: &str = r#"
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

impl ProvideProbe {
    fn start(out_dir: &Path) -> ProvideProbe {
        println!("cargo::rerun-if-env-changed=RUSTC_BOOTSTRAP");
        println!("cargo::rustc-check-cfg=cfg(marrow_provide)");
        let dir = out_dir.join("provide-probe");
        let file = dir.join("provide.rs");
        let child = fs::create_dir_all(&dir)
            .and_then(|()| fs::write(&file, PROVIDE_PROBE))
            .and_then(|()| {
                let rustc = env::var_os("RUSTC").unwrap_or_else(|| OsString::from("rustc"));
                let mut command = match env::var_os("RUSTC_WRAPPER").filter(|w| !w.is_empty()) {
                    Some(wrapper) => {
                        let mut command = Command::new(wrapper);
                        command.arg(rustc);
                        command
                    }
                    None => Command::new(rustc),
                };
                command
                    .args([
                        "--edition=2021",
                        "--crate-name=marrow_probe",
                        "--emit=metadata",
                    ])
                    .arg("--cap-lints=allow")
                    .arg("--out-dir")
                    .arg(&dir)
                    .arg(&file);
                // Flags such as `-Zallow-features=...` decide whether the feature is usable.
                if let Ok(flags) = env::var("CARGO_ENCODED_RUSTFLAGS") {
                    command.args(flags.split('\x1f').filter(|flag| !flag.is_empty()));
                }
                command
                    .stdin(Stdio::null())
                    .stdout(Stdio::null())
                    .stderr(Stdio::null())
                    .spawn()
            })
            .ok();
        ProvideProbe { child, dir }
    }

    /// Waits for the probe and reports its answer; a probe that cannot run answers no.
    fn finish(self) {
        let provide = self
            .child
            .and_then(|mut child| child.wait().ok())
            .is_some_and(|status| status.success());
        if provide {
            println!("cargo::rustc-cfg=marrow_provide");
        }
        println!("cargo::metadata=provide={}", u8::from(provide));
        let _ = fs::remove_dir_all(&self.dir);
    }
}

fn var_os(name: &str) -> Result<OsString, String> {
    env::var_os(name).ok_or_else(|| format!("marrow-derive: {name} is not set (run through cargo)"))
}

/// The `.cpp` files (compiled) and `.hpp` files (watched) of the engine,
/// sorted, as absolute paths.
fn engine_files(crate_dir: &Path) -> Result<(Vec<PathBuf>, Vec<PathBuf>), String> {
    let list_path = crate_dir.join(SOURCE_LIST);
    println!("cargo:rerun-if-changed={}", list_path.display());
    let list = fs::read_to_string(&list_path)
        .map_err(|e| format!("marrow-derive: cannot read {}: {e}", list_path.display()))?;
    let engine_dir = crate_dir.join("engine");
    let mut sources = Vec::new();
    let mut dirs = Vec::new();
    for line in list.lines().map(str::trim) {
        if line.is_empty() || line.starts_with('#') {
            continue;
        }
        let path = engine_dir.join(line);
        if let Some(dir) = path.parent() {
            if !dirs.iter().any(|d| d == dir) {
                dirs.push(dir.to_path_buf());
            }
        }
        sources.push(path);
    }
    let mut headers = Vec::new();
    for dir in &dirs {
        let entries = fs::read_dir(dir)
            .map_err(|e| format!("marrow-derive: cannot read {}: {e}", dir.display()))?;
        for entry in entries {
            let path = entry
                .map_err(|e| format!("marrow-derive: cannot read {}: {e}", dir.display()))?
                .path();
            if path.extension().and_then(|e| e.to_str()) == Some("hpp") {
                headers.push(path);
            }
        }
    }
    sources.sort();
    headers.sort();
    Ok((sources, headers))
}

struct Compiler {
    program: OsString,
    args: Vec<String>,
    /// How to name it in messages, and the variable it came from.
    display: String,
}

impl Compiler {
    fn command(&self) -> Command {
        let mut c = Command::new(&self.program);
        c.args(&self.args);
        c
    }

    /// Whether `--version` names clang (as clang, Apple clang and a `c++` or
    /// `g++` that is clang all do).
    fn is_clang(&self) -> bool {
        let mut cmd = self.command();
        cmd.arg("--version");
        match cmd.output() {
            Ok(out) => String::from_utf8_lossy(&out.stdout).contains("clang"),
            Err(_) => false,
        }
    }
}

/// The optimisation level for the compiler (see the top of this file).
fn optimisation(compiler: &Compiler) -> &'static str {
    if compiler.is_clang() {
        "-O0"
    } else {
        "-Og"
    }
}

/// The compiler named by `HOST_CXX`, then `CXX` (a program and optional
/// arguments, as in `CXX="ccache g++"`), alone; else every one of `clang++`,
/// `c++`, `g++` on PATH, in that order (clang++ first for its faster build,
/// see the top of this file).
fn find_compilers() -> Result<Vec<Compiler>, String> {
    const FALLBACKS: [&str; 3] = ["clang++", "c++", "g++"];
    for var in ["HOST_CXX", "CXX"] {
        let Ok(value) = env::var(var) else { continue };
        let mut words = split_words(&value).into_iter();
        let Some(program) = words.next() else {
            continue;
        };
        if find_program(&program).is_none() {
            return Err(format!(
                "marrow-derive: the C++ compiler `{program}` named by {var} was not found; \
                 set {var} to a C++17 compiler"
            ));
        }
        return Ok(vec![Compiler {
            display: format!("`{value}` (from {var})"),
            program: program.into(),
            args: words.collect(),
        }]);
    }
    let mut found = Vec::new();
    for name in FALLBACKS {
        if let Some(path) = find_program(name) {
            found.push(Compiler {
                program: path.into(),
                args: Vec::new(),
                display: format!("`{name}`"),
            });
        }
    }
    if found.is_empty() {
        return Err(
            "marrow-derive: no C++ compiler found (tried `clang++`, `c++`, `g++`); \
             set CXX (or HOST_CXX) to a C++17 compiler"
                .to_string(),
        );
    }
    Ok(found)
}

/// The path of `name` on PATH (or `name` itself when it names a file).
fn find_program(name: &str) -> Option<PathBuf> {
    let as_path = Path::new(name);
    if as_path.components().count() > 1 {
        return as_path.is_file().then(|| as_path.to_path_buf());
    }
    let path = env::var_os("PATH")?;
    env::split_paths(&path)
        .map(|dir| dir.join(name))
        .find(|p| is_executable(p))
}

#[cfg(unix)]
fn is_executable(path: &Path) -> bool {
    use std::os::unix::fs::PermissionsExt;
    fs::metadata(path).is_ok_and(|m| m.is_file() && m.permissions().mode() & 0o111 != 0)
}

#[cfg(not(unix))]
fn is_executable(path: &Path) -> bool {
    path.is_file() || path.with_extension("exe").is_file()
}

fn split_words(s: &str) -> Vec<String> {
    s.split_whitespace().map(str::to_owned).collect()
}

fn unit_count(sources: usize, jobs: usize) -> Result<usize, String> {
    let units = match env::var("MARROW_ENGINE_UNITS") {
        Ok(v) => v
            .trim()
            .parse::<usize>()
            .ok()
            .filter(|&n| n > 0)
            .ok_or_else(|| {
                format!("marrow-derive: MARROW_ENGINE_UNITS must be a positive number, not `{v}`")
            })?,
        Err(_) => DEFAULT_UNITS.min(jobs),
    };
    Ok(units.min(sources))
}

/// Writes `unit<i>.cpp` files into `OUT_DIR`, each including its share of the
/// sources. Sources are dealt out largest first to the lightest unit, so the
/// units cost about the same; inside a unit they keep their sorted order.
fn write_units(out_dir: &Path, sources: &[PathBuf], units: usize) -> Result<Vec<PathBuf>, String> {
    let mut by_size: Vec<(u64, usize)> = sources
        .iter()
        .enumerate()
        .map(|(i, p)| (fs::metadata(p).map_or(0, |m| m.len()), i))
        .collect();
    by_size.sort_by(|a, b| b.0.cmp(&a.0).then(a.1.cmp(&b.1)));
    let mut members: Vec<Vec<usize>> = vec![Vec::new(); units];
    let mut weight = vec![0u64; units];
    for (size, i) in by_size {
        let lightest = (0..units).min_by_key(|&u| (weight[u], u)).unwrap_or(0);
        weight[lightest] += size;
        members[lightest].push(i);
    }

    let mut files = Vec::with_capacity(units);
    for (u, mut list) in members.into_iter().enumerate() {
        list.sort_unstable();
        let mut text = String::from("// Generated by marrow-derive's build script.\n");
        for i in list {
            let path = sources[i].to_str().ok_or_else(|| {
                format!(
                    "marrow-derive: engine path is not UTF-8: {}",
                    sources[i].display()
                )
            })?;
            let _ = writeln!(text, "#include \"{}\"", path.replace('\\', "\\\\"));
        }
        let file = out_dir.join(format!("unit{u}.cpp"));
        fs::write(&file, text)
            .map_err(|e| format!("marrow-derive: cannot write {}: {e}", file.display()))?;
        files.push(file);
    }
    Ok(files)
}

/// Compiles every unit, at most `jobs` compiler processes at a time; returns
/// the object files. On failure, the error of the first failing unit.
fn compile_all(
    base: &Command,
    compiler: &str,
    units: &[PathBuf],
    jobs: usize,
) -> Result<Vec<PathBuf>, String> {
    let objects: Vec<PathBuf> = units.iter().map(|u| u.with_extension("o")).collect();
    let mut first_error = None;
    for wave in (0..units.len()).step_by(jobs) {
        let mut running = Vec::with_capacity(jobs);
        for i in wave..(wave + jobs).min(units.len()) {
            let mut cmd = Command::new(base.get_program());
            cmd.args(base.get_args())
                .arg("-c")
                .arg(&units[i])
                .arg("-o")
                .arg(&objects[i])
                .stdout(Stdio::piped())
                .stderr(Stdio::piped());
            running.push(cmd.spawn());
        }
        // Each child's pipes are drained in turn: a child that fills its pipe
        // waits for its turn, and no child waits on another.
        for child in running {
            let result = child.and_then(std::process::Child::wait_with_output);
            if let Err(e) = check(result, compiler, "compile the engine") {
                first_error.get_or_insert(e);
            }
        }
    }
    match first_error {
        Some(e) => Err(e),
        None => Ok(objects),
    }
}

fn check(result: std::io::Result<Output>, tool: &str, what: &str) -> Result<(), String> {
    let output = result.map_err(|e| format!("marrow-derive: cannot run {tool}: {e}"))?;
    if output.status.success() {
        return Ok(());
    }
    let mut message = format!("marrow-derive: {tool} failed to {what} ({})", output.status);
    for stream in [&output.stdout, &output.stderr] {
        if !stream.is_empty() {
            message.push('\n');
            message.push_str(String::from_utf8_lossy(stream).trim_end());
        }
    }
    Err(message)
}

fn archive(lib: &Path, objects: &[PathBuf]) -> Result<(), String> {
    // `ar` adds to an existing archive: start afresh so that no object of an
    // earlier split stays behind.
    let _ = fs::remove_file(lib);
    let ar = env::var("AR")
        .ok()
        .filter(|a| !a.trim().is_empty())
        .unwrap_or_else(|| "ar".into());
    let mut words = split_words(&ar).into_iter();
    let program = words.next().unwrap_or_else(|| "ar".into());
    let mut cmd = Command::new(&program);
    cmd.args(words).arg("crs").arg(lib).args(objects);
    check(cmd.output(), &format!("`{ar}`"), "archive the engine")
}

/// The C++ runtime library to link: libc++ when the flags ask for it (or the
/// platform defaults to it), else libstdc++.
fn cxx_runtime(compiler: &Compiler, flags: &[String]) -> &'static str {
    let mut stdlib = None;
    for flag in compiler.args.iter().chain(flags) {
        if let Some(lib) = flag.strip_prefix("-stdlib=") {
            stdlib = Some(lib.to_owned());
        }
    }
    match stdlib.as_deref() {
        Some("libc++") => "c++",
        Some(_) => "stdc++",
        None => {
            let os = env::var("CARGO_CFG_TARGET_OS").unwrap_or_default();
            let libcxx_by_default = ["macos", "ios", "tvos", "watchos", "freebsd", "openbsd"];
            if libcxx_by_default.contains(&os.as_str()) {
                "c++"
            } else {
                "stdc++"
            }
        }
    }
}
