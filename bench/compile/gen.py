#!/usr/bin/env python3
"""Writes the compile-time benchmark crates: N error types in a realistic mix.

    gen.py N OUT_DIR [--expand PATH_TO_MARROW_EXPAND]

OUT_DIR receives up to four library crates with the same types:

  derive/   `#[derive(Debug, Error)]` with `use marrow::Error;` (path dependency on marrow)
  hand/     `#[derive(Debug)]` and the impls the derive generates, written out as source (taken
            from marrow-expand's output, so the code is identical); depends on marrow, because
            that code names `marrow::__private`
  hand-rt/  the same source as hand/, with a dependency on a crate `marrow` that holds only
            marrow's runtime helpers (compiled from marrow/src itself), not the derive
  plain/    `Display`, `Error` and `From` written by hand against std alone, as a user without
            any derive would write them: no marrow in the build

hand/ and hand-rt/ are written only with --expand; derive/ and plain/ always. Types are spread over modules of 50; the
mix per ten types is four enums (3 to 6 variants, format strings naming fields, `#[from]`,
`#[source]`, one transparent variant in some), four structs (named or tuple fields and a
source), one transparent wrapper and one generic type.

Standard library only.
"""

import os
import shutil
import subprocess
import sys
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
PER_MODULE = 50

HEADER = """\
use std::io;
use std::num::ParseIntError;
use std::path::PathBuf;
"""


def enum_variant(i, j):
    """Variant j of enum i: (attributes-and-variant text for the derive form, plain text)."""
    kind = (i + j) % 6
    if kind == 0:
        return (
            f'#[error("cannot open {{path}}")]\n    Open{j} {{ path: PathBuf, #[source] source: io::Error }},',
            f"Open{j} {{ path: PathBuf, source: io::Error }},",
        )
    if kind == 1:
        return (
            f'#[error("line {{line}}: unknown key {{key:?}}")]\n    UnknownKey{j} {{ line: usize, key: String }},',
            f"UnknownKey{j} {{ line: usize, key: String }},",
        )
    if kind == 2:
        return (
            f'#[error("value {{0}} is out of range {{1}}..{{2}}")]\n    Range{j}(i64, i64, i64),',
            f"Range{j}(i64, i64, i64),",
        )
    if kind == 3:
        return (
            f'#[error("expected {{expected}} items, found {{}}", .found.len())]\n'
            f"    Count{j} {{ expected: usize, found: Vec<u8> }},",
            f"Count{j} {{ expected: usize, found: Vec<u8> }},",
        )
    if kind == 4:
        return (f'#[error("timed out after {{0}} ms")]\n    Timeout{j}(u64),', f"Timeout{j}(u64),")
    return (f'#[error("request was cancelled")]\n    Cancelled{j},', f"Cancelled{j},")


def enum_type(i):
    """An enum of 3 to 6 variants; the first two extra variants carry `#[from]` sources."""
    n = 3 + i % 4
    derived, plain = [], []
    for j in range(n):
        d, p = enum_variant(i, j)
        derived.append(d)
        plain.append(p)
    # Every enum converts from ParseIntError; one in two is transparent over fmt::Error.
    derived.append('#[error("invalid number: {0}")]\n    Parse(#[from] ParseIntError),')
    plain.append("Parse(ParseIntError),")
    if i % 2 == 0:
        derived.append("#[error(transparent)]\n    Fmt(#[from] std::fmt::Error),")
        plain.append("Fmt(std::fmt::Error),")
    name = f"E{i}Error"
    body_d = "\n    ".join(derived)
    body_p = "\n    ".join(plain)
    return (
        f"#[derive(Debug, Error)]\npub enum {name} {{\n    {body_d}\n}}\n",
        f"#[derive(Debug)]\npub enum {name} {{\n    {body_p}\n}}\n",
    )


def struct_type(i, enum_in_decade):
    name = f"S{i}Error"
    shape = i % 4
    if shape == 0:
        return (
            f'#[derive(Debug, Error)]\n#[error("failed to {{op}} {{path}}")]\n'
            f"pub struct {name} {{\n    pub op: &'static str,\n    pub path: PathBuf,\n"
            f"    #[source]\n    pub source: io::Error,\n}}\n",
            f"#[derive(Debug)]\npub struct {name} {{\n    pub op: &'static str,\n"
            f"    pub path: PathBuf,\n    pub source: io::Error,\n}}\n",
        )
    if shape == 1:
        src = enum_in_decade
        return (
            f'#[derive(Debug, Error)]\n#[error("request {{0}} failed with status {{1}}")]\n'
            f"pub struct {name}(pub u64, pub u16, #[source] pub {src});\n",
            f"#[derive(Debug)]\npub struct {name}(pub u64, pub u16, pub {src});\n",
        )
    if shape == 2:
        return (
            f'#[derive(Debug, Error)]\n#[error("{{name}} failed: {{reason}}")]\n'
            f"pub struct {name} {{\n    pub name: String,\n    pub reason: String,\n"
            f"    #[source]\n    pub cause: Box<dyn std::error::Error + Send + Sync>,\n}}\n",
            f"#[derive(Debug)]\npub struct {name} {{\n    pub name: String,\n"
            f"    pub reason: String,\n    pub cause: Box<dyn std::error::Error + Send + Sync>,\n}}\n",
        )
    return (
        f'#[derive(Debug, Error)]\n#[error("no entry {{key:?}} in {{table}}")]\n'
        f"pub struct {name} {{\n    pub key: String,\n    pub table: String,\n"
        f"    #[source]\n    pub source: Option<io::Error>,\n}}\n",
        f"#[derive(Debug)]\npub struct {name} {{\n    pub key: String,\n"
        f"    pub table: String,\n    pub source: Option<io::Error>,\n}}\n",
    )


def transparent_type(i, enum_in_decade):
    name = f"W{i}Error"
    inner = enum_in_decade if i % 20 < 10 else "io::Error"
    return (
        f"#[derive(Debug, Error)]\n#[error(transparent)]\npub struct {name}(#[from] {inner});\n",
        f"#[derive(Debug)]\npub struct {name}({inner});\n",
    )


def generic_type(i):
    name = f"G{i}Error"
    if i % 20 < 10:
        return (
            f'#[derive(Debug, Error)]\n#[error("{{context}}")]\n'
            f"pub struct {name}<E> {{\n    pub context: String,\n    #[source]\n    pub source: E,\n}}\n",
            f"#[derive(Debug)]\npub struct {name}<E> {{\n    pub context: String,\n    pub source: E,\n}}\n",
        )
    return (
        f"#[derive(Debug, Error)]\npub enum {name}<T: std::fmt::Debug> {{\n"
        f'    #[error("bad value {{0:?}}")]\n    Bad(T),\n'
        f'    #[error("missing {{name}}")]\n    Missing {{ name: String }},\n'
        f"    #[error(transparent)]\n    Io(#[from] io::Error),\n}}\n",
        f"#[derive(Debug)]\npub enum {name}<T: std::fmt::Debug> {{\n"
        f"    Bad(T),\n    Missing {{ name: String }},\n    Io(io::Error),\n}}\n",
    )


def error_type(i):
    """Type i of the mix: kinds 0-3 enums, 4-7 structs, 8 transparent, 9 generic. Returns the
    derive form's text, the type without marrow's attributes, and the plain form's impls."""
    kind = i % 10
    enum_in_decade = f"E{i - kind + (i // 10) % 4}Error"
    if kind < 4:
        return enum_type(i) + (plain_enum(i),)
    if kind < 8:
        return struct_type(i, enum_in_decade) + (plain_struct(i),)
    if kind == 8:
        return transparent_type(i, enum_in_decade) + (plain_transparent(i, enum_in_decade),)
    return generic_type(i) + (plain_generic(i),)

# The plain form: what a user with no derive writes, against std alone. One function per shape
# above, taking the same index, so the types and messages are the same.
PLAIN_HEADER = HEADER + """\
use std::error::Error as StdError;
use std::fmt;
"""


def plain_variant(i, j):
    """Variant j of enum i in the plain form: (Display arm, source arm or None)."""
    kind = (i + j) % 6
    if kind == 0:
        return (f'Self::Open{j} {{ path, .. }} => write!(f, "cannot open {{}}", path.display()),',
                f"Self::Open{j} {{ source, .. }} => Some(source),")
    if kind == 1:
        return (f'Self::UnknownKey{j} {{ line, key }} => write!(f, "line {{line}}: unknown key {{key:?}}"),',
                None)
    if kind == 2:
        return (f'Self::Range{j}(a, b, c) => write!(f, "value {{a}} is out of range {{b}}..{{c}}"),', None)
    if kind == 3:
        return (f'Self::Count{j} {{ expected, found }} => '
                f'write!(f, "expected {{expected}} items, found {{}}", found.len()),', None)
    if kind == 4:
        return (f'Self::Timeout{j}(ms) => write!(f, "timed out after {{ms}} ms"),', None)
    return (f'Self::Cancelled{j} => f.write_str("request was cancelled"),', None)


def plain_enum(i):
    name = f"E{i}Error"
    display, source = [], []
    for j in range(3 + i % 4):
        d, s = plain_variant(i, j)
        display.append(d)
        if s:
            source.append(s)
    display.append('Self::Parse(e) => write!(f, "invalid number: {e}"),')
    source.append("Self::Parse(e) => Some(e),")
    froms = [("ParseIntError", "Parse")]
    if i % 2 == 0:
        display.append("Self::Fmt(e) => fmt::Display::fmt(e, f),")
        source.append("Self::Fmt(e) => e.source(),")
        froms.append(("std::fmt::Error", "Fmt"))
    source.append("_ => None,")
    arms_d = "\n            ".join(display)
    arms_s = "\n            ".join(source)
    text = (f"impl fmt::Display for {name} {{\n"
            f"    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {{\n"
            f"        match self {{\n            {arms_d}\n        }}\n    }}\n}}\n\n"
            f"impl StdError for {name} {{\n"
            f"    fn source(&self) -> Option<&(dyn StdError + 'static)> {{\n"
            f"        match self {{\n            {arms_s}\n        }}\n    }}\n}}\n")
    for ty, variant in froms:
        text += plain_from(name, ty, f"Self::{variant}")
    return text


def plain_from(name, ty, make, params="", bounds=""):
    return (f"\nimpl{bounds} From<{ty}> for {name}{params} {{\n"
            f"    fn from(source: {ty}) -> Self {{\n        {make}(source)\n    }}\n}}\n")


def plain_impls(name, display, source, params="", display_bounds="", error_bounds=""):
    """Display and Error impls: `display` writes to `f`, `source` is the source method's body."""
    return (f"impl{display_bounds} fmt::Display for {name}{params} {{\n"
            f"    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {{\n"
            f"        {display}\n    }}\n}}\n\n"
            f"impl{error_bounds} StdError for {name}{params} {{\n"
            f"    fn source(&self) -> Option<&(dyn StdError + 'static)> {{\n"
            f"        {source}\n    }}\n}}\n")


def plain_struct(i):
    name = f"S{i}Error"
    shape = i % 4
    if shape == 0:
        return plain_impls(name, 'write!(f, "failed to {} {}", self.op, self.path.display())',
                           "Some(&self.source)")
    if shape == 1:
        return plain_impls(name, 'write!(f, "request {} failed with status {}", self.0, self.1)',
                           "Some(&self.2)")
    if shape == 2:
        return plain_impls(name, 'write!(f, "{} failed: {}", self.name, self.reason)',
                           "Some(&*self.cause)")
    return plain_impls(name, 'write!(f, "no entry {:?} in {}", self.key, self.table)',
                       "self.source.as_ref().map(|e| e as &(dyn StdError + 'static))")


def plain_transparent(i, enum_in_decade):
    name = f"W{i}Error"
    inner = enum_in_decade if i % 20 < 10 else "io::Error"
    return (plain_impls(name, "fmt::Display::fmt(&self.0, f)", "self.0.source()")
            + plain_from(name, inner, "Self"))


def plain_generic(i):
    name = f"G{i}Error"
    if i % 20 < 10:
        return plain_impls(name, "f.write_str(&self.context)", "Some(&self.source)", "<E>",
                           "<E>", "<E: StdError + 'static>")
    bounds = "<T: fmt::Debug>"
    display = ('match self {\n'
               '            Self::Bad(v) => write!(f, "bad value {v:?}"),\n'
               '            Self::Missing { name } => write!(f, "missing {name}"),\n'
               '            Self::Io(e) => fmt::Display::fmt(e, f),\n'
               '        }')
    source = ('match self {\n'
              '            Self::Io(e) => e.source(),\n'
              '            _ => None,\n'
              '        }')
    return (plain_impls(name, display, source, "<T>", bounds, bounds)
            + plain_from(name, "io::Error", "Self::Io", "<T>", bounds))

def manifest(name, marrow_path):
    """A crate's manifest; with no marrow_path, a crate with no dependencies."""
    deps = f'[dependencies]\nmarrow = {{ path = "{marrow_path}" }}\n\n' if marrow_path else ""
    return (
        f'[package]\nname = "{name}"\nversion = "0.1.0"\nedition = "2021"\npublish = false\n\n'
        + deps
        + "# A workspace of its own, outside the repository's.\n[workspace]\n\n"
        + (REGISTRY_LIKE_PROFILE if marrow_path else "")
    )


# marrow comes in by path, which makes cargo compile it incrementally (256 codegen units); from a
# registry, as users get it, it and its build scripts compile without (16 codegen units), which
# costs a third of the CPU time. The forms build their dependencies the registry way.
REGISTRY_LIKE_PROFILE = """\
[profile.dev.package.marrow]
incremental = false

[profile.dev.package.marrow-derive]
incremental = false

[profile.dev.build-override]
incremental = false
"""


RUNTIME_LIB = """\
//! marrow's runtime helpers alone (the items the generated code names), compiled from marrow's
//! own sources, without the derive.
#[path = "{src}/as_display.rs"]
mod as_display;
#[path = "{src}/as_dyn_error.rs"]
mod as_dyn_error;

#[doc(hidden)]
pub mod __private {{
    pub use crate::as_display::AsDisplay;
    pub use crate::as_dyn_error::AsDynError;
}}
"""


def write(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    if not path.exists() or path.read_text() != text:
        path.write_text(text)


def lib_rs(modules, hand=False):
    mods = "".join(f"pub mod m{k};\n" for k in range(modules))
    # Written out, the generated `Enum::V { source: source, .. }` patterns draw a style lint that
    # the derive's output (spanned at the call site) does not.
    allow = "#![allow(non_shorthand_field_patterns)]\n" if hand else ""
    return f"//! Generated error types (bench/compile/gen.py).\n{allow}\n{mods}"


def expand(tool, file):
    out = subprocess.run([tool, "--raw", str(file)], capture_output=True, text=True)
    if out.returncode != 0:
        sys.exit(f"gen.py: marrow-expand failed on {file}:\n{out.stdout}{out.stderr}")
    return out.stdout


def rustfmt(text):
    """Formats generated code when rustfmt is there; the compile cost hardly depends on it."""
    if shutil.which("rustfmt") is None:
        return text
    out = subprocess.run(["rustfmt", "--edition", "2021", "--emit", "stdout"], input=text,
                         capture_output=True, text=True)
    return out.stdout if out.returncode == 0 else text


def generate(n, out, tool):
    modules = (n + PER_MODULE - 1) // PER_MODULE
    derive_dir = out / "derive"
    write(derive_dir / "Cargo.toml", manifest("errors_derive", REPO / "marrow"))
    write(derive_dir / "src/lib.rs", lib_rs(modules))
    plain_dir = out / "plain"
    write(plain_dir / "Cargo.toml", manifest("errors_plain", None))
    write(plain_dir / "src/lib.rs", lib_rs(modules))
    hand_mods = []
    for k in range(modules):
        types = [error_type(i) for i in range(k * PER_MODULE, min(n, (k + 1) * PER_MODULE))]
        derived = HEADER + "\nuse marrow::Error;\n\n" + "\n".join(d for d, _, _ in types)
        path = derive_dir / f"src/m{k}.rs"
        write(path, derived)
        plain = PLAIN_HEADER + "\n" + "\n".join(p + "\n" + h for _, p, h in types)
        write(plain_dir / f"src/m{k}.rs", plain)
        if tool:
            impls = expand(tool, path)
            count = len(impls.splitlines())
            if count != len(types):
                sys.exit(f"gen.py: {path}: {count} expansions for {len(types)} derives")
            written = HEADER + "\n" + "\n".join(p for _, p, _ in types) + "\n" + impls
            hand_mods.append(rustfmt(written))
    if not tool:
        return
    rt_dir = out / "marrow-rt"
    write(rt_dir / "Cargo.toml",
          '[package]\nname = "marrow"\nversion = "0.1.0"\nedition = "2021"\npublish = false\n\n'
          '# The runtime\'s Path and PathBuf helpers are behind its `std` feature.\n'
          '[features]\ndefault = ["std"]\nstd = []\n\n[workspace]\n')
    write(rt_dir / "src/lib.rs", RUNTIME_LIB.format(src=REPO / "marrow/src"))
    for form, marrow_path in (("hand", REPO / "marrow"), ("hand-rt", rt_dir)):
        d = out / form
        write(d / "Cargo.toml", manifest(f"errors_{form.replace('-', '_')}", marrow_path))
        write(d / "src/lib.rs", lib_rs(modules, hand=True))
        for k, text in enumerate(hand_mods):
            write(d / f"src/m{k}.rs", text)


def main(argv):
    args = argv[1:]
    tool = None
    if "--expand" in args:
        at = args.index("--expand")
        tool = args[at + 1]
        del args[at:at + 2]
    if len(args) != 2 or not args[0].isdigit() or int(args[0]) < 1:
        sys.exit("usage: gen.py N OUT_DIR [--expand MARROW_EXPAND]")
    generate(int(args[0]), Path(args[1]), tool)


if __name__ == "__main__":
    main(sys.argv)
