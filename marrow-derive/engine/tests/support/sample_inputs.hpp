// Derive inputs that take the engine down most of its roads: structs and
// enums, shorthand, generics and inferred bounds, sources, backtraces, From,
// transparent forwarding, model errors with stand-by impls, parse errors.
// For the suites that check properties of whole runs (determinism, threads).
#pragma once

namespace marrow::testing {

inline constexpr const char* SAMPLE_INPUTS[] = {
    R"rs(#[error("cannot read {path:?}")] pub struct ReadError { path: std::path::PathBuf, #[source] source: std::io::Error })rs",
    R"rs(pub enum ConfigError {
        #[error("cannot read {path}")] Read { path: std::path::PathBuf, #[source] source: std::io::Error },
        #[error("line {line}: unknown key {key:?}")] UnknownKey { line: usize, key: String },
        #[error(transparent)] Other(#[from] std::fmt::Error),
    })rs",
    R"rs(#[error("{0} and {1:x}", extra = self.0.len())] struct Pair<T: Clone, U>(T, U) where U: Default;)rs",
    R"rs(pub enum E<'a, T, const N: usize> {
        #[error("borrowed {0}")] Borrowed(&'a str),
        #[error("value {value:?} of {N}")] Value { value: [T; N] },
        #[error("io")] Io(#[from] std::io::Error, std::backtrace::Backtrace),
    })rs",
    R"rs(#[error(transparent)] pub struct Wrapper(Box<dyn std::error::Error + Send + Sync + 'static>);)rs",
    R"rs(#[error("{}", if .0 { "yes" } else { "no" })] struct Flag(bool);)rs",
    R"rs(#[error("{a}{b}{c}", a = .a.len(), b = |x: u8| x + 1, c = format!("{}", .c))]
      struct Args { a: String, b: u8, c: u8 })rs",
    R"rs(#[error("opt")] struct Opt { #[source] source: Option<std::io::Error>, backtrace: Option<std::backtrace::Backtrace> })rs",
    R"rs(enum Empty {})rs",
    R"rs(#[error("x")] #[error("y")] pub struct Twice<T>(T);)rs",
    R"rs(pub enum E { #[error("a")] A(#[from] std::io::Error), #[error("b")] B(#[from] std::io::Error) })rs",
    R"rs(#[error("x")] pub struct S<'a> { #[source] source: &'a dyn std::error::Error })rs",
    R"rs(pub union U { a: u8 })rs",
    R"rs(#[error("{}", .4294967296)] pub struct S(u8);)rs",
    R"rs(fn not_a_type() {})rs",
    R"rs(#[error("{r#type} {_0}")] struct Raw { r#type: u8, _0: u8 })rs",
};

}  // namespace marrow::testing
