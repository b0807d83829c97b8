//! The flags every unit of the engine is compiled with.

use crate::compiler::Compiler;
use crate::Target;

/// The engine's flags, one row per setting: the GCC-style flag and the cl-style one (`""` where a
/// style needs none). Exceptions are the `/EHsc` row: turning them off is that row becoming
/// `("-fno-exceptions", "/D_HAS_EXCEPTIONS=0")`.
const FLAGS: &[(&str, &str)] = &[
    ("", "/nologo"),
    ("-std=c++17", "/std:c++17"),
    ("-fvisibility=hidden", ""),
    ("", "/EHsc"),
    ("-fno-rtti", "/GR-"),
    ("-DNDEBUG", "/DNDEBUG"),
    ("-w", "/w"),
    ("", "/Od"),
];

/// The flags for every unit: the engine's, the level, the user's last so that they can override
/// any of these.
pub fn unit_flags(
    compiler: &Compiler,
    target: &Target,
    extra: &[String],
    _extra_var: &str,
) -> Result<Vec<String>, String> {
    let mut flags = Vec::with_capacity(FLAGS.len() + extra.len() + 4);
    for (gnu, cl) in FLAGS {
        let flag = if compiler.cl_style { *cl } else { *gnu };
        if !flag.is_empty() {
            flags.push(flag.to_owned());
        }
    }
    if compiler.cl_style {
        let features = std::env::var("CARGO_CFG_TARGET_FEATURE").unwrap_or_default();
        let crt_static = features.split(',').any(|f| f == "crt-static");
        flags.push(if crt_static { "/MT" } else { "/MD" }.to_owned());
    } else {
        // Windows code is position-independent without it.
        if target.os != "windows" {
            flags.push("-fPIC".to_owned());
        }
        flags.push(if compiler.is_clang() { "-O0" } else { "-Og" }.to_owned());
    }
    flags.extend_from_slice(extra);
    Ok(flags)
}

