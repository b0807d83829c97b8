//! Choosing the compiler: the environment's variables, else the target's usual compilers on
//! PATH; what kind of compiler it is, and the command lines it is given.

use std::cell::Cell;
use std::env;
use std::ffi::OsString;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::{Command, Stdio};

use crate::text::{concat, contains, first_word, is_blank, push_all, split_words};
use crate::Target;

pub struct Compiler {
    pub program: OsString,
    pub args: Vec<String>,
    /// How to name it in messages, and the variable it came from.
    pub display: String,
    /// The variable it came from; empty for a compiler found on PATH.
    pub var: String,
    /// Takes MSVC's `/flag` options rather than GCC's `-flag` ones.
    pub cl_style: bool,
    clang: Cell<Option<bool>>,
}

impl Compiler {
    fn new(
        program: OsString,
        args: Vec<String>,
        display: String,
        var: String,
        target: &Target,
    ) -> Self {
        let mut compiler = Compiler {
            program,
            args,
            display,
            var,
            cl_style: false,
            clang: Cell::new(None),
        };
        // `CXX="sccache cl"` is cl-style too; with the MSVC target, any
        // compiler that is not a `...++` driver is taken for cl.
        let (mut cl, mut plus_plus) = (false, false);
        let mut i = 0;
        while let Some(word) = compiler.word(i) {
            let name = tool_name(word);
            cl |= name == "cl" || name.starts_with("clang-cl");
            plus_plus |= name.ends_with("++");
            i += 1;
        }
        compiler.cl_style = cl || (target.msvc && !plus_plus);
        compiler
    }

    /// The `i`th word of the command: its program (`""` when it is not UTF-8), then its
    /// arguments.
    pub fn word(&self, i: usize) -> Option<&str> {
        if i == 0 {
            return Some(self.program_text());
        }
        match self.args.get(i - 1) {
            Some(arg) => Some(arg.as_str()),
            None => None,
        }
    }

    /// The program as text; `""` when it is not UTF-8. A match, as the module's other
    /// option handling: `unwrap_or_default` is one more generic to compile.
    #[allow(clippy::manual_unwrap_or_default)]
    fn program_text(&self) -> &str {
        match self.program.to_str() {
            Some(program) => program,
            None => "",
        }
    }

    fn command(&self) -> Command {
        let mut c = Command::new(self.program.as_os_str());
        add_args(&mut c, &self.args);
        c
    }

    /// Whether the compiler is clang: by its name, else by whether `--version`
    /// names clang (as clang, Apple clang and a `c++` or `g++` that is clang
    /// all do).
    pub fn is_clang(&self) -> bool {
        if let Some(known) = self.clang.get() {
            return known;
        }
        // A program named clang (`clang++`, `clang++-14`) is clang; a `c++`,
        // `g++` or a wrapper may be either, and is asked.
        if self.args.is_empty() && tool_name(self.program_text()).starts_with("clang") {
            self.clang.set(Some(true));
            return true;
        }
        let mut command = self.command();
        command.arg("--version");
        command.stdin(Stdio::null());
        command.stderr(Stdio::null());
        let clang = match command.output() {
            Ok(out) => contains(&out.stdout, b"clang"),
            Err(_) => false,
        };
        self.clang.set(Some(clang));
        clang
    }

    /// The command compiling `source` into `object`, found through `include`.
    pub fn compile(
        &self,
        flags: &[String],
        include: &Path,
        source: &Path,
        object: &Path,
    ) -> Command {
        let mut cmd = self.command();
        add_args(&mut cmd, flags);
        if self.cl_style {
            let mut include_flag = OsString::from("/I");
            include_flag.push(include);
            let mut object_flag = OsString::from("/Fo");
            object_flag.push(object);
            cmd.arg(include_flag.as_os_str());
            cmd.arg("/c");
            cmd.arg(object_flag.as_os_str());
            cmd.arg(source.as_os_str());
        } else {
            cmd.arg("-I");
            cmd.arg(include.as_os_str());
            cmd.arg("-c");
            cmd.arg(source.as_os_str());
            cmd.arg("-o");
            cmd.arg(object.as_os_str());
        }
        cmd.stdin(Stdio::null());
        cmd.stdout(Stdio::piped());
        cmd.stderr(Stdio::piped());
        cmd
    }

    /// The C++ runtime library to link, if any: none with MSVC (its objects
    /// name their runtime); libc++ when the flags ask for it, or when the
    /// compiler is clang on a platform whose default it is; else libstdc++.
    pub fn runtime(&self, target: &Target, extra: &[String]) -> Option<&'static str> {
        if target.msvc || self.cl_style {
            return None;
        }
        // CXXFLAGS come after the compiler's own words, so they have the last word.
        let asked = match stdlib_asked(extra) {
            Some(lib) => Some(lib),
            None => stdlib_asked(&self.args),
        };
        let libcxx = match asked {
            Some(lib) => lib == "libc++",
            None => libcxx_by_default(&target.os) && self.is_clang(),
        };
        Some(if libcxx { "c++" } else { "stdc++" })
    }
}

/// The library the last `-stdlib=` of `flags` asks for.
fn stdlib_asked(flags: &[String]) -> Option<&str> {
    let mut asked = None;
    for flag in flags {
        if let Some(lib) = flag.strip_prefix("-stdlib=") {
            asked = Some(lib);
        }
    }
    asked
}

/// Whether clang links libc++ by default on `os`.
fn libcxx_by_default(os: &str) -> bool {
    matches!(
        os,
        "macos" | "ios" | "tvos" | "watchos" | "visionos" | "freebsd" | "openbsd"
    )
}

/// Adds each of `words` to `command` as an argument.
pub fn add_args(command: &mut Command, words: &[String]) {
    for word in words {
        command.arg(word.as_str());
    }
}

/// A program's file name, lower-cased, without `.exe`: `cl`, `clang-cl-14`.
pub fn tool_name(word: &str) -> String {
    let name = match Path::new(word).file_name() {
        Some(name) => name.to_string_lossy().to_lowercase(),
        None => return String::new(),
    };
    match name.strip_suffix(".exe") {
        Some(stem) => stem.to_owned(),
        None => name,
    }
}

/// The first that is set (and not blank) of `NAME_<target>`,
/// `NAME_<target_with_underscores>`, `HOST_NAME`, `NAME`, with its name;
/// each of them is watched.
pub fn tool_var(cargo: &mut String, triple: &str, name: &str) -> Option<(String, String)> {
    let underscored = crate::underscored(triple);
    let mut found = None;
    watch(cargo, &mut found, concat(&[name, "_", triple]));
    if underscored != triple {
        watch(cargo, &mut found, concat(&[name, "_", &underscored]));
    }
    watch(cargo, &mut found, concat(&["HOST_", name]));
    watch(cargo, &mut found, name.to_owned());
    found
}

/// Watches `var`, and takes it and its value for `found` when it is the first set (and not
/// blank).
fn watch(cargo: &mut String, found: &mut Option<(String, String)>, var: String) {
    push_all(cargo, &["cargo:rerun-if-env-changed=", &var, "\n"]);
    if found.is_none() {
        if let Ok(value) = env::var(var.as_str()) {
            if !is_blank(&value) {
                *found = Some((var, value));
            }
        }
    }
}

/// The compiler named by the environment (a program and optional arguments,
/// as in `CXX="ccache g++"`), alone; else every one of the target's usual
/// compilers found on PATH, in order (clang++ first for its faster build,
/// see the top of build.rs; `g++` first for MinGW, where a clang++ may
/// build for MSVC).
pub fn find_compilers(
    named: Option<(String, String)>,
    target: &Target,
) -> Result<Vec<Compiler>, String> {
    let mut found = Vec::new();
    if let Some((var, value)) = named {
        let (program, args) = first_word(&value);
        let Some(path) = find_program(program) else {
            return Err(concat(&[
                "marrow-derive: the C++ compiler `",
                program,
                "` named by ",
                &var,
                " was not found; set ",
                &var,
                " to a C++17 compiler",
            ]));
        };
        let display = concat(&["`", &value, "` (from ", &var, ")"]);
        found.push(Compiler::new(
            path.into_os_string(),
            split_words(args),
            display,
            var,
            target,
        ));
        return Ok(found);
    }
    let fallbacks = fallbacks(target);
    for name in fallbacks {
        if let Some(path) = find_program(name) {
            let display = concat(&["`", name, "`"]);
            found.push(Compiler::new(
                path.into_os_string(),
                Vec::new(),
                display,
                String::new(),
                target,
            ));
        }
    }
    if found.is_empty() {
        return Err(crate::diagnose::no_compiler(fallbacks, target));
    }
    Ok(found)
}

/// The compilers tried, in order, when none is named.
fn fallbacks(target: &Target) -> &'static [&'static str] {
    if target.msvc {
        &["cl.exe", "clang-cl"]
    } else if target.os == "windows" {
        &["g++", "c++", "clang++"]
    } else {
        &["clang++", "c++", "g++"]
    }
}

/// The path of `name` on PATH (or `name` itself when it names a file).
pub fn find_program(name: &str) -> Option<PathBuf> {
    let as_path = Path::new(name);
    // More than one component: a path, not a name to look up.
    let mut components = as_path.components();
    if components.next().is_some() && components.next().is_some() {
        return executable(as_path.to_path_buf());
    }
    let Some(path) = env::var_os("PATH") else {
        return None;
    };
    for dir in env::split_paths(path.as_os_str()) {
        if let Some(found) = executable(dir.join(name)) {
            return Some(found);
        }
    }
    None
}

#[cfg(unix)]
fn executable(path: PathBuf) -> Option<PathBuf> {
    use std::os::unix::fs::PermissionsExt;
    let Ok(meta) = fs::metadata(path.as_path()) else {
        return None;
    };
    if meta.is_file() && meta.permissions().mode() & 0o111 != 0 {
        Some(path)
    } else {
        None
    }
}

#[cfg(not(unix))]
fn executable(path: PathBuf) -> Option<PathBuf> {
    if path.is_file() {
        return Some(path);
    }
    let mut exe = path.into_os_string();
    exe.push(".exe");
    let exe = PathBuf::from(exe);
    if exe.is_file() {
        Some(exe)
    } else {
        None
    }
}
