//! Archiving the objects into the library rustc links.

use std::ffi::{OsStr, OsString};
use std::fs;
use std::path::{Path, PathBuf};
use std::process::{Command, Output};

use crate::compiler::{add_args, find_program, tool_name, Compiler};
use crate::text::{
    concat, displayed, first_word, next_line, output_text, push_all, split_words, trim_start,
};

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
    let own;
    let (program, args) = match &named {
        Some((_, value)) => first_word(value),
        None => {
            own = if compiler.cl_style {
                lib_tool(compiler)
            } else {
                "ar".to_owned()
            };
            (own.as_str(), "")
        }
    };
    let name = tool_name(program);
    let mut cmd = Command::new(OsStr::new(program));
    add_args(&mut cmd, &split_words(args));
    if name == "lib" || name.starts_with("llvm-lib") {
        let mut out = OsString::from("/OUT:");
        out.push(lib);
        cmd.arg("/nologo");
        cmd.arg(out.as_os_str());
    } else {
        cmd.arg("crs");
        cmd.arg(lib.as_os_str());
    }
    for object in objects {
        cmd.arg(object.as_os_str());
    }
    match cmd.output() {
        Ok(output) if output.status.success() => Ok(()),
        Ok(output) => Err(failed(&output, &display(&named, program))),
        Err(e) => Err(concat(&[
            "marrow-derive: cannot run ",
            &display(&named, program),
            " to archive the engine: ",
            &displayed(&e),
        ])),
    }
}

/// How to name the archiver in messages, and the variable it came from.
fn display(named: &Option<(String, String)>, program: &str) -> String {
    match named {
        Some((var, value)) => concat(&["`", value, "` (from ", var, ")"]),
        None => concat(&["`", program, "`"]),
    }
}

/// The message on an archiver that failed: the first lines of its output, then one sentence.
fn failed(output: &Output, display: &str) -> String {
    let text = output_text(output);
    let mut message = String::new();
    let mut rest = text.as_str();
    for _ in 0..SHOWN_LINES {
        let Some(line) = next_line(&mut rest) else {
            break;
        };
        push_all(&mut message, &[line, "\n"]);
    }
    push_all(
        &mut message,
        &[
            "marrow-derive: ",
            display,
            " failed to archive the engine (",
            &displayed(&output.status),
            ")",
        ],
    );
    trim_start(&message).to_owned()
}

/// `llvm-lib` for `clang-cl` (`llvm-lib-14` for `clang-cl-14`, from the same
/// folder) when there is one, else `lib.exe`.
fn lib_tool(compiler: &Compiler) -> String {
    let mut i = 0;
    while let Some(word) = compiler.word(i) {
        i += 1;
        let path = Path::new(word);
        let Some(name) = path.file_name() else {
            continue;
        };
        let Some(name) = name.to_str() else {
            continue;
        };
        if let Some(suffix) = name.strip_prefix("clang-cl") {
            let sibling = path.with_file_name(concat(&["llvm-lib", suffix]).as_str());
            let sibling = sibling.to_string_lossy();
            if find_program(&sibling).is_some() {
                return sibling.into_owned();
            }
            if find_program("llvm-lib").is_some() {
                return "llvm-lib".to_owned();
            }
        }
    }
    "lib.exe".to_owned()
}
