//! The crates `marrow` and `marrow-derive` write out their package values
//! (version, edition, ...) rather than inherit them from the workspace, so
//! that their folders build wherever they are copied. Written three times,
//! the values could drift apart: this checks that the two crates and the
//! workspace's `[workspace.package]` agree, and that `marrow` asks for the
//! exact version of `marrow-derive` that sits beside it.

use std::fs;
use std::path::Path;

/// The keys the two crates must agree on, and whether the workspace's
/// `[workspace.package]` (which the other members inherit) has them too.
const SHARED: &[(&str, bool)] = &[
    ("version", true),
    ("edition", true),
    ("license", true),
    ("rust-version", true),
    ("keywords", false),
    ("categories", false),
    ("readme", false),
];

fn manifest(relative: &str) -> String {
    let path = Path::new(env!("CARGO_MANIFEST_DIR"))
        .join("..")
        .join(relative);
    fs::read_to_string(&path).unwrap_or_else(|e| panic!("{}: {e}", path.display()))
}

/// The value text of `key = value` in `[section]` of `text`, for values on
/// one line (all that these manifests hold); `None` when it is not there.
fn value<'a>(text: &'a str, section: &str, key: &str) -> Option<&'a str> {
    let mut inside = false;
    for line in text.lines() {
        let line = line.trim();
        if line.starts_with('[') {
            inside = line == format!("[{section}]");
            continue;
        }
        if !inside || line.starts_with('#') {
            continue;
        }
        let Some((name, rest)) = line.split_once('=') else {
            continue;
        };
        if name.trim() == key {
            return Some(rest.trim());
        }
    }
    None
}

#[test]
fn the_crates_and_the_workspace_agree() {
    let runtime = manifest("marrow/Cargo.toml");
    let derive = manifest("marrow-derive/Cargo.toml");
    let workspace = manifest("Cargo.toml");
    for &(key, in_workspace) in SHARED {
        let ours = value(&runtime, "package", key)
            .unwrap_or_else(|| panic!("marrow/Cargo.toml has no {key}"));
        assert_eq!(
            value(&derive, "package", key),
            Some(ours),
            "{key} of marrow-derive/Cargo.toml"
        );
        if in_workspace {
            assert_eq!(
                value(&workspace, "workspace.package", key),
                Some(ours),
                "{key} of [workspace.package] in Cargo.toml"
            );
        }
    }
    for (name, text) in [("marrow", &runtime), ("marrow-derive", &derive)] {
        assert!(
            !text.contains(".workspace") && !text.contains("workspace = true"),
            "{name}/Cargo.toml inherits from the workspace"
        );
    }
}

#[test]
fn marrow_depends_on_the_derive_beside_it() {
    let runtime = manifest("marrow/Cargo.toml");
    let derive = manifest("marrow-derive/Cargo.toml");
    let version = value(&derive, "package", "version").expect("marrow-derive's version");
    let version = version.trim_matches('"');
    let dependency =
        value(&runtime, "dependencies", "marrow-derive").expect("marrow depends on marrow-derive");
    assert!(
        dependency.contains(r#"path = "../marrow-derive""#),
        "marrow's dependency on marrow-derive: {dependency}"
    );
    assert!(
        dependency.contains(&format!(r#"version = "={version}""#)),
        "marrow's dependency on marrow-derive asks for another version than {version}: {dependency}"
    );
    // The derive's own default is `std`: marrow turns it on only through its
    // `std` feature, so that a build without marrow's defaults reaches it.
    assert!(
        dependency.contains("default-features = false"),
        "marrow's dependency on marrow-derive keeps the derive's default features: {dependency}"
    );
}

#[test]
fn the_readme_files_are_inside_the_crates() {
    // A path leaving the crate folder (`../README.md`) breaks `cargo package`
    // of a vendored copy.
    for name in ["marrow", "marrow-derive"] {
        let text = manifest(&format!("{name}/Cargo.toml"));
        let readme = value(&text, "package", "readme").expect("a readme key");
        let file = readme.trim_matches('"');
        assert!(
            !file.contains(".."),
            "{name}'s readme is outside the crate: {file}"
        );
        let path = Path::new(env!("CARGO_MANIFEST_DIR"))
            .join("..")
            .join(name)
            .join(file);
        assert!(path.is_file(), "{} is missing", path.display());
    }
}

#[test]
fn the_probe_answer_reaches_the_runtime_under_the_derive_links_name() {
    // marrow's build script reads the derive's `links` metadata by a name it
    // spells out; the name carries the semver-compatible part of the version,
    // so a new major (or 0.x minor) version must change all three together.
    let derive = manifest("marrow-derive/Cargo.toml");
    let version = value(&derive, "package", "version").expect("marrow-derive's version");
    let parts: Vec<&str> = version.trim_matches('"').split('.').collect();
    let compatible = if parts[0] == "0" {
        format!("{}_{}", parts[0], parts[1])
    } else {
        parts[0].to_owned()
    };
    let links = format!("marrow_derive_{compatible}");
    assert_eq!(
        value(&derive, "package", "links"),
        Some(format!("\"{links}\"").as_str()),
        "marrow-derive's links key for version {version}"
    );
    let script = manifest("marrow/build.rs");
    let upper = links.to_uppercase();
    for key in ["PROVIDE", "RUSTC_VERSION"] {
        let var = format!("DEP_{upper}_{key}");
        assert!(script.contains(&var), "marrow/build.rs does not read {var}");
    }
}
