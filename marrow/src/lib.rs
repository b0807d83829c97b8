//! Derive [`std::error::Error`], [`Display`](core::fmt::Display) and [`From`] for your own
//! error types.
//!
//! ```
//! use std::path::PathBuf;
//!
//! use marrow::Error;
//!
//! #[derive(Debug, Error)]
//! pub enum ConfigError {
//!     #[error("cannot read {path}")]
//!     Read { path: PathBuf, #[source] source: std::io::Error },
//!     #[error("line {line}: unknown key {key:?}")]
//!     UnknownKey { line: usize, key: String },
//!     #[error(transparent)]
//!     Format(#[from] std::fmt::Error),
//! }
//!
//! let e = ConfigError::UnknownKey { line: 3, key: "colour".into() };
//! assert_eq!(e.to_string(), r#"line 3: unknown key "colour""#);
//! ```
//!
//! `#[derive(Error)]` writes the implementations you would otherwise write by hand:
//!
//! - [`std::error::Error`], with a [`source`](std::error::Error::source) method when the type
//!   wraps another error (and, on nightly, a `provide` method that offers its backtrace);
//! - [`Display`](core::fmt::Display), from the format string in `#[error("...")]`;
//! - [`From`] conversions for fields marked `#[from]`, so that `?` converts for you.
//!
//! The generated code is plain Rust that depends on nothing but `std` (or only `core`, in a
//! [`#![no_std]` crate](#no_std-crates)) and three small helper traits of this crate; nothing of
//! it shows in your public API, and switching an error type to or from hand-written
//! implementations is not a breaking change. The derive itself runs as a
//! native engine compiled once per build (see [Build requirements](#build-requirements)), and
//! pulls no parser crates into your dependency graph.
//!
//! `marrow::Error` is only the derive. It lives in the macro namespace, so it imports next to
//! the standard trait without a clash:
//!
//! ```
//! use std::error::Error;   // the trait
//! use marrow::Error;       // the derive
//!
//! #[derive(Debug, Error)]
//! #[error("timed out")]
//! pub struct Timeout;
//!
//! fn cause(e: &dyn Error) -> Option<&(dyn Error + 'static)> {
//!     e.source()
//! }
//! assert!(cause(&Timeout).is_none());
//! ```
//!
//! It can also be imported under another name (`use marrow::Error as DeriveError;`) or named in
//! full (`#[derive(marrow::Error)]`).
//!
//! # Contents
//!
//! - [Messages: `#[error("...")]`](#messages-error)
//! - [Sources: `#[source]` and fields named `source`](#sources-source-and-fields-named-source)
//! - [Conversions: `#[from]`](#conversions-from)
//! - [Wrappers: `#[error(transparent)]`](#wrappers-errortransparent)
//! - [Backtraces: `#[backtrace]` (nightly)](#backtraces-backtrace-nightly)
//! - [Generic types](#generic-types)
//! - [`#![no_std]` crates](#no_std-crates)
//! - [Macros: `macro_rules!`](#macros-macro_rules)
//! - [Compile errors](#compile-errors)
//! - [Build requirements](#build-requirements)
//! - [Limits](#limits)
//!
//! # Messages: `#[error("...")]`
//!
//! The attribute holds a format string as in [`format!`](std::format!), written on a struct or
//! on each variant of an enum. Fields are named directly inside the braces: `{name}` for a named
//! field, `{0}` for a positional one.
//!
//! ```
//! # use marrow::Error;
//! #[derive(Debug, Error)]
//! #[error("user {name} is not allowed to {action}")]
//! pub struct Denied {
//!     name: String,
//!     action: &'static str,
//! }
//!
//! #[derive(Debug, Error)]
//! #[error("status {0}: {1}")]
//! pub struct Status(u16, String);
//!
//! let e = Denied { name: "ana".into(), action: "delete" };
//! assert_eq!(e.to_string(), "user ana is not allowed to delete");
//! assert_eq!(Status(404, "not found".into()).to_string(), "status 404: not found");
//! ```
//!
//! A string without placeholders is written as it is. `{{` and `}}` stand for literal braces.
//!
//! ## Format specifications and traits
//!
//! Anything the formatting macros accept after the field name works: a format trait (`?`, `x`,
//! `X`, `o`, `b`, `e`, `E`, `p`), alternate forms, width, fill, alignment and precision. The
//! same field can appear several times with different specifications.
//!
//! ```
//! # use marrow::Error;
//! #[derive(Debug, Error)]
//! #[error("register {reg:?} = {value:#06x} ({value}), ratio {ratio:.2}, [{label:>6}]")]
//! pub struct BadRegister {
//!     reg: &'static str,
//!     value: u32,
//!     ratio: f64,
//!     label: char,
//! }
//!
//! let e = BadRegister { reg: "r4", value: 255, ratio: 0.125, label: 'z' };
//! assert_eq!(e.to_string(), r#"register "r4" = 0x00ff (255), ratio 0.12, [     z]"#);
//! ```
//!
//! Paths have no `Display` of their own: a [`Path`](std::path::Path) or
//! [`PathBuf`](std::path::PathBuf) field named by a plain `{path}` prints as
//! [`Path::display`](std::path::Path::display) does (`{path:?}` prints its `Debug` form).
//!
//! ```
//! # use marrow::Error;
//! # use std::path::PathBuf;
//! #[derive(Debug, Error)]
//! #[error("cannot open {path}")]
//! pub struct Open {
//!     path: PathBuf,
//! }
//!
//! let e = Open { path: PathBuf::from("/etc/app.toml") };
//! assert_eq!(e.to_string(), "cannot open /etc/app.toml");
//! ```
//!
//! Raw identifiers are named as they are written: `{r#type}` for a field `r#type`.
//!
//! ## Extra format arguments
//!
//! After the format string come extra arguments, as in [`format!`](std::format!): positional
//! ones for `{}`, and named ones (`name = expression`). Inside them, `.field` and `.0` stand for
//! the fields of the error, so any expression over the fields can be shown: method calls,
//! closures, blocks. A named argument wins over a field of the same name.
//!
//! ```
//! # use marrow::Error;
//! #[derive(Debug, Error)]
//! #[error(
//!     "{} of {total} jobs failed ({percent}%), first: {}",
//!     .failed.len(),
//!     .failed.first().map_or("none", |job| job.as_str()),
//!     percent = .failed.len() * 100 / .total,
//! )]
//! pub struct Batch {
//!     failed: Vec<String>,
//!     total: usize,
//! }
//!
//! let e = Batch { failed: vec!["build".into()], total: 4 };
//! assert_eq!(e.to_string(), "1 of 4 jobs failed (25%), first: build");
//! ```
//!
//! ## Enums
//!
//! Each variant carries its own `#[error("...")]`. An `#[error("...")]` on the enum itself is
//! the message of every variant that has none of its own; it is read against each variant's
//! own fields.
//!
//! ```
//! # use marrow::Error;
//! #[derive(Debug, Error)]
//! #[error("request failed with status {0}")]
//! pub enum HttpError {
//!     Client(u16),
//!     Server(u16),
//!     #[error("request timed out after {seconds} s")]
//!     Timeout { seconds: u64 },
//! }
//!
//! assert_eq!(HttpError::Server(503).to_string(), "request failed with status 503");
//! assert_eq!(HttpError::Timeout { seconds: 30 }.to_string(), "request timed out after 30 s");
//! ```
//!
//! Either every variant has a message (its own, the enum's, or `#[error(transparent)]`), or
//! none has: then no `Display` is generated and you write it yourself. The same holds for a
//! struct without `#[error(...)]`.
//!
//! ```
//! # use marrow::Error;
//! use std::fmt;
//!
//! #[derive(Debug, Error)]
//! pub enum Exit {
//!     Code(i32),
//!     Signal(i32),
//! }
//!
//! impl fmt::Display for Exit {
//!     fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
//!         match self {
//!             Exit::Code(code) => write!(f, "exited with {code}"),
//!             Exit::Signal(signal) => write!(f, "killed by signal {signal}"),
//!         }
//!     }
//! }
//!
//! assert_eq!(Exit::Signal(9).to_string(), "killed by signal 9");
//! ```
//!
//! # Sources: `#[source]` and fields named `source`
//!
//! The field marked `#[source]` is what [`Error::source`](std::error::Error::source) returns.
//! A named field called `source` is the source without the attribute. Any other field can be
//! formatted in the message as usual, the source included.
//!
//! ```
//! use std::error::Error as _;
//! # use marrow::Error;
//!
//! #[derive(Debug, Error)]
//! #[error("cannot load plugin {name}")]
//! pub struct PluginError {
//!     name: String,
//!     #[source]
//!     cause: std::io::Error,
//! }
//!
//! #[derive(Debug, Error)]
//! #[error("request {id} failed: {source}")]
//! pub struct RequestError {
//!     id: u64,
//!     source: std::io::Error, // the source, by its name
//! }
//!
//! let e = PluginError { name: "ssh".into(), cause: std::io::Error::other("denied") };
//! assert_eq!(e.source().unwrap().to_string(), "denied");
//!
//! let e = RequestError { id: 7, source: std::io::Error::other("reset") };
//! assert_eq!(e.to_string(), "request 7 failed: reset");
//! assert!(e.source().is_some());
//! ```
//!
//! A source can be any error type, a `Box<dyn Error + Send + Sync + 'static>` (or a
//! `Box<dyn Error>`), an `Arc<E>`, a `&'static E`, or a type that dereferences to
//! `dyn Error + Send + Sync + 'static`. In an `Option`, `source()` returns `None` when it
//! holds none. The source must not borrow: `std::error::Error` wants it `'static`.
//!
//! ```
//! use std::error::Error as _;
//! # use marrow::Error;
//!
//! #[derive(Debug, Error)]
//! pub enum TaskError {
//!     #[error("task panicked")]
//!     Panicked(#[source] Box<dyn std::error::Error + Send + Sync + 'static>),
//!     #[error("task was cancelled")]
//!     Cancelled {
//!         #[source]
//!         reason: Option<std::io::Error>,
//!     },
//! }
//!
//! assert!(TaskError::Cancelled { reason: None }.source().is_none());
//! let e = TaskError::Panicked("worker crashed".into());
//! assert_eq!(e.source().unwrap().to_string(), "worker crashed");
//! ```
//!
//! # Conversions: `#[from]`
//!
//! `#[from]` on a field generates `From<FieldType>` for the error, and makes the field the
//! source. The struct or variant may hold nothing but that field (and a backtrace, see below),
//! and two variants of one enum cannot convert from the same type.
//!
//! ```
//! # use marrow::Error;
//! #[derive(Debug, Error)]
//! pub enum AppError {
//!     #[error("I/O error")]
//!     Io(#[from] std::io::Error),
//!     #[error("bad number")]
//!     Parse {
//!         #[from]
//!         source: std::num::ParseIntError,
//!     },
//! }
//!
//! fn parse_port(text: &str) -> Result<u16, AppError> {
//!     Ok(text.trim().parse()?)
//! }
//!
//! assert!(matches!(parse_port("80x"), Err(AppError::Parse { .. })));
//! ```
//!
//! A `#[from]` field of type `Option<E>` converts from `E`, storing `Some`:
//!
//! ```
//! # use marrow::Error;
//! # use std::error::Error as _;
//! #[derive(Debug, Error)]
//! #[error("shutdown")]
//! pub struct Shutdown {
//!     #[from]
//!     source: Option<std::io::Error>,
//! }
//!
//! let e = Shutdown::from(std::io::Error::other("broken pipe"));
//! assert_eq!(e.source().unwrap().to_string(), "broken pipe");
//! ```
//!
//! Beside the `#[from]` field the struct or variant may hold a backtrace, which the
//! conversion captures with [`Backtrace::capture`](std::backtrace::Backtrace::capture). Since a
//! backtrace field makes the derive write a `provide` method, this needs nightly (see the next
//! sections for the attribute and the feature):
//!
//! ```
//! # #![cfg_attr(marrow_provide, feature(error_generic_member_access))]
//! # #[cfg(marrow_provide)]
//! # mod nightly {
//! # use marrow::Error;
//! use std::backtrace::Backtrace;
//!
//! #[derive(Debug, Error)]
//! #[error("database error")]
//! pub struct DbError {
//!     #[from]
//!     source: std::io::Error,
//!     backtrace: Backtrace,
//! }
//!
//! fn connect() -> Result<(), DbError> {
//!     Err(std::io::Error::other("refused"))?
//! }
//! # pub fn run() {
//! let e = connect().unwrap_err();
//! assert_eq!(e.to_string(), "database error");
//! assert!(std::error::request_ref::<Backtrace>(&e).is_some());
//! # }
//! # }
//! # fn main() {
//! #     #[cfg(marrow_provide)]
//! #     nightly::run();
//! # }
//! ```
//!
//! # Wrappers: `#[error(transparent)]`
//!
//! `#[error(transparent)]` forwards both `Display` and `source()` to the one field, so the
//! wrapper adds no line of its own to an error report. On a struct it makes an opaque error
//! type whose insides can change without breaking users; on a variant it passes another error
//! through unchanged, typically as a catch-all.
//!
//! ```
//! use std::error::Error as _;
//! # use marrow::Error;
//!
//! #[derive(Debug, Error)]
//! pub enum Inner {
//!     #[error("connection lost")]
//!     Lost(#[source] std::io::Error),
//! }
//!
//! /// The public error: what it holds is private.
//! #[derive(Debug, Error)]
//! #[error(transparent)]
//! pub struct PublicError(#[from] Inner);
//!
//! #[derive(Debug, Error)]
//! pub enum CliError {
//!     #[error("invalid arguments")]
//!     Usage,
//!     #[error(transparent)]
//!     Other(#[from] PublicError),
//! }
//!
//! let inner = Inner::Lost(std::io::Error::other("reset by peer"));
//! let e = CliError::from(PublicError::from(inner));
//! assert_eq!(e.to_string(), "connection lost");
//! assert_eq!(e.source().unwrap().to_string(), "reset by peer");
//! ```
//!
//! A transparent struct or variant has exactly one field; it may be `#[from]`, and needs no
//! `#[source]`. `#[error(transparent)]` on an enum makes every variant without a message of its
//! own transparent.
//!
//! # Backtraces: `#[backtrace]` (nightly)
//!
//! Offering a backtrace goes through `Error::provide` and `std::error::Request`, which are
//! unstable: a backtrace field needs a nightly compiler and
//! `#![feature(error_generic_member_access)]` in your crate. On stable the derive answers a
//! backtrace field with one error, at the field's `#[backtrace]` or else at its type: "backtrace
//! fields need a nightly toolchain with `#![feature(error_generic_member_access)]`".
//!
//! To keep a backtrace in an error on stable, hold it in a field that the derive does not take
//! for a backtrace field: one without `#[backtrace]` whose type is not named `Backtrace`, such
//! as an alias. Nothing is provided then; a method of your own hands the backtrace out:
//!
//! ```
//! use marrow::Error;
//! use std::backtrace::Backtrace;
//!
//! /// Named otherwise, so the derive leaves the field alone.
//! pub type Trace = Backtrace;
//!
//! #[derive(Debug, Error)]
//! #[error("cannot parse the port")]
//! pub struct PortError {
//!     source: std::num::ParseIntError,
//!     trace: Trace,
//! }
//!
//! impl PortError {
//!     pub fn new(source: std::num::ParseIntError) -> Self {
//!         PortError { source, trace: Backtrace::capture() }
//!     }
//!
//!     pub fn backtrace(&self) -> &Backtrace {
//!         &self.trace
//!     }
//! }
//!
//! let e = PortError::new("x".parse::<u16>().unwrap_err());
//! assert_eq!(e.to_string(), "cannot parse the port");
//! assert!(std::error::Error::source(&e).is_some());
//! let _status = e.backtrace().status();
//! ```
//!
//! A field of type [`Backtrace`](std::backtrace::Backtrace) is found by its type;
//! `#[backtrace]` marks one of another type, such as `Option<Backtrace>`. `#[backtrace]` on the
//! source field forwards the request to the source, so the backtrace captured deepest down is
//! the one a report shows.
//!
//! ```
//! # #![cfg_attr(marrow_provide, feature(error_generic_member_access))]
//! # #[cfg(marrow_provide)]
//! # mod nightly {
//! # use marrow::Error;
//! use std::backtrace::Backtrace;
//! use std::error::request_ref;
//!
//! #[derive(Debug, Error)]
//! #[error("disk full")]
//! pub struct DiskFull {
//!     backtrace: Backtrace,
//! }
//!
//! #[derive(Debug, Error)]
//! pub enum SaveError {
//!     #[error("save failed")]
//!     Disk(#[from] #[backtrace] DiskFull),
//!     #[error("no permission")]
//!     Denied {
//!         #[backtrace]
//!         trace: Option<Backtrace>,
//!     },
//! }
//! # pub fn run() {
//! let e = SaveError::from(DiskFull { backtrace: Backtrace::force_capture() });
//! let SaveError::Disk(full) = &e else { unreachable!() };
//! // The request reaches the backtrace inside the source.
//! assert!(std::ptr::eq(request_ref::<Backtrace>(&e).unwrap(), &full.backtrace));
//! assert!(request_ref::<Backtrace>(&SaveError::Denied { trace: None }).is_none());
//! # }
//! # }
//! # fn main() {
//! #     #[cfg(marrow_provide)]
//! #     nightly::run();
//! # }
//! ```
//!
//! (This example and the one of `#[from]` with a backtrace run as tests only when the
//! documentation is tested with a nightly compiler; on stable they are compiled out.)
//!
//! # Generic types
//!
//! Generic error types work, and the derive adds the `where` bounds that its implementations
//! need, from how each type parameter is used:
//!
//! | a field whose type uses a type parameter is | bound added, on the field's type `F` |
//! |---|---|
//! | the source (`#[source]`, `#[from]`, named `source`) | `F: std::error::Error + 'static` on the `Error` impl (for `Option<F>`, on `F`) |
//! | the field of a transparent struct or variant | `F: std::error::Error` on the `Error` impl, `F: Display` on the `Display` impl |
//! | named in the message as `{field}`, `{field:?}`, `{field:x}`, ... | `F: Display`, `F: Debug`, `F: LowerHex`, ... on the `Display` impl |
//!
//! The `Error` impl of a type with type parameters also asks for `Self: Debug + Display`, and
//! your own `where` clause is kept everywhere.
//!
//! ```
//! use std::error::Error as _;
//! # use marrow::Error;
//!
//! #[derive(Debug, Error)]
//! #[error("{operation} failed on {key:?}")]
//! pub struct StoreError<K, E> {
//!     operation: &'static str,
//!     key: K,
//!     #[source]
//!     source: E,
//! }
//!
//! let e = StoreError { operation: "get", key: 42u32, source: std::fmt::Error };
//! assert_eq!(e.to_string(), "get failed on 42");
//! assert!(e.source().unwrap().is::<std::fmt::Error>());
//! ```
//!
//! The inference looks at the field types as written: `T`, `Vec<T>`, `Option<T>` and
//! `Box<T>` use `T`; `&T`, `[T; N]`, `(T, U)` and `T::Item` do not, and get no bound. When a
//! bound is missing, write it yourself:
//!
//! ```
//! # use marrow::Error;
//! #[derive(Debug, Error)]
//! #[error("no entry for {key}")]
//! pub struct Missing<'a, K: std::fmt::Display> {
//!     key: &'a K, // `&'a K` is not a use of `K`: the bound is written above
//! }
//!
//! assert_eq!(Missing { key: &"port" }.to_string(), "no entry for port");
//! ```
//!
//! Lifetimes and const parameters need nothing.
//!
//! # `#![no_std]` crates
//!
//! A `#![no_std]` crate depends on marrow without its default `std` feature and with
//! `core-error`:
//!
//! ```toml
//! [dependencies]
//! marrow = { version = "0.1", default-features = false, features = ["core-error"] }
//! ```
//!
//! The derive then implements [`core::error::Error`], the trait that `std::error::Error`
//! re-exports, so the crate needs neither std nor `extern crate std`. Everything works as in a
//! std crate (messages with fields and extra arguments, sources, `#[from]`, transparent
//! wrappers, generic types), except what needs std:
//!
//! - a [`Path`](std::path::Path) or [`PathBuf`](std::path::PathBuf) field named in a message
//!   (the types are std's; other fields are formatted as usual);
//! - backtrace fields: the derive reports one field with "backtrace fields need std, and marrow
//!   is built without its `std` feature".
//!
//! ```
//! // In a crate that begins with `#![no_std]`: nothing here needs std.
//! use core::num::ParseIntError;
//! use marrow::Error;
//!
//! #[derive(Debug, Error)]
//! pub enum RegisterError {
//!     #[error("register {0:#04x} is read-only")]
//!     ReadOnly(u8),
//!     #[error("bad value for register {register}")]
//!     Value { register: u8, source: ParseIntError },
//!     #[error(transparent)]
//!     Format(#[from] core::fmt::Error),
//! }
//! # let e = RegisterError::Value { register: 3, source: "x".parse::<u8>().unwrap_err() };
//! # assert_eq!(e.to_string(), "bad value for register 3");
//! # assert!(core::error::Error::source(&e).is_some());
//! ```
//!
//! Both settings are needed. `default-features = false` leaves out the std parts of marrow
//! itself, for targets without std; `core-error` is what changes the generated code. Cargo
//! builds one marrow for a whole build and turns on every feature that any crate in it asks
//! for: in a workspace (or a dependency graph) where a std crate uses marrow with its defaults
//! beside your `#![no_std]` crate, `std` is on for both, and only `core-error`, which the
//! no_std crate turned on, tells the derive to name the trait through `core`. So:
//!
//! - in such a build, the derive implements `core::error::Error` for the errors of every
//!   crate, std ones included. That is the same trait under its other name: nothing changes for
//!   them, and `Path` fields and backtraces keep working in the std crates;
//! - a build in which no crate asks for `core-error` generates exactly what it always has;
//! - marrow without `std` and without `core-error` does not build, and says to add `core-error`.
//!
//! A backtrace field in a `#![no_std]` crate is an error in every build, but when another crate
//! has turned `std` on, the error is the compiler's (`std` cannot be found, or the nightly
//! toolchain message on stable) rather than the one above.
//! # Macros: `macro_rules!`
//!
//! Error types can be declared by a `macro_rules!` macro. rustc hands each fragment of the
//! macro (`$lt:lifetime`, `$p:path`, `$t:ty`, `$i:ident`, `$l:literal`, `$v:vis`, `$tt:tt`) to
//! the derive wrapped in an invisible group, and the derive takes such a group wherever the
//! grammar allows the token it holds: a name, a visibility, generic parameters and their
//! bounds, field types, a message, the arguments of a message.
//!
//! ```
//! # use marrow::Error;
//! macro_rules! not_found {
//!     ($vis:vis $name:ident<$lt:lifetime>, $what:ty, $msg:literal) => {
//!         #[derive(Debug, Error)]
//!         #[error($msg, .key.len())]
//!         $vis struct $name<$lt> {
//!             key: &$lt $what,
//!         }
//!     };
//! }
//!
//! not_found!(pub MissingKey<'a>, str, "key of {} bytes not found");
//!
//! assert_eq!(MissingKey { key: "port" }.to_string(), "key of 4 bytes not found");
//! ```
//!
//! The message can come from the macro's caller while the fields are written in the macro's
//! body (or the other way round): a `{field}` in the caller's message names the field of the
//! body, and the generated code refers to each field where its binding was made.
//!
//! ```
//! # use marrow::Error;
//! macro_rules! bad_value {
//!     ($msg:literal) => {
//!         #[derive(Debug, Error)]
//!         #[error($msg)]
//!         pub struct BadValue {
//!             value: i32,
//!         }
//!     };
//! }
//!
//! bad_value!("bad value {value}");
//!
//! assert_eq!(BadValue { value: 7 }.to_string(), "bad value 7");
//! ```
//!
//! What does not work:
//!
//! - A field type passed as `$t:ty` stays one opaque type inside its invisible group: the derive
//!   cannot see that it is an `Option` (an optional source) or a backtrace. With
//!   `$t = Option<std::io::Error>`, a `#[source] source: $t` is taken as a source of type
//!   `Option<std::io::Error>`, which is no error type, and fails with E0599 (`as_dyn_error`
//!   exists for `Option<std::io::Error>`, but its trait bounds were not satisfied):
//!
//!   ```compile_fail,E0599
//!   # use marrow::Error;
//!   macro_rules! wrapper {
//!       ($t:ty) => {
//!           #[derive(Debug, Error)]
//!           #[error("wrapped")]
//!           pub struct Wrapped {
//!               #[source]
//!               source: $t,
//!           }
//!       };
//!   }
//!
//!   wrapper!(Option<std::io::Error>);
//!   ```
//!
//!   Write the `Option` in the macro and pass the error type alone:
//!
//!   ```
//!   # use marrow::Error;
//!   # use std::error::Error as _;
//!   macro_rules! wrapper {
//!       ($t:ty) => {
//!           #[derive(Debug, Error)]
//!           #[error("wrapped")]
//!           pub struct Wrapped {
//!               #[source]
//!               source: Option<$t>,
//!           }
//!       };
//!   }
//!
//!   wrapper!(std::io::Error);
//!
//!   assert!(Wrapped { source: None }.source().is_none());
//!   ```
//!
//! - Very deep nesting is refused with `nesting too deep`, before rustc would run out of
//!   stack: a field type 512 levels deep (`Box<Box<...>>`, arrays, references) and a message
//!   argument inside more than 256 nested parentheses, brackets or braces. Such input rarely
//!   comes from a person; it can come from a recursive macro.
//! - The generated code binds names of its own: `__formatter` in `Display::fmt`, and each field
//!   (`_0`, `_1`, ... for a tuple field) in a pattern such as `let Self { source, .. } = self;`.
//!   An item of the same name in scope takes the place of such a binding: with a lowercase
//!   `const source` beside the type, the field `source` is matched against that constant
//!   (E0308, `source` is interpreted as a constant, not a new binding). Name constants in
//!   upper case, as is usual, or move them out of the type's module.
//!
//!   ```compile_fail,E0308
//!   # use marrow::Error;
//!   #[allow(non_upper_case_globals)]
//!   const source: i32 = 0;
//!
//!   #[derive(Debug, Error)]
//!   #[error("failed")]
//!   pub struct Failed {
//!       source: std::io::Error,
//!   }
//!   ```
//!
//! # Compile errors
//!
//! The derive checks how its attributes are used and reports a misuse at the tokens that cause
//! it; the rest of your code keeps compiling against the type. Each example below fails to
//! compile with the message shown in its comment.
//!
//! Misplaced attributes:
//!
//! ```compile_fail
//! # use marrow::Error;
//! #[derive(Debug, Error)]
//! #[error("parse error")]
//! #[source] // error: not expected here; the #[source] attribute belongs on a specific field
//! pub struct ParseError {
//!     cause: std::num::ParseIntError,
//! }
//! ```
//!
//! ```compile_fail
//! # use marrow::Error;
//! #[derive(Debug, Error)]
//! pub struct Message {
//!     #[error("{0}")] // error: not expected here; the #[error(...)] attribute belongs on top
//!     text: String,   //        of a struct or an enum variant
//! }
//! ```
//!
//! Attributes given twice, or malformed:
//!
//! ```compile_fail
//! # use marrow::Error;
//! #[derive(Debug, Error)]
//! #[error("first")]
//! #[error("second")] // error: only one #[error(...)] attribute is allowed
//! pub struct Twice;
//! ```
//!
//! ```compile_fail
//! # use marrow::Error;
//! #[derive(Debug, Error)]
//! #[error(message)] // error: expected string literal or `transparent`
//! pub struct Bare;
//! ```
//!
//! ```compile_fail
//! # use marrow::Error;
//! #[derive(Debug, Error)]
//! #[error("two sources")]
//! pub struct TwoSources {
//!     #[source]
//!     a: std::io::Error,
//!     #[source] // error: duplicate #[source] attribute
//!     b: std::fmt::Error,
//! }
//! ```
//!
//! Conversions with more in them than a source and a backtrace:
//!
//! ```compile_fail
//! # use marrow::Error;
//! #[derive(Debug, Error)]
//! #[error("cannot read {path}")]
//! pub struct ReadError {
//!     path: String,
//!     #[from] // error: deriving From requires no fields other than source and backtrace
//!     source: std::io::Error,
//! }
//! ```
//!
//! ```compile_fail
//! # use marrow::Error;
//! #[derive(Debug, Error)]
//! pub enum E {
//!     #[error("read")]
//!     Read(#[from] std::io::Error),
//!     #[error("write")]
//!     Write(#[from] std::io::Error), // error: cannot derive From because another variant
//! }                                  //        has the same source type
//! ```
//!
//! ```compile_fail
//! # use marrow::Error;
//! #[derive(Debug, Error)]
//! #[error("context")]
//! pub struct WithContext {
//!     #[source]
//!     cause: std::io::Error,
//!     #[from] // error: #[from] is only supported on the source field, not any other field
//!     context: std::fmt::Error,
//! }
//! ```
//!
//! Transparent wrappers that are not one field:
//!
//! ```compile_fail
//! # use marrow::Error;
//! #[derive(Debug, Error)]
//! #[error(transparent)] // error: #[error(transparent)] requires exactly one field
//! pub struct Pair(std::io::Error, std::fmt::Error);
//! ```
//!
//! ```compile_fail
//! # use marrow::Error;
//! #[derive(Debug, Error)]
//! #[error(transparent)]
//! pub struct Wrapper(#[source] std::io::Error); // error: transparent error struct can't
//!                                               //        contain #[source]
//! ```
//!
//! Enums with some messages missing:
//!
//! ```compile_fail
//! # use marrow::Error;
//! #[derive(Debug, Error)]
//! pub enum Partial {
//!     #[error("first")]
//!     First,
//!     Second, // error: missing #[error("...")] display attribute
//! }
//! ```
//!
//! Borrowed sources:
//!
//! ```compile_fail
//! # use marrow::Error;
//! #[derive(Debug, Error)]
//! #[error("lookup failed")]
//! pub struct Lookup<'a> {
//!     #[source] // error: non-static lifetimes are not allowed in the source of an error,
//!     cause: std::borrow::Cow<'a, str>, // because std::error::Error requires the source
//! }                                     // is dyn Error + 'static
//! ```
//!
//! Unions:
//!
//! ```compile_fail
//! # use marrow::Error;
//! #[derive(Error)] // error: union as errors are not supported
//! pub union Bits {
//!     int: u32,
//!     float: f32,
//! }
//! ```
//!
//! Mistakes inside the format string itself (an unknown `{name}` that is no field, a bad
//! format specification) are reported by the standard formatting machinery, pointing at the
//! string.
//!
//! # Build requirements
//!
//! The derive's engine is written in C++ and compiled by the build script of `marrow-derive`,
//! once per cold build:
//!
//! - a C++17 compiler: the one named by `HOST_CXX` or `CXX` (a program and optional arguments,
//!   as in `CXX="ccache g++"`), else the first of `clang++`, `c++`, `g++` on `PATH` that
//!   compiles the engine; `CXXFLAGS` is passed on, and `AR` names the archiver;
//! - Rust 1.95 or newer; backtrace fields need nightly (see above) and std.
//!
//! # Limits
//!
//! - The generated code names this crate as `marrow`: depend on it under that name, and do not
//!   define an item named `marrow` or `std` where the derive is used. Under a renamed
//!   dependency (`errors = { package = "marrow", ... }` in `Cargo.toml`) every derive fails:
//!
//!   ```text
//!   error[E0433]: cannot find module or crate `marrow` in this scope
//!    --> src/lib.rs:3:17
//!     |
//!   3 | #[derive(Debug, Error)]
//!     |                 ^^^^^ use of unresolved module or unlinked crate `marrow`
//!   ```
//!
//!   followed by an E0599 (no method named `as_display`) for each field a message names. If
//!   the other name must stay, give the crate its own name back at the root of yours with
//!   `extern crate errors as marrow;`.
//! - Derives inside macros have the limits given in [Macros](#macros-macro_rules).
//! - `#[derive(Error)]` works on structs and enums, not on unions.

#![doc(test(attr(deny(warnings), allow(dead_code))))]
#![cfg_attr(marrow_provide, feature(error_generic_member_access))]
#![no_std]

#[cfg(feature = "std")]
extern crate std;

// `std` is turned off for no_std crates, and their derives compile only with
// `core-error`: say so here rather than at each derive.
#[cfg(not(any(feature = "std", feature = "core-error")))]
compile_error!(
    "marrow without its `std` feature needs its `core-error` feature: \
     `marrow = { version = \"...\", default-features = false, features = [\"core-error\"] }`"
);

mod as_display;
mod as_dyn_error;
#[cfg(marrow_provide)]
mod provide;

/// Derives `std::error::Error`, `Display` and `From` for a struct or an enum.
///
/// Helper attributes, described with examples in the [crate documentation](crate):
///
/// | attribute | on | means |
/// |---|---|---|
/// | `#[error("format", args...)]` | struct, enum, variant | the `Display` message; `{field}` and `{0}` name fields, `.field` reaches them in `args` |
/// | `#[error(transparent)]` | struct, enum, variant with one field | forward `Display` and `source()` to that field |
/// | `#[source]` | field | the error's `source()`; a field named `source` is one without the attribute |
/// | `#[from]` | field | generate `From<FieldType>`; the field is the source |
/// | `#[backtrace]` | field | offer this field's backtrace through `provide` (nightly) |
#[doc(inline)]
pub use marrow_derive::Error;

/// Items named by the code that `#[derive(Error)]` generates. Not a public interface: they can
/// change in any release.
#[doc(hidden)]
pub mod __private {
    pub use crate::as_display::AsDisplay;
    pub use crate::as_dyn_error::AsDynError;
    #[cfg(marrow_provide)]
    pub use crate::provide::MarrowProvide;
}
