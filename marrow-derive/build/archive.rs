//! Archiving the objects into the library rustc links.

use std::ffi::OsString;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::Command;

use crate::compiler::{find_program, split_words, tool_name, words_of, Compiler};

/// Lines of a failing archiver's output shown in the message.
const SHOWN_LINES: usize = 5;

/// Archives the objects into `lib` with the archiver named by the
/// environment, else the compiler's own: `lib.exe`, or `llvm-lib` beside
/// `clang-cl`, for cl-style compilers; `ar` for the others.
pub fn archive(
    named: Option<(String, String)>,
    compiler: &Compiler,
    lib: &Path,
    objects: &[PathBuf],
) -> Result<(), String> {
    // `ar` adds to an existing archive: start afresh so that no object of an
    // earlier split stays behind.
    let _ = fs::remove_file(lib);
    let (mut words, display) = match named {
        Some((var, value)) => (split_words(&value), format!("`{value}` (from {var})")),
        None => {
            let program = if compiler.cl_style {
                lib_tool(compiler)
            } else {
                "ar".to_owned()
            };
            let display = format!("`{program}`");
            (vec![program], display)
        }
    };
    let program = words.remove(0);
    let name = tool_name(&program);
    let mut cmd = Command::new(&program);
    cmd.args(words);
    if name == "lib" || name.starts_with("llvm-lib") {
        let mut out = OsString::from("/OUT:");
        out.push(lib);
        cmd.arg("/nologo").arg(out);
    } else {
        cmd.arg("crs").arg(lib);
    }
    cmd.args(objects);
    let output = match cmd.output() {
        Ok(output) => output,
        Err(e) => {
            return Err(format!(
                "marrow-derive: cannot run {display} to archive the engine: {e}"
            ))
        }
    };
    if output.status.success() {
        return Ok(());
    }
    let mut text = String::from_utf8_lossy(&output.stdout).into_owned();
    text.push_str(&String::from_utf8_lossy(&output.stderr));
    let mut message = String::new();
    for line in text.lines().take(SHOWN_LINES) {
        message.push_str(line);
        message.push('\n');
    }
    message.push_str(&format!(
        "marrow-derive: {display} failed to archive the engine ({})",
        output.status
    ));
    Err(message.trim_start().to_owned())
}

/// `llvm-lib` for `clang-cl` (`llvm-lib-14` for `clang-cl-14`, from the same
/// folder) when there is one, else `lib.exe`.
fn lib_tool(compiler: &Compiler) -> String {
    for word in words_of(&compiler.program, &compiler.args) {
        let path = Path::new(word);
        let Some(name) = path.file_name() else {
            continue;
        };
        let Some(name) = name.to_str() else {
            continue;
        };
        if let Some(suffix) = name.strip_prefix("clang-cl") {
            let sibling = path.with_file_name(format!("llvm-lib{suffix}"));
            let sibling = sibling.to_string_lossy();
            for candidate in [sibling.as_ref(), "llvm-lib"] {
                if find_program(candidate).is_some() {
                    return candidate.to_owned();
                }
            }
        }
    }
    "lib.exe".to_owned()
}
