//! Compiles the C++ engine in `engine/` into a static library with the host's
//! C++ compiler. Standard library only.
//!
//! Every cold build of every user's project runs this, so it compiles few
//! translation units: generated files in `OUT_DIR` that each include a share of
//! the engine's sources. By default the sources go into two units compiled in
//! parallel (one unity file when cargo allows a single job);
//! `MARROW_ENGINE_UNITS=N` chooses N units, run at most `NUM_JOBS` at a time.
//! Measured with clang++ -O0 on the engine at 6,500 lines, once it included
//! no heavy standard header: one unit 2.47 G instructions, two 2.86 G (+16%:
//! the shared inline code again), three 3.21 G, four 3.49 G; on two cores two
//! units take 0.51 s against 0.82 s for one and 0.63 s for three; with idle
//! cores three or four save another 0.1 s (0.41 s, 0.37 s). The units include the sources by their names relative to
//! `engine/`, found through `-I`, so that no path has to be spelled inside a
//! C++ string: any directory cargo builds in works.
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

use std::cell::OnceCell;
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

/// Lines of a failing compiler's output shown in the message (when it is
/// the only compiler tried); the whole of it goes to a file in `OUT_DIR`.
const SHOWN_LINES: usize = 5;

/// The engine throws and catches nothing: it is built without exceptions
/// (no unwind tables to generate), as CMake builds it.
const GNU_FLAGS: &[&str] = &[
    "-std=c++17",
    "-fvisibility=hidden",
    "-fno-rtti",
    "-fno-exceptions",
    "-DNDEBUG",
    "-w",
];
const CL_FLAGS: &[&str] = &[
    "/nologo",
    "/std:c++17",
    "/EHs-c-",
    "/D_HAS_EXCEPTIONS=0",
    "/GR-",
    "/DNDEBUG",
    "/w",
    "/Od",
];

/// Compiled only after the engine failed to compile, to tell a compiler
/// short of C++17 from an error in the engine.
const CXX17_PROBE: &str = "#include <optional>\n#include <string_view>\n\
    inline constexpr int one = 1;\n\
    template <class... T> constexpr int sum(T... v) { return (v + ... + 0); }\n\
    struct Pair { int a, b; };\n\
    int probe() {\n  auto [a, b] = Pair{one, 2};\n  std::optional<std::string_view> s{\"x\"};\n\
    if constexpr (sizeof(int) > 1) return a + b + sum(1, 2) + int(s->size());\n  return 0;\n}\n";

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
struct Target {
    triple: String,
    os: String,
    msvc: bool,
}

/// Builds the engine; returns the lines for cargo.
fn build() -> Result<String, String> {
    let crate_dir = PathBuf::from(var_os("CARGO_MANIFEST_DIR")?);
    let out_dir = PathBuf::from(var_os("OUT_DIR")?);
    // Runs beside the engine's compilation, which takes far longer.
    let provide_probe = ProvideProbe::start(&out_dir);
    let engine_dir = crate_dir.join("engine");
    let target = Target {
        triple: env::var("TARGET").unwrap_or_default(),
        os: env::var("CARGO_CFG_TARGET_OS").unwrap_or_default(),
        msvc: env::var("CARGO_CFG_TARGET_ENV").is_ok_and(|e| e == "msvc"),
    };

    // Cargo reads its instructions line by line.
    let out = out_dir
        .to_str()
        .filter(|o| !o.contains(['\n', '\r']))
        .ok_or_else(|| {
            format!(
                "marrow-derive: cargo's instructions cannot name the build directory `{}` \
                 (a line break, or not UTF-8); set CARGO_TARGET_DIR to a plainer path",
                out_dir.display()
            )
        })?;
    let mut cargo = String::new();
    let (sources, watched) = engine_files(&engine_dir)?;
    // The engine's own files only, relative to the crate (cargo reads them
    // so): a directory would make cargo rescan engine/tests, tools, fuzz and
    // bench too, and rebuild on their edits.
    for file in &watched {
        let _ = writeln!(cargo, "cargo:rerun-if-changed=engine/{file}");
    }
    let _ = writeln!(cargo, "cargo:rerun-if-env-changed=MARROW_ENGINE_UNITS");
    let named = tool_var(&mut cargo, &target.triple, "CXX");
    let extra_flags = tool_var(&mut cargo, &target.triple, "CXXFLAGS")
        .map(|(_, flags)| split_words(&flags))
        .unwrap_or_default();
    let named_ar = tool_var(&mut cargo, &target.triple, "AR");

    let candidates = find_compilers(named, &target)?;
    let jobs = env::var("NUM_JOBS")
        .ok()
        .and_then(|j| j.parse().ok())
        .unwrap_or(1usize)
        .max(1);
    let units = unit_count(sources.len(), jobs)?;
    let unit_files = write_units(&out_dir, &engine_dir, &sources, units)?;

    // A compiler found on PATH may still be unable to build C++ (a clang
    // without the C++ headers of the GCC it picks, say): then the next one is
    // tried. A compiler named by the user is the only candidate.
    let mut failures = Vec::new();
    let mut built = None;
    // Only the first failure's output is shown: shorter when sentences on
    // the other compilers follow.
    let shown_lines = if candidates.len() > 1 { 2 } else { SHOWN_LINES };
    for compiler in &candidates {
        let flags = compiler.flags(&target, &extra_flags);
        match compile_all(compiler, &flags, &engine_dir, &unit_files, jobs) {
            Ok(objects) => {
                built = Some((compiler, objects));
                break;
            }
            Err(output) => {
                failures.push(diagnose(compiler, &flags, &out_dir, output, shown_lines));
            }
        }
    }
    let Some((compiler, objects)) = built else {
        return Err(failure_message(&failures, &candidates, &target));
    };
    for (sentence, _) in &failures {
        let _ = writeln!(
            cargo,
            "cargo:warning=marrow-derive: {sentence}; built the engine with {} instead",
            compiler.display
        );
    }
    let lib_name = if target.msvc {
        "marrow_engine.lib"
    } else {
        "libmarrow_engine.a"
    };
    archive(named_ar, compiler, &out_dir.join(lib_name), &objects)?;
    provide_probe.finish(&mut cargo);

    let _ = writeln!(cargo, "cargo:rustc-link-search=native={out}");
    let _ = writeln!(cargo, "cargo:rustc-link-lib=static=marrow_engine");
    if let Some(runtime) = compiler.runtime(&target, &extra_flags) {
        let _ = writeln!(cargo, "cargo:rustc-link-lib=dylib={runtime}");
    }
    Ok(cargo)
}

/// Whether the compiler offers `std::error::Request` and `Error::provide` (a nightly one): a
/// tiny library that uses them is compiled with it, beside the engine's compile. Then the cfg
/// `marrow_provide` is set, and the engine expands backtrace fields into a `provide` method;
/// otherwise it reports them as needing nightly. `marrow`'s build script asks the same question
/// of the same compiler for its `MarrowProvide`; the answer is not handed over between the two
/// scripts, since that would take a `links` key, and with it the freedom of a build to hold two
/// major versions of marrow.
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

    /// Waits for the probe and adds its answer to cargo's lines; a probe that cannot run
    /// answers no.
    fn finish(self, cargo: &mut String) {
        let provide = self
            .child
            .and_then(|mut child| child.wait().ok())
            .is_some_and(|status| status.success());
        cargo.push_str("cargo:rerun-if-env-changed=RUSTC_BOOTSTRAP\n");
        cargo.push_str("cargo::rustc-check-cfg=cfg(marrow_provide)\n");
        if provide {
            cargo.push_str("cargo:rustc-cfg=marrow_provide\n");
        }
        let _ = fs::remove_dir_all(&self.dir);
    }
}

fn var_os(name: &str) -> Result<OsString, String> {
    env::var_os(name).ok_or_else(|| format!("marrow-derive: {name} is not set (run through cargo)"))
}

/// The first that is set (and not blank) of `NAME_<target>`,
/// `NAME_<target_with_underscores>`, `HOST_NAME`, `NAME`, with its name;
/// each of them is watched.
fn tool_var(cargo: &mut String, triple: &str, name: &str) -> Option<(String, String)> {
    let underscored = triple.replace(['-', '.'], "_");
    let mut names = vec![format!("{name}_{triple}")];
    if underscored != triple {
        names.push(format!("{name}_{underscored}"));
    }
    names.push(format!("HOST_{name}"));
    names.push(name.to_owned());
    let mut found = None;
    for var in names {
        let _ = writeln!(cargo, "cargo:rerun-if-env-changed={var}");
        if found.is_none() {
            if let Some(value) = env::var(&var).ok().filter(|v| !v.trim().is_empty()) {
                found = Some((var, value));
            }
        }
    }
    found
}

/// The `.cpp` files the crate compiles, and those with the `.hpp` files of
/// their folders (watched), all relative to `engine/`, sorted.
fn engine_files(engine_dir: &Path) -> Result<(Vec<String>, Vec<String>), String> {
    let list_path = engine_dir.join("sources.txt");
    let list = fs::read_to_string(&list_path)
        .map_err(|e| format!("marrow-derive: cannot read {}: {e}", list_path.display()))?;
    let mut sources = Vec::new();
    let mut dirs: Vec<&str> = Vec::new();
    for line in list.lines().map(str::trim) {
        if line.is_empty() || line.starts_with('#') {
            continue;
        }
        // The name is spelled in an `#include "..."` line.
        if !line
            .bytes()
            .all(|b| b.is_ascii_alphanumeric() || b"_-./".contains(&b))
        {
            return Err(format!(
                "marrow-derive: {SOURCE_LIST}: not a plain file name: `{line}`"
            ));
        }
        let dir = line.rfind('/').map_or("", |i| &line[..=i]);
        if !dirs.contains(&dir) {
            dirs.push(dir);
        }
        sources.push(line.to_owned());
    }
    if sources.is_empty() {
        return Err(format!("marrow-derive: {SOURCE_LIST} names no C++ sources"));
    }
    let mut watched = vec!["sources.txt".to_owned()];
    watched.extend(sources.iter().cloned());
    for dir in dirs {
        let path = engine_dir.join(dir);
        let entries = fs::read_dir(&path)
            .map_err(|e| format!("marrow-derive: cannot read {}: {e}", path.display()))?;
        for entry in entries.flatten() {
            if let Some(name) = entry.file_name().to_str().filter(|n| n.ends_with(".hpp")) {
                watched.push(format!("{dir}{name}"));
            }
        }
    }
    sources.sort();
    watched.sort();
    Ok((sources, watched))
}

struct Compiler {
    program: OsString,
    args: Vec<String>,
    /// How to name it in messages, and the variable it came from.
    display: String,
    /// Takes MSVC's `/flag` options rather than GCC's `-flag` ones.
    cl_style: bool,
    clang: OnceCell<bool>,
}

impl Compiler {
    fn new(program: OsString, args: Vec<String>, display: String, target: &Target) -> Self {
        // `CXX="sccache cl"` is cl-style too; with the MSVC target, any
        // compiler that is not a `...++` driver is taken for cl.
        let (mut cl, mut plus_plus) = (false, false);
        for word in words_of(&program, &args) {
            let name = tool_name(word);
            cl |= name == "cl" || name.starts_with("clang-cl");
            plus_plus |= name.ends_with("++");
        }
        let cl_style = cl || (target.msvc && !plus_plus);
        Compiler {
            program,
            args,
            display,
            cl_style,
            clang: OnceCell::new(),
        }
    }

    fn command(&self) -> Command {
        let mut c = Command::new(&self.program);
        c.args(&self.args);
        c
    }

    /// Whether `--version` names clang (as clang, Apple clang and a `c++` or
    /// `g++` that is clang all do).
    fn is_clang(&self) -> bool {
        *self.clang.get_or_init(|| {
            let out = self
                .command()
                .arg("--version")
                .stderr(Stdio::null())
                .output();
            out.is_ok_and(|o| String::from_utf8_lossy(&o.stdout).contains("clang"))
        })
    }

    /// The flags for every unit, the user's last (see the top of this file).
    fn flags(&self, target: &Target, extra: &[String]) -> Vec<String> {
        let base = if self.cl_style { CL_FLAGS } else { GNU_FLAGS };
        let mut flags: Vec<String> = Vec::with_capacity(base.len() + 2 + extra.len());
        for flag in base {
            flags.push((*flag).to_owned());
        }
        if self.cl_style {
            let features = env::var("CARGO_CFG_TARGET_FEATURE").unwrap_or_default();
            let crt_static = features.split(',').any(|f| f == "crt-static");
            flags.push(if crt_static { "/MT" } else { "/MD" }.to_owned());
        } else {
            // Windows code is position-independent without it.
            if target.os != "windows" {
                flags.push("-fPIC".to_owned());
                // Nothing unwinds through the engine's frames (it throws
                // nothing and calls no Rust): no unwind tables to generate,
                // 2.5% of the compile. Windows keeps them for its own
                // exception handling.
                flags.push("-fno-asynchronous-unwind-tables".to_owned());
            }
            flags.push(if self.is_clang() { "-O0" } else { "-Og" }.to_owned());
        }
        flags.extend_from_slice(extra);
        flags
    }

    /// The command compiling `source` into `object`, found through `include`.
    fn compile(&self, flags: &[String], include: &Path, source: &Path, object: &Path) -> Command {
        let mut cmd = self.command();
        if self.cl_style {
            let mut include_flag = OsString::from("/I");
            include_flag.push(include);
            let mut object_flag = OsString::from("/Fo");
            object_flag.push(object);
            cmd.args(flags)
                .arg(include_flag)
                .arg("/c")
                .arg(object_flag)
                .arg(source);
        } else {
            cmd.args(flags)
                .arg("-I")
                .arg(include)
                .arg("-c")
                .arg(source)
                .arg("-o")
                .arg(object);
        }
        cmd.stdin(Stdio::null())
            .stdout(Stdio::piped())
            .stderr(Stdio::piped());
        cmd
    }

    /// The C++ runtime library to link, if any: none with MSVC (its objects
    /// name their runtime); libc++ when the flags ask for it, or when the
    /// compiler is clang on a platform whose default it is; else libstdc++.
    fn runtime(&self, target: &Target, extra: &[String]) -> Option<&'static str> {
        if target.msvc || self.cl_style {
            return None;
        }
        let mut asked = None;
        for flag in self.args.iter().chain(extra) {
            if let Some(lib) = flag.strip_prefix("-stdlib=") {
                asked = Some(lib);
            }
        }
        let libcxx = match asked {
            Some(lib) => lib == "libc++",
            None => {
                let libcxx_by_default = [
                    "macos", "ios", "tvos", "watchos", "visionos", "freebsd", "openbsd",
                ];
                libcxx_by_default.contains(&target.os.as_str()) && self.is_clang()
            }
        };
        Some(if libcxx { "c++" } else { "stdc++" })
    }
}

/// The words of a command: its program, then its arguments.
fn words_of<'a>(program: &'a OsString, args: &'a [String]) -> Vec<&'a str> {
    let mut words = vec![program.to_str().unwrap_or_default()];
    for arg in args {
        words.push(arg);
    }
    words
}

/// A program's file name, lower-cased, without `.exe`: `cl`, `clang-cl-14`.
fn tool_name(word: &str) -> String {
    let name = Path::new(word)
        .file_name()
        .map_or(String::new(), |n| n.to_string_lossy().to_lowercase());
    name.strip_suffix(".exe")
        .map_or(name.clone(), str::to_owned)
}

/// The compiler named by the environment (a program and optional arguments,
/// as in `CXX="ccache g++"`), alone; else every one of the target's usual
/// compilers found on PATH, in order (clang++ first for its faster build,
/// see the top of this file; `g++` first for MinGW, where a clang++ may
/// build for MSVC).
fn find_compilers(
    named: Option<(String, String)>,
    target: &Target,
) -> Result<Vec<Compiler>, String> {
    if let Some((var, value)) = named {
        let mut words = split_words(&value).into_iter();
        let program = words.next().unwrap_or_default();
        let Some(path) = find_program(&program) else {
            return Err(format!(
                "marrow-derive: the C++ compiler `{program}` named by {var} was not found; \
                 set {var} to a C++17 compiler"
            ));
        };
        let display = format!("`{value}` (from {var})");
        return Ok(vec![Compiler::new(
            path.into(),
            words.collect(),
            display,
            target,
        )]);
    }
    let fallbacks: &[&str] = if target.msvc {
        &["cl.exe", "clang-cl"]
    } else if target.os == "windows" {
        &["g++", "c++", "clang++"]
    } else {
        &["clang++", "c++", "g++"]
    };
    let mut found = Vec::new();
    for name in fallbacks {
        if let Some(path) = find_program(name) {
            let display = format!("`{name}`");
            found.push(Compiler::new(path.into(), Vec::new(), display, target));
        }
    }
    if found.is_empty() {
        return Err(format!(
            "marrow-derive: no C++ compiler found (tried `{}`); {}",
            fallbacks.join("`, `"),
            host_advice(target)
        ));
    }
    Ok(found)
}

/// What to set to name the compiler (the host's, when cross-compiling).
fn host_advice(target: &Target) -> String {
    let underscored = target.triple.replace(['-', '.'], "_");
    format!("set HOST_CXX (or CXX_{underscored}) to a C++17 compiler")
}

/// The path of `name` on PATH (or `name` itself when it names a file).
fn find_program(name: &str) -> Option<PathBuf> {
    let as_path = Path::new(name);
    if as_path.components().count() > 1 {
        return executable(as_path.to_path_buf());
    }
    let path = env::var_os("PATH")?;
    env::split_paths(&path).find_map(|dir| executable(dir.join(name)))
}

#[cfg(unix)]
fn executable(path: PathBuf) -> Option<PathBuf> {
    use std::os::unix::fs::PermissionsExt;
    let mode = fs::metadata(&path)
        .ok()
        .filter(fs::Metadata::is_file)?
        .permissions()
        .mode();
    (mode & 0o111 != 0).then_some(path)
}

#[cfg(not(unix))]
fn executable(path: PathBuf) -> Option<PathBuf> {
    if path.is_file() {
        return Some(path);
    }
    let mut exe = path.into_os_string();
    exe.push(".exe");
    Some(PathBuf::from(exe)).filter(|p| p.is_file())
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
/// sources (by their names under `engine/`, which is on the include path).
/// Sources are dealt out largest first to the lightest unit, so the units
/// cost about the same; inside a unit they keep their sorted order.
fn write_units(
    out_dir: &Path,
    engine_dir: &Path,
    sources: &[String],
    units: usize,
) -> Result<Vec<PathBuf>, String> {
    let mut by_size: Vec<(u64, usize)> = sources
        .iter()
        .enumerate()
        .map(|(i, s)| (fs::metadata(engine_dir.join(s)).map_or(0, |m| m.len()), i))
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
            let _ = writeln!(text, "#include \"{}\"", sources[i]);
        }
        let file = out_dir.join(format!("unit{u}.cpp"));
        fs::write(&file, text)
            .map_err(|e| format!("marrow-derive: cannot write {}: {e}", file.display()))?;
        files.push(file);
    }
    Ok(files)
}

/// Compiles every unit, at most `jobs` compiler processes at a time; returns
/// the object files, or the output of the first unit that failed.
fn compile_all(
    compiler: &Compiler,
    flags: &[String],
    include: &Path,
    units: &[PathBuf],
    jobs: usize,
) -> Result<Vec<PathBuf>, Result<Output, String>> {
    let extension = if compiler.cl_style { "obj" } else { "o" };
    let objects: Vec<PathBuf> = units.iter().map(|u| u.with_extension(extension)).collect();
    let mut first_error = None;
    for wave in (0..units.len()).step_by(jobs) {
        let mut running = Vec::with_capacity(jobs);
        for i in wave..(wave + jobs).min(units.len()) {
            running.push(
                compiler
                    .compile(flags, include, &units[i], &objects[i])
                    .spawn(),
            );
        }
        // Each child's pipes are drained in turn: a child that fills its pipe
        // waits for its turn, and no child waits on another.
        for child in running {
            let failed = match child.and_then(process::Child::wait_with_output) {
                Ok(output) if output.status.success() => continue,
                Ok(output) => Ok(output),
                Err(e) => Err(format!("cannot run {}: {e}", compiler.display)),
            };
            first_error.get_or_insert(failed);
        }
    }
    match first_error {
        Some(e) => Err(e),
        None => Ok(objects),
    }
}

/// One sentence on why `compiler` failed, and an excerpt of its output. When
/// the compiler ran and failed, a small C++17 source tells whether it lacks
/// the language level; its whole output is kept in `OUT_DIR`.
fn diagnose(
    compiler: &Compiler,
    flags: &[String],
    out_dir: &Path,
    result: Result<Output, String>,
    shown_lines: usize,
) -> (String, String) {
    let output = match result {
        Ok(output) => output,
        Err(sentence) => return (sentence, String::new()),
    };
    let probe = out_dir.join("cxx17_probe.cpp");
    let object = out_dir.join(if compiler.cl_style {
        "cxx17_probe.obj"
    } else {
        "cxx17_probe.o"
    });
    let cxx17 = fs::write(&probe, CXX17_PROBE).is_ok()
        && compiler
            .compile(flags, out_dir, &probe, &object)
            .output()
            .is_ok_and(|o| o.status.success());
    let shown = flags.join(" ");
    let sentence = if cxx17 {
        format!(
            "{} failed to compile the engine with `{shown}` ({})",
            compiler.display, output.status
        )
    } else {
        format!(
            "{} cannot compile C++17 with `{shown}`, and the engine is C++17",
            compiler.display
        )
    };
    let mut text = String::from_utf8_lossy(&output.stdout).into_owned();
    text.push_str(&String::from_utf8_lossy(&output.stderr));
    let log = out_dir.join(format!(
        "{}.log",
        tool_name(&compiler.program.to_string_lossy())
    ));
    let _ = fs::write(&log, &text);
    (sentence, excerpt(&text, &log, shown_lines))
}

/// The first error lines of a compiler's output (`error:` from GCC and
/// clang, `error C1234` from MSVC; its first lines when none is), with a
/// line naming the log when more was left out.
fn excerpt(text: &str, log: &Path, limit: usize) -> String {
    let (mut errors, mut first, mut count) = (Vec::new(), Vec::new(), 0);
    for line in text.lines().filter(|l| !l.trim().is_empty()) {
        count += 1;
        if errors.len() < limit && (line.contains("error:") || line.contains("error C")) {
            errors.push(line);
        }
        if first.len() < limit {
            first.push(line);
        }
    }
    let shown = if errors.is_empty() { first } else { errors };
    let mut out = shown.join("\n");
    if count > shown.len() {
        let _ = write!(out, "\n[{count} lines in all: {}]", log.display());
    }
    out
}

/// The message when no compiler built the engine: the first compiler's
/// output, a sentence per compiler, the advice last.
fn failure_message(
    failures: &[(String, String)],
    candidates: &[Compiler],
    target: &Target,
) -> String {
    let mut message = failures
        .first()
        .map(|(_, output)| output.clone())
        .unwrap_or_default();
    for (i, (sentence, _)) in failures.iter().enumerate() {
        if !message.is_empty() {
            message.push('\n');
        }
        let _ = write!(message, "marrow-derive: {sentence}");
        if i + 1 == failures.len() && candidates.len() > 1 {
            let _ = write!(
                message,
                "\nmarrow-derive: no C++ compiler on PATH built the engine; {}",
                host_advice(target)
            );
        }
    }
    message
}

/// Archives the objects into `lib` with the archiver named by the
/// environment, else the compiler's own: `lib.exe`, or `llvm-lib` beside
/// `clang-cl`, for cl-style compilers; `ar` for the others.
fn archive(
    named: Option<(String, String)>,
    compiler: &Compiler,
    lib: &Path,
    objects: &[PathBuf],
) -> Result<(), String> {
    // `ar` adds to an existing archive: start afresh so that no object of an
    // earlier split stays behind.
    let _ = fs::remove_file(lib);
    let (words, display) = match named {
        Some((var, value)) => (split_words(&value), format!("`{value}` (from {var})")),
        None => {
            let program = if compiler.cl_style {
                lib_tool(compiler)
            } else {
                "ar".to_owned()
            };
            (vec![program.clone()], format!("`{program}`"))
        }
    };
    let mut words = words.into_iter();
    let program = words.next().unwrap_or_default();
    let lib_style = tool_name(&program) == "lib" || tool_name(&program).starts_with("llvm-lib");
    let mut cmd = Command::new(&program);
    cmd.args(words);
    if lib_style {
        let mut out = OsString::from("/OUT:");
        out.push(lib);
        cmd.arg("/nologo").arg(out);
    } else {
        cmd.arg("crs").arg(lib);
    }
    cmd.args(objects);
    match cmd.output() {
        Ok(o) if o.status.success() => Ok(()),
        Ok(o) => {
            let mut text = String::from_utf8_lossy(&o.stdout).into_owned();
            text.push_str(&String::from_utf8_lossy(&o.stderr));
            let lines: Vec<&str> = text.lines().take(SHOWN_LINES).collect();
            Err(format!(
                "{}\nmarrow-derive: {display} failed to archive the engine ({})",
                lines.join("\n"),
                o.status
            )
            .trim_start()
            .to_owned())
        }
        Err(e) => Err(format!(
            "marrow-derive: cannot run {display} to archive the engine: {e}"
        )),
    }
}

/// `llvm-lib` for `clang-cl` (`llvm-lib-14` for `clang-cl-14`, from the same
/// folder) when there is one, else `lib.exe`.
fn lib_tool(compiler: &Compiler) -> String {
    for word in words_of(&compiler.program, &compiler.args) {
        let path = Path::new(word);
        let Some(name) = path.file_name().and_then(|n| n.to_str()) else {
            continue;
        };
        if let Some(suffix) = name.strip_prefix("clang-cl") {
            let sibling = path.with_file_name(format!("llvm-lib{suffix}"));
            for candidate in [sibling.to_string_lossy().as_ref(), "llvm-lib"] {
                if find_program(candidate).is_some() {
                    return candidate.to_owned();
                }
            }
        }
    }
    "lib.exe".to_owned()
}
