//! The flags every unit of the engine is compiled with, and what is done about the user's flags
//! that would leave an archive rustc cannot load into a proc macro.

use crate::compiler::Compiler;
use crate::text::{concat, has_item};
use crate::Target;

/// The engine's flags, one row per setting: the GCC-style flag and the cl-style one (`""` where a
/// style needs none). The engine throws and catches nothing: it is built without exceptions (no
/// unwind tables to generate), as CMake builds it; cl needs two flags for that, one to compile no
/// unwinding and one to keep its standard headers from throwing.
const FLAGS: &[(&str, &str)] = &[
    ("", "/nologo"),
    ("-std=c++17", "/std:c++17"),
    ("-fvisibility=hidden", ""),
    ("-fno-exceptions", "/EHs-c-"),
    ("", "/D_HAS_EXCEPTIONS=0"),
    ("-fno-rtti", "/GR-"),
    ("-DNDEBUG", "/DNDEBUG"),
    ("-w", "/w"),
    ("", "/Od"),
];

/// The flags for every unit: the engine's, the level, the user's (from the compiler's own words
/// and CXXFLAGS) last so that they can override any of these, then what undoes those of theirs
/// that cannot work in a proc macro. Err is the sentence naming a flag that cannot be undone.
pub fn unit_flags(
    compiler: &Compiler,
    target: &Target,
    extra: &[String],
    extra_var: &str,
) -> Result<Vec<String>, String> {
    let mut undo = Undo {
        lto: false,
        sanitizer: false,
        whole_program: false,
    };
    for flag in &compiler.args {
        check!(undo.read(flag, compiler.cl_style, &compiler.var));
    }
    for flag in extra {
        check!(undo.read(flag, compiler.cl_style, extra_var));
    }
    let mut flags = Vec::with_capacity(FLAGS.len() + extra.len() + 4);
    for (gnu, cl) in FLAGS {
        let flag = if compiler.cl_style { *cl } else { *gnu };
        if !flag.is_empty() {
            flags.push(flag.to_owned());
        }
    }
    if compiler.cl_style {
        let features = crate::var_or_empty("CARGO_CFG_TARGET_FEATURE");
        let crt = if has_item(&features, "crt-static") {
            "/MT"
        } else {
            "/MD"
        };
        flags.push(crt.to_owned());
    } else {
        // Windows code is position-independent without it.
        if target.os != "windows" {
            flags.push("-fPIC".to_owned());
            // Nothing unwinds through the engine's frames (it throws nothing and calls no Rust):
            // no unwind tables to generate, 2.5% of the compile. Windows keeps them for its own
            // exception handling.
            flags.push("-fno-asynchronous-unwind-tables".to_owned());
        }
        flags.push(if compiler.is_clang() { "-O0" } else { "-Og" }.to_owned());
    }
    for flag in extra {
        flags.push(flag.clone());
    }
    undo.append(&mut flags, compiler.cl_style);
    Ok(flags)
}

/// What a user's flag does to the archive: rustc links the engine into the proc macro's shared
/// library itself, so it must hold plain machine code that needs no runtime of its own.
struct Undo {
    lto: bool,
    sanitizer: bool,
    whole_program: bool,
}

impl Undo {
    fn read(&mut self, flag: &str, cl_style: bool, var: &str) -> Result<(), String> {
        // Link-time optimisation leaves bitcode (GCC's or LLVM's) that only the compiler's own
        // linker plugin reads, and no machine code for rustc's linker.
        if flag == "-flto" || flag.starts_with("-flto=") {
            self.lto = true;
        } else if cl_style && matches!(flag, "/GL" | "/Gl" | "/gL" | "/gl" | "-GL") {
            self.whole_program = true;
        } else if !cl_style && flag.starts_with("-fsanitize=") {
            // Instrumented code calls a sanitizer runtime that a proc macro does not link.
            self.sanitizer = true;
        } else if let Some(what) = unloadable(flag) {
            // HOST_CXXFLAGS is read before CXXFLAGS, so it can keep the target's flags apart.
            let fix = if var == "CXXFLAGS" {
                "remove it, or set HOST_CXXFLAGS for the engine's compile".to_owned()
            } else {
                concat(&["remove it from ", var])
            };
            return Err(concat(&[
                "marrow-derive: `",
                flag,
                "` (from ",
                var,
                ") makes ",
                what,
                ", which rustc cannot load into a proc macro; ",
                &fix,
            ]));
        }
        Ok(())
    }

    fn append(&self, flags: &mut Vec<String>, cl_style: bool) {
        if self.lto {
            flags.push("-fno-lto".to_owned());
        }
        if self.whole_program && cl_style {
            flags.push("/GL-".to_owned());
        }
        if self.sanitizer {
            flags.push("-fno-sanitize=all".to_owned());
        }
    }
}

/// What a flag that no later flag can undo in every compiler makes of the objects, if it makes
/// them unloadable.
fn unloadable(flag: &str) -> Option<&'static str> {
    const FLAGS: &[(&str, &str)] = &[
        ("-fsanitize=", "objects that need a sanitizer runtime"),
        ("/fsanitize=", "objects that need a sanitizer runtime"),
        (
            "-fsanitize-coverage=",
            "objects that need a coverage runtime",
        ),
        ("--coverage", "objects that need the coverage runtime"),
        ("-fprofile-arcs", "objects that need the coverage runtime"),
        (
            "-fprofile-generate",
            "objects that need a profiling runtime",
        ),
        (
            "-fprofile-instr-generate",
            "objects that need a profiling runtime",
        ),
        (
            "-fcs-profile-generate",
            "objects that need a profiling runtime",
        ),
        ("-emit-llvm", "LLVM bitcode instead of machine code"),
    ];
    for &(prefix, what) in FLAGS {
        if flag.starts_with(prefix) {
            return Some(what);
        }
    }
    None
}
