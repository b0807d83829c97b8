// Expansion time through the entry rustc reaches, marrow_derive_error: wire
// bytes in (decode, parse, model, validate, expand, encode), wire bytes out.
//
// The input of every case is Rust source lexed with lex::lex, every token
// with a span of its own, and written in the bridge's input form (span count
// header, three span ids per group), as the bridge writes a real derive's
// input. Fixed cases time one derive; the scaling series grow one dimension
// (fields, variants, placeholders) and report the time per element.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "entry/lib.hpp"
#include "entry/wire.hpp"
#include "lex/tokens.hpp"
#include "source/lexer.hpp"

namespace {

using marrow::entry::RecordKind;
using marrow::lex::TokenKind;
using marrow::lex::TokenStream;
using marrow::source::SourceMap;

// Appends the value as four bytes, least significant first, by shifting, so the result does not
// depend on the host's byte order: 258 becomes 02 01 00 00.
void put_u32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

// A text record is the kind byte, the span, the length in bytes and then the bytes with no
// terminator, so "abc" takes 1 + 4 + 4 + 3 = 12 bytes.
void put_text(std::string& out, RecordKind kind, uint32_t span, std::string_view text) {
  out += static_cast<char>(kind);
  put_u32(out, span);
  put_u32(out, static_cast<uint32_t>(text.size()));
  out.append(text.data(), text.size());
}

// The bridge's input form of a lexed stream.
std::string encode_input(const TokenStream& tokens, uint32_t span_count) {
  std::string out;
  put_u32(out, span_count);
  out += '\0';  // header flags: none
  for (uint32_t i = 0; i < tokens.size(); ++i) {
    const auto& t = tokens[i];
    switch (t.kind) {
      case TokenKind::Ident:
        put_text(out, RecordKind::Ident, t.span.v, std::string_view(tokens.text(i)));
        break;
      case TokenKind::Literal:
        put_text(out, RecordKind::Literal, t.span.v, std::string_view(tokens.text(i)));
        break;
      case TokenKind::Punct:
        out += static_cast<char>(RecordKind::Punct);
        put_u32(out, t.span.v);
        // The character and its joint flag follow the span directly; unlike a text record, this
        // one carries no length.
        out += tokens.punct(i);
        out += static_cast<char>(tokens.is_joint(i) ? 1 : 0);
        break;
      case TokenKind::Open:
        // An Open record carries the delimiter and then three spans in a fixed order: the whole
        // group's, the opening token's and the closing token's. The last is looked up through
        // partner(i), because the loop has not reached the closing token yet.
        out += static_cast<char>(RecordKind::Open);
        out += static_cast<char>(t.delim);
        put_u32(out, tokens.group_span(i).v);
        put_u32(out, t.span.v);
        put_u32(out, tokens[tokens.partner(i)].span.v);
        break;
      case TokenKind::Close:
        // A Close record is the kind byte alone: its span already went out with the matching Open.
        out += static_cast<char>(RecordKind::Close);
        break;
    }
  }
  return out;
}

// Being noreturn, it lets callers use a result right after their check without an else branch. The
// detail is printed with an explicit length because a string_view need not end in a null byte.
[[noreturn]] void die(const char* what, std::string_view detail) {
  std::fprintf(stderr, "expand_bench: %s: %.*s\n", what, static_cast<int>(detail.size()),
               detail.data());
  std::exit(1);
}

std::string wire_of(const std::string& source) {
  SourceMap map(source);
  // Lexing comes before span_count() is read, so that the header's count takes in the spans
  // recorded in the map during lexing.
  auto tokens = marrow::source::lex(source, &map);
  if (!tokens) die("cannot lex the input", std::string_view(tokens.error().message));
  return encode_input(*tokens, map.span_count());
}

// One call through the C entry; returns the output size.
size_t expand_once(const std::string& input) {
  uint8_t* out = nullptr;
  size_t out_len = 0;
  int status = marrow_derive_error(reinterpret_cast<const uint8_t*>(input.data()), input.size(),
                                   &out, &out_len);
  // On failure the output buffer is read as the error text, and a null buffer becomes an empty
  // text. It is not freed here because die ends the process.
  if (status != 0) {
    die("the engine failed",
        std::string_view(reinterpret_cast<char*>(out), out == nullptr ? 0 : out_len));
  }
  // Makes the output pointer count as used, so that the optimizer cannot drop work whose result
  // nothing else reads. The release below is part of each timed call too.
  benchmark::DoNotOptimize(out);
  marrow_free(out);
  return out_len;
}

// Whether the engine's output for `input` holds a compile_error! call.
bool reports_error(const std::string& input) {
  uint8_t* out = nullptr;
  size_t out_len = 0;
  marrow_derive_error(reinterpret_cast<const uint8_t*>(input.data()), input.size(), &out, &out_len);
  // The search runs over the encoded bytes without decoding them, so the name counts wherever it
  // appears in the output.
  std::string_view bytes(reinterpret_cast<char*>(out), out_len);
  bool found = bytes.find("compile_error") != std::string_view::npos;
  marrow_free(out);
  return found;
}

// Lexing, encoding and the outcome check happen once, before the loop, so only calls of the engine
// are timed.
void run(benchmark::State& state, const std::string& source, bool failing = false) {
  std::string input = wire_of(source);
  // The check works both ways: a valid case that yields a compile error stops the program, and so
  // does a failing case that expands normally. Otherwise a changed rule could turn a benchmark
  // into a measurement of the other path.
  if (reports_error(input) != failing) {
    die(failing ? "expected a compile error from" : "unexpected compile error from", source);
  }
  size_t out_bytes = 0;
  for (auto _ : state) out_bytes = expand_once(input);
  // Both sizes are in wire bytes, so in_bytes is not the length of the Rust source. The input is
  // the same in every iteration, and out_bytes holds the size from the last one.
  state.counters["in_bytes"] = static_cast<double>(input.size());
  state.counters["out_bytes"] = static_cast<double>(out_bytes);
}

// ---- fixed cases ------------------------------------------------------------

const char* const SMALL_STRUCT = R"rs(
#[error("cannot read {path}")]
pub struct ReadError {
    pub path: std::path::PathBuf,
    #[source]
    pub source: std::io::Error,
}
)rs";

// Mixes named, tuple and unit variants, a format argument that is an expression, and a transparent
// variant. Read and Io both hold std::io::Error, but only Io marks it #[from]; marking it in both
// would break the rule that no two variants convert from the same type.
const char* const TEN_VARIANTS = R"rs(
pub enum ConfigError {
    #[error("cannot read {path}")]
    Read { path: std::path::PathBuf, #[source] source: std::io::Error },
    #[error("line {line}: unknown key {key:?}")]
    UnknownKey { line: usize, key: String },
    #[error("invalid port {0}")]
    Port(#[from] std::num::ParseIntError),
    #[error("invalid ratio {0}")]
    Ratio(#[from] std::num::ParseFloatError),
    #[error("no value for {key}")]
    Missing { key: String, #[source] cause: Option<std::io::Error> },
    #[error("value {value} out of range {min}..{max}")]
    Range { value: i64, min: i64, max: i64 },
    #[error("expected {expected} items, found {}", .found.len())]
    Count { expected: usize, found: Vec<u8> },
    #[error("timed out after {0} ms")]
    Timeout(u64),
    #[error("cancelled")]
    Cancelled,
    #[error(transparent)]
    Io(#[from] std::io::Error),
}
)rs";

// Covers a lifetime, a plain type parameter, a bounded one with a default, a const parameter with
// a default and a where clause. The lifetime stays on `context`: validation rejects a non-static
// lifetime in the type of the source field.
const char* const GENERIC = R"rs(
#[error("{context}: {value:?}")]
pub struct Context<'a, E, T: std::fmt::Debug = u8, const N: usize = 4>
where
    E: Send,
{
    pub context: &'a str,
    pub value: [T; N],
    #[source]
    pub source: E,
}
)rs";

// A variant without a message: fails validation after parsing, so the
// compile error comes with the stand-by implementations.
const char* const FAILING = R"rs(
pub enum Broken {
    #[error("first {0}")]
    First(u32),
    Second { detail: String },
    #[error("third")]
    Third(#[from] std::io::Error, #[from] std::fmt::Error),
}
)rs";

// The ten derives of one block of bench/compile/gen.py's crates (four enums, four
// structs, a transparent wrapper, a generic type): time per derive of that mix.
const char* const CRATE_MIX[] = {
    R"rs(
pub enum E0Error {
    #[error("cannot open {path}")]
    Open0 { path: PathBuf, #[source] source: io::Error },
    #[error("line {line}: unknown key {key:?}")]
    UnknownKey1 { line: usize, key: String },
    #[error("value {0} is out of range {1}..{2}")]
    Range2(i64, i64, i64),
    #[error("invalid number: {0}")]
    Parse(#[from] ParseIntError),
    #[error(transparent)]
    Fmt(#[from] std::fmt::Error),
}
)rs",
    R"rs(
pub enum E1Error {
    #[error("line {line}: unknown key {key:?}")]
    UnknownKey0 { line: usize, key: String },
    #[error("value {0} is out of range {1}..{2}")]
    Range1(i64, i64, i64),
    #[error("expected {expected} items, found {}", .found.len())]
    Count2 { expected: usize, found: Vec<u8> },
    #[error("timed out after {0} ms")]
    Timeout3(u64),
    #[error("invalid number: {0}")]
    Parse(#[from] ParseIntError),
}
)rs",
    R"rs(
pub enum E2Error {
    #[error("value {0} is out of range {1}..{2}")]
    Range0(i64, i64, i64),
    #[error("expected {expected} items, found {}", .found.len())]
    Count1 { expected: usize, found: Vec<u8> },
    #[error("timed out after {0} ms")]
    Timeout2(u64),
    #[error("request was cancelled")]
    Cancelled3,
    #[error("cannot open {path}")]
    Open4 { path: PathBuf, #[source] source: io::Error },
    #[error("invalid number: {0}")]
    Parse(#[from] ParseIntError),
    #[error(transparent)]
    Fmt(#[from] std::fmt::Error),
}
)rs",
    R"rs(
pub enum E3Error {
    #[error("expected {expected} items, found {}", .found.len())]
    Count0 { expected: usize, found: Vec<u8> },
    #[error("timed out after {0} ms")]
    Timeout1(u64),
    #[error("request was cancelled")]
    Cancelled2,
    #[error("cannot open {path}")]
    Open3 { path: PathBuf, #[source] source: io::Error },
    #[error("line {line}: unknown key {key:?}")]
    UnknownKey4 { line: usize, key: String },
    #[error("value {0} is out of range {1}..{2}")]
    Range5(i64, i64, i64),
    #[error("invalid number: {0}")]
    Parse(#[from] ParseIntError),
}
)rs",
    R"rs(
#[error("failed to {op} {path}")]
pub struct S4Error {
    pub op: &'static str,
    pub path: PathBuf,
    #[source]
    pub source: io::Error,
}
)rs",
    R"rs(
#[error("request {0} failed with status {1}")]
pub struct S5Error(pub u64, pub u16, #[source] pub E0Error);
)rs",
    R"rs(
#[error("{name} failed: {reason}")]
pub struct S6Error {
    pub name: String,
    pub reason: String,
    #[source]
    pub cause: Box<dyn std::error::Error + Send + Sync>,
}
)rs",
    R"rs(
#[error("no entry {key:?} in {table}")]
pub struct S7Error {
    pub key: String,
    pub table: String,
    #[source]
    pub source: Option<io::Error>,
}
)rs",
    R"rs(
#[error(transparent)]
pub struct W8Error(#[from] E0Error);
)rs",
    R"rs(
#[error("{context}")]
pub struct G9Error<E> {
    pub context: String,
    #[source]
    pub source: E,
}
)rs",
};

// One iteration expands all ten inputs, so the reported time is for the whole block and per_derive
// gives the share of one. The inputs are encoded and checked before the timed loop.
void BM_CrateMix(benchmark::State& state) {
  std::vector<std::string> inputs;
  for (const char* source : CRATE_MIX) {
    inputs.push_back(wire_of(source));
    if (reports_error(inputs.back())) die("unexpected compile error from", source);
  }
  for (auto _ : state) {
    for (const std::string& input : inputs) expand_once(input);
  }
  // The counter is multiplied by the iterations, divided by the time and then inverted, which
  // leaves seconds per derive: an iteration of 50 microseconds over 10 inputs reports 5
  // microseconds.
  state.counters["per_derive"] = benchmark::Counter(
      static_cast<double>(inputs.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SmallStruct(benchmark::State& state) { run(state, SMALL_STRUCT); }
void BM_Enum10Variants(benchmark::State& state) { run(state, TEN_VARIANTS); }
void BM_Generic(benchmark::State& state) { run(state, GENERIC); }
// The final argument says that a compile error is the expected outcome; without it, run would stop
// the program.
void BM_FailingDerive(benchmark::State& state) { run(state, FAILING, true); }

BENCHMARK(BM_SmallStruct);
BENCHMARK(BM_Enum10Variants);
BENCHMARK(BM_Generic);
BENCHMARK(BM_FailingDerive);
BENCHMARK(BM_CrateMix);

// ---- scaling series ---------------------------------------------------------

std::string fields_source(int64_t n) {
  // The message names only f0, so it stays constant while the field count grows. It also means n
  // must be at least 1, or the placeholder would name a field that does not exist.
  std::string s = "#[error(\"first field {f0}\")]\npub struct Wide {\n";
  for (int64_t i = 0; i < n; ++i) s += "    pub f" + std::to_string(i) + ": u32,\n";
  return s + "}\n";
}

std::string variants_source(int64_t n) {
  std::string s = "pub enum Many {\n";
  for (int64_t i = 0; i < n; ++i) {
    std::string k = std::to_string(i);
    // For i = 3 this adds the message "variant 3 got {0}" above V3(u32), so each variant differs
    // in name and text but has the same shape.
    s += "    #[error(\"variant " + k + " got {0}\")]\n    V" + k + "(u32),\n";
  }
  return s + "}\n";
}

// One field named by n placeholders, every other one with a format spec.
std::string placeholders_source(int64_t n) {
  std::string fmt;
  // n = 3 gives "{f0} {f0:?} {f0} ", with a trailing space that stays in the message. The struct
  // keeps its single field throughout, so only the format string grows.
  for (int64_t i = 0; i < n; ++i) fmt += i % 2 == 0 ? "{f0} " : "{f0:?} ";
  return "#[error(\"" + fmt + "\")]\npub struct Message {\n    pub f0: u32,\n}\n";
}

// Variants each converting from their own error type: display arms, source
// arms, From impls and the check that no two share a source type.
std::string from_variants_source(int64_t n) {
  std::string s = "pub enum Conversions {\n";
  for (int64_t i = 0; i < n; ++i) {
    std::string k = std::to_string(i);
    // Each variant names its own type, Error0, Error1 and so on, because a repeated type would
    // fail the duplicate source check and stop the run. The types need no definition: the engine
    // receives tokens, and the generated code is not compiled here.
    s += "    #[error(\"variant " + k + ": {0}\")]\n    V" + k + "(#[from] Error" + k + "),\n";
  }
  return s + "}\n";
}

// One type parameter per variant, displayed and returned as the source: two
// inferred bounds for each.
std::string bounds_source(int64_t n) {
  std::string params, variants;
  for (int64_t i = 0; i < n; ++i) {
    std::string k = std::to_string(i);
    // The comma goes before every parameter but the first, so n = 2 gives "T0, T1" and the header
    // `pub enum Bounded<T0, T1>`.
    params += (i ? ", T" : "T") + k;
    variants += "    #[error(\"{0}\")]\n    V" + k + "(#[source] T" + k + "),\n";
  }
  return "pub enum Bounded<" + params + "> {\n" + variants + "}\n";
}

// Builds the source once for the size of this run and hands it to run, which does the timing. The
// generator must return a source that expands without a compile error, since the failing flag
// keeps its default.
void scaling(benchmark::State& state, std::string (*make)(int64_t)) {
  int64_t n = state.range(0);
  run(state, make(n));
  // Records n as the x value of this run; the Complexity call at registration fits the times of
  // the series against it.
  state.SetComplexityN(n);
  // Seconds per element (shown as time per element).
  state.counters["per_element"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}

// These wrappers exist because the registration macro takes a function of the state alone; each
// one fixes the generator of its series.
void BM_Fields(benchmark::State& state) { scaling(state, fields_source); }
void BM_Variants(benchmark::State& state) { scaling(state, variants_source); }
void BM_Placeholders(benchmark::State& state) { scaling(state, placeholders_source); }
void BM_FromVariants(benchmark::State& state) { scaling(state, from_variants_source); }
void BM_Bounds(benchmark::State& state) { scaling(state, bounds_source); }

// Each series runs at n = 1, 10, 100, 1000 and 10000 and is fitted to a linear cost, so growth
// faster than linear shows as a poor fit and a rising per_element. The macro leaves out the final
// semicolon, which each use supplies.
#define MARROW_SCALING(fn)        \
  BENCHMARK(fn)                   \
      ->RangeMultiplier(10)       \
      ->Range(1, 10000)           \
      ->Complexity(benchmark::oN) \
      ->Unit(benchmark::kMicrosecond)
MARROW_SCALING(BM_Fields);
MARROW_SCALING(BM_Variants);
MARROW_SCALING(BM_Placeholders);
MARROW_SCALING(BM_FromVariants);
MARROW_SCALING(BM_Bounds);
#undef MARROW_SCALING

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace. The benchmarks above register
// themselves during static initialization, before main runs them.
BENCHMARK_MAIN();
