//! Compiling: the engine's sources, the units that include them, and the compiler processes.

use std::env;
use std::fs;
use std::io;
use std::path::{Path, PathBuf};
use std::process::{Child, Output};

use crate::compiler::Compiler;
use crate::text::{concat, displayed, next_line, parse_count, push_all, trim};

/// Units used when `MARROW_ENGINE_UNITS` is not set and cargo allows that
/// many jobs.
const DEFAULT_UNITS: usize = 2;

/// The list of the engine's crate sources, relative to `engine/`; CMake reads
/// the same file. Headers are watched in the folders those sources live in.
const SOURCE_LIST: &str = "engine/sources.txt";

/// The engine's sources.
pub struct Sources {
    /// The `.cpp` files the crate compiles, relative to `engine/`, in the list's order (the
    /// order the folders include each other in).
    pub units: Vec<String>,
    /// Those, the list and the `.hpp` files of their folders, sorted: what cargo watches.
    pub watched: Vec<String>,
}

pub fn engine_files(engine_dir: &Path) -> Result<Sources, String> {
    let list_path = engine_dir.join("sources.txt");
    let list = match fs::read_to_string(list_path.as_path()) {
        Ok(list) => list,
        Err(e) => return Err(io_failure("read", &list_path, &e)),
    };
    let mut units = Vec::new();
    let mut watched = Vec::new();
    let mut dirs: Vec<String> = Vec::new();
    let mut rest = list.as_str();
    while let Some(line) = next_line(&mut rest) {
        let line = trim(line);
        if line.is_empty() || line.starts_with("#") {
            continue;
        }
        // The name is spelled in an `#include "..."` line.
        for b in line.bytes() {
            if !matches!(b, b'a'..=b'z' | b'A'..=b'Z' | b'0'..=b'9' | b'_' | b'-' | b'.' | b'/') {
                return Err(concat(&[
                    "marrow-derive: ",
                    SOURCE_LIST,
                    ": not a plain file name: `",
                    line,
                    "`",
                ]));
            }
        }
        let dir = &line[..dir_len(line)];
        if !has(&dirs, dir) {
            dirs.push(dir.to_owned());
        }
        units.push(line.to_owned());
        watched.push(line.to_owned());
    }
    if units.is_empty() {
        return Err(concat(&[
            "marrow-derive: ",
            SOURCE_LIST,
            " names no C++ sources",
        ]));
    }
    watched.push("sources.txt".to_owned());
    for dir in &dirs {
        check!(headers_of(engine_dir, dir, &mut watched));
    }
    sort(&mut watched);
    Ok(Sources { units, watched })
}

/// The sentence on a file or folder that could not be read or written.
fn io_failure(verb: &str, path: &Path, e: &io::Error) -> String {
    concat(&[
        "marrow-derive: cannot ",
        verb,
        " ",
        &path.to_string_lossy(),
        ": ",
        &displayed(e),
    ])
}

/// The length of the folder part of a plain file name, up to and with its last `/`.
fn dir_len(name: &str) -> usize {
    let bytes = name.as_bytes();
    let mut len = bytes.len();
    while len > 0 && bytes[len - 1] != b'/' {
        len -= 1;
    }
    len
}

/// Whether `names` holds `name`.
fn has(names: &[String], name: &str) -> bool {
    for n in names {
        if n == name {
            return true;
        }
    }
    false
}

/// Adds the `.hpp` and `.inc` files of `dir` (under `engine/`, ending in `/` unless empty) to `watched`.
fn headers_of(engine_dir: &Path, dir: &str, watched: &mut Vec<String>) -> Result<(), String> {
    let path = engine_dir.join(dir);
    let entries = match fs::read_dir(path.as_path()) {
        Ok(entries) => entries,
        Err(e) => return Err(io_failure("read", &path, &e)),
    };
    for entry in entries {
        let Ok(entry) = entry else {
            continue;
        };
        if let Some(name) = entry.file_name().to_str() {
            if name.ends_with(".hpp") || name.ends_with(".inc") {
                watched.push(concat(&[dir, name]));
            }
        }
    }
    Ok(())
}

/// An insertion sort: a few dozen names, and far less code to compile than the slice sorts.
fn sort(names: &mut [String]) {
    for i in 1..names.len() {
        let mut j = i;
        while j > 0 && names[j - 1] > names[j] {
            names.swap(j - 1, j);
            j -= 1;
        }
    }
}

/// How many units: `MARROW_ENGINE_UNITS`, else two when cargo allows two jobs; never more than
/// there are sources.
pub fn unit_count(sources: usize, jobs: usize) -> Result<usize, String> {
    let units = match env::var("MARROW_ENGINE_UNITS") {
        Ok(v) => match parse_count(trim(&v)) {
            Some(n) if n > 0 => n,
            _ => {
                return Err(concat(&[
                    "marrow-derive: MARROW_ENGINE_UNITS must be a positive number, not `",
                    &v,
                    "`",
                ]))
            }
        },
        Err(_) if jobs < DEFAULT_UNITS => jobs,
        Err(_) => DEFAULT_UNITS,
    };
    Ok(if units < sources { units } else { sources })
}

/// Writes `unit<i>.cpp` files into `OUT_DIR`, each including its share of the
/// sources (by their names under `engine/`, which is on the include path).
/// Each unit is a run of the list in its order, so that the early units
/// include only the headers of the early folders; the runs are cut where
/// their weights come closest to equal shares. A source's weight is its count
/// of lines, which follows its compile cost better than its size (the
/// expansion templates are long strings) or its count of `;` does. Measured
/// with clang++ -O0, the largest unit's instructions: two units cut so 1.12 G
/// (against 1.19 G cut by `;`), three 0.83 G (0.89 G), four 0.71 G (0.73 G).
pub fn write_units(
    out_dir: &Path,
    engine_dir: &Path,
    sources: &[String],
    units: usize,
) -> Result<Vec<PathBuf>, String> {
    let mut weights = Vec::with_capacity(sources.len());
    let mut total = 0;
    for source in sources {
        let weight = match fs::read(engine_dir.join(source.as_str()).as_path()) {
            Ok(text) => lines(&text),
            Err(_) => 0,
        };
        weights.push(weight);
        total += weight;
    }
    let mut files = Vec::with_capacity(units);
    let mut next = 0;
    let mut before = 0;
    for u in 0..units {
        let mut text = String::from("// Generated by marrow-derive's build script.\n");
        // A source goes to this unit while the unit's share reaches past its middle; the last
        // unit takes the rest, and every unit at least one source.
        let share_end = total * (u as u64 + 1) / units as u64;
        let first = next;
        let later_units = units - 1 - u;
        while next < sources.len() {
            let keep_for_later = sources.len() - next <= later_units;
            let past_share = 2 * before + weights[next] > 2 * share_end;
            if next > first && later_units > 0 && (keep_for_later || past_share) {
                break;
            }
            push_all(&mut text, &["#include \"", &sources[next], "\"\n"]);
            before += weights[next];
            next += 1;
        }
        let file = out_dir.join(concat(&["unit", &displayed(&u), ".cpp"]).as_str());
        if let Err(e) = fs::write(file.as_path(), text.as_bytes()) {
            return Err(io_failure("write", &file, &e));
        }
        files.push(file);
    }
    Ok(files)
}

/// The number of lines in a source.
fn lines(text: &[u8]) -> u64 {
    let mut count = 0;
    for &b in text {
        if b == b'\n' {
            count += 1;
        }
    }
    count
}

/// Why a compile failed: the compiler's output, or a sentence when it could not run.
pub enum Failure {
    Output(Output),
    NotRun(String),
}

/// Compiles every unit, at most `jobs` compiler processes at a time; returns
/// the object files, or the failure of the first unit that failed.
pub fn compile_all(
    compiler: &Compiler,
    flags: &[String],
    include: &Path,
    units: &[PathBuf],
    jobs: usize,
) -> Result<Vec<PathBuf>, Failure> {
    let extension = if compiler.cl_style { "obj" } else { "o" };
    let mut objects = Vec::with_capacity(units.len());
    for unit in units {
        objects.push(unit.with_extension(extension));
    }
    let mut first_error = None;
    let mut wave = 0;
    while wave < units.len() {
        // `jobs` comes from cargo's NUM_JOBS and may be any number: compared as what is left.
        let end = if jobs < units.len() - wave {
            wave + jobs
        } else {
            units.len()
        };
        let mut running: Vec<io::Result<Child>> = Vec::with_capacity(end - wave);
        for i in wave..end {
            running.push(
                compiler
                    .compile(flags, include, &units[i], &objects[i])
                    .spawn(),
            );
        }
        // Each child's pipes are drained in turn: a child that fills its pipe
        // waits for its turn, and no child waits on another.
        for child in running {
            let output = match child {
                Ok(child) => child.wait_with_output(),
                Err(e) => Err(e),
            };
            let failure = match output {
                Ok(output) if output.status.success() => continue,
                Ok(output) => Failure::Output(output),
                Err(e) => Failure::NotRun(concat(&[
                    "cannot run ",
                    &compiler.display,
                    ": ",
                    &displayed(&e),
                ])),
            };
            if first_error.is_none() {
                first_error = Some(failure);
            }
        }
        wave = end;
    }
    match first_error {
        Some(e) => Err(e),
        None => Ok(objects),
    }
}
