//! Diagnosing a failure: one sentence on why a compiler failed, the first lines of its output,
//! and what to install or set.

// Written for a cheap debug compile, as the other modules: `push(char)` encodes the char as
// UTF-8, and a range loop needs no iterator.
#![allow(clippy::single_char_add_str, clippy::needless_range_loop)]

use std::fs;
use std::path::Path;

use crate::compile::Failure;
use crate::compiler::{tool_name, Compiler};
use crate::text::{concat, contains, displayed, is_blank, join, next_line, output_text, push_all};
use crate::Target;

/// Compiled only after the engine failed to compile, to tell a compiler
/// short of C++17 from an error in the engine.
const CXX17_PROBE: &str = "#include <optional>\n#include <string_view>\n\
    inline constexpr int one = 1;\n\
    template <class... T> constexpr int sum(T... v) { return (v + ... + 0); }\n\
    struct Pair { int a, b; };\n\
    int probe() {\n  auto [a, b] = Pair{one, 2};\n  std::optional<std::string_view> s{\"x\"};\n\
    if constexpr (sizeof(int) > 1) return a + b + sum(1, 2) + int(s->size());\n  return 0;\n}\n";

/// One sentence on why `compiler` failed, and an excerpt of its output. When
/// the compiler ran and failed, a small C++17 source tells whether it lacks
/// the language level; its whole output is kept in `OUT_DIR`.
pub fn diagnose(
    compiler: &Compiler,
    flags: &[String],
    out_dir: &Path,
    failure: Failure,
    shown_lines: usize,
    target: &Target,
) -> (String, String) {
    let output = match failure {
        Failure::Output(output) => output,
        Failure::NotRun(sentence) => return (sentence, String::new()),
    };
    let text = output_text(&output);
    let flags_shown = join(flags, " ");
    let sentence = if contains(text.as_bytes(), b"cc1plus") {
        // GCC's driver runs cc1plus for C++: without it, `gcc` is a C compiler only.
        concat(&[
            &compiler.display,
            " is a C compiler without its C++ front end (it cannot run `cc1plus`); ",
            &install_advice(target),
        ])
    } else if compiles_cxx17(compiler, flags, out_dir) {
        concat(&[
            &compiler.display,
            " failed to compile the engine with `",
            &flags_shown,
            "` (",
            &displayed(&output.status),
            ")",
        ])
    } else {
        concat(&[
            &compiler.display,
            " cannot compile C++17 with `",
            &flags_shown,
            "`, and the engine is C++17",
        ])
    };
    let log_name = concat(&[&tool_name(&compiler.program.to_string_lossy()), ".log"]);
    let log = out_dir.join(log_name.as_str());
    let _ = fs::write(log.as_path(), text.as_bytes());
    (sentence, excerpt(&text, &log, shown_lines))
}

fn compiles_cxx17(compiler: &Compiler, flags: &[String], out_dir: &Path) -> bool {
    let probe = out_dir.join("cxx17_probe.cpp");
    let object = out_dir.join(if compiler.cl_style {
        "cxx17_probe.obj"
    } else {
        "cxx17_probe.o"
    });
    if fs::write(probe.as_path(), CXX17_PROBE.as_bytes()).is_err() {
        return false;
    }
    match compiler.compile(flags, out_dir, &probe, &object).output() {
        Ok(output) => output.status.success(),
        Err(_) => false,
    }
}

/// The first error lines of a compiler's output (`error:` from GCC and
/// clang, `error C1234` from MSVC; its first lines when none is), with a
/// line naming the log when more was left out.
fn excerpt(text: &str, log: &Path, limit: usize) -> String {
    let (mut errors, mut errors_shown) = (String::new(), 0);
    let (mut first, mut first_shown) = (String::new(), 0);
    let mut count = 0;
    let mut rest = text;
    while let Some(line) = next_line(&mut rest) {
        if is_blank(line) {
            continue;
        }
        count += 1;
        let bytes = line.as_bytes();
        if errors_shown < limit && (contains(bytes, b"error:") || contains(bytes, b"error C")) {
            add_line(&mut errors, line);
            errors_shown += 1;
        }
        if first_shown < limit {
            add_line(&mut first, line);
            first_shown += 1;
        }
    }
    let (mut out, shown) = if errors_shown == 0 {
        (first, first_shown)
    } else {
        (errors, errors_shown)
    };
    if count > shown {
        push_all(
            &mut out,
            &[
                "\n[",
                &displayed(&count),
                " lines in all: ",
                &log.to_string_lossy(),
                "]",
            ],
        );
    }
    out
}

/// Adds a line (not blank) to `lines`, after a line break when it is not the first.
fn add_line(lines: &mut String, line: &str) {
    if !lines.is_empty() {
        lines.push_str("\n");
    }
    lines.push_str(line);
}

/// The message when no compiler built the engine: the first compiler's
/// output, a sentence per compiler, the advice last.
pub fn failure_message(
    first_output: String,
    sentences: &[String],
    candidates: usize,
    target: &Target,
) -> String {
    let mut message = first_output;
    for sentence in sentences {
        if !message.is_empty() {
            message.push_str("\n");
        }
        push_all(&mut message, &["marrow-derive: ", sentence]);
    }
    if candidates > 1 {
        push_all(
            &mut message,
            &[
                "\nmarrow-derive: no C++ compiler on PATH built the engine; ",
                &set_advice(target),
            ],
        );
    }
    message
}

/// The message when none of the usual compilers is on PATH.
pub fn no_compiler(tried: &[&str], target: &Target) -> String {
    let mut message = String::from("marrow-derive: no C++ compiler found (tried ");
    for i in 0..tried.len() {
        if i > 0 {
            message.push_str(", ");
        }
        push_all(&mut message, &["`", tried[i], "`"]);
    }
    push_all(&mut message, &["); ", &install_advice(target)]);
    message
}

/// What to install on the target's usual systems, then which variable names a compiler.
fn install_advice(target: &Target) -> String {
    let install = match target.os.as_str() {
        "linux" => {
            "install one (`g++` on Debian, Ubuntu and Alpine, `gcc-c++` on Fedora, `gcc` on Arch)"
        }
        "macos" => "install Xcode's command line tools (`xcode-select --install`)",
        "windows" if target.msvc => {
            "install the C++ build tools of Visual Studio and build from its developer prompt"
        }
        "windows" => "install MinGW-w64's `g++`",
        _ => "install `g++` or `clang++`",
    };
    concat(&[install, ", or ", &set_advice(target)])
}

/// The variable that names the compiler: `CXX`, and when cross-compiling the host's own.
fn set_advice(target: &Target) -> String {
    if target.triple == target.host {
        return "set CXX to a C++17 compiler".to_owned();
    }
    concat(&[
        "set CXX to a C++17 compiler (cross-compiling: HOST_CXX, or CXX_",
        &crate::underscored(&target.host),
        ", for the host's)",
    ])
}
