//! Compile-fail snapshots: every `compile-fail/*.rs` is compiled with rustc
//! against the `marrow` this test was built with, and rustc's output is
//! compared with the `.stderr` file beside it. `MARROW_BLESS=1` rewrites the
//! snapshots instead. A first line `// edition:2015` compiles a case under
//! that edition (2021 otherwise).

use std::fs;
use std::path::{Path, PathBuf};
use std::process::Command;

/// The newest file in `dir` whose name starts with `prefix` and ends with
/// `suffix`.
fn newest(dir: &Path, prefix: &str, suffix: &str) -> Option<PathBuf> {
    fs::read_dir(dir)
        .ok()?
        .filter_map(Result::ok)
        .filter(|e| {
            let name = e.file_name();
            let name = name.to_string_lossy();
            name.starts_with(prefix) && name.ends_with(suffix)
        })
        .max_by_key(|e| e.metadata().and_then(|m| m.modified()).ok())
        .map(|e| e.path())
}

fn rustc_is_stable() -> bool {
    let out = Command::new("rustc").arg("-V").output().expect("rustc runs");
    !String::from_utf8_lossy(&out.stdout).contains("nightly")
}

#[test]
fn compile_fail_snapshots() {
    if !rustc_is_stable() {
        eprintln!("compile-fail snapshots are taken with stable rustc; skipped");
        return;
    }
    let deps = std::env::current_exe()
        .expect("test binary path")
        .parent()
        .expect("deps directory")
        .to_path_buf();
    let marrow = newest(&deps, "libmarrow-", ".rlib").expect("libmarrow rlib next to the test");
    let root = Path::new(env!("CARGO_MANIFEST_DIR"));
    let out_dir = std::env::temp_dir().join(format!("marrow-compile-fail-{}", std::process::id()));
    fs::create_dir_all(&out_dir).unwrap();
    let bless = std::env::var_os("MARROW_BLESS").is_some();

    let mut cases: Vec<PathBuf> = fs::read_dir(root.join("compile-fail"))
        .unwrap()
        .filter_map(Result::ok)
        .map(|e| e.path())
        .filter(|p| p.extension().is_some_and(|x| x == "rs"))
        .collect();
    cases.sort();
    assert!(!cases.is_empty(), "no compile-fail cases found");

    let mut failures = Vec::new();
    for case in &cases {
        let rel = case.strip_prefix(root).unwrap();
        let source = fs::read_to_string(case).unwrap();
        let edition = source
            .lines()
            .next()
            .and_then(|l| l.strip_prefix("// edition:"))
            .unwrap_or("2021")
            .trim()
            .to_owned();
        let out = Command::new("rustc")
            .current_dir(root)
            .args(["--edition", &edition, "--crate-type", "lib", "--emit", "metadata"])
            .args(["--color", "never", "--diagnostic-width", "120"])
            .arg("--crate-name")
            .arg(format!("cf_{}", case.file_stem().unwrap().to_string_lossy()))
            .arg("--out-dir")
            .arg(&out_dir)
            .arg("-L")
            .arg(format!("dependency={}", deps.display()))
            .arg("--extern")
            .arg(format!("marrow={}", marrow.display()))
            .arg(rel)
            .output()
            .expect("rustc runs");
        let stderr = String::from_utf8_lossy(&out.stderr).replace('\\', "/");
        let snapshot = case.with_extension("stderr");
        if out.status.success() {
            failures.push(format!("{}: compiled without error", rel.display()));
            continue;
        }
        if bless {
            fs::write(&snapshot, stderr.as_bytes()).unwrap();
            continue;
        }
        let expected = fs::read_to_string(&snapshot).unwrap_or_default();
        if expected != stderr {
            failures.push(format!(
                "{}: rustc's output differs from {}\n--- expected\n{}\n--- actual\n{}",
                rel.display(),
                snapshot.file_name().unwrap().to_string_lossy(),
                expected,
                stderr
            ));
        }
    }
    let _ = fs::remove_dir_all(&out_dir);
    assert!(failures.is_empty(), "\n{}\n(MARROW_BLESS=1 rewrites the snapshots)", failures.join("\n\n"));
}
