//! A second job from cargo's jobserver, asked for without waiting. Cargo runs this script as one
//! job; the engine's two units compile side by side only when the jobserver has a token free at
//! the start, and as one unit otherwise, so that a busy build does not get a process more than its
//! `-j` allows.
//!
//! The jobserver is the pipe or fifo that `CARGO_MAKEFLAGS` names (`--jobserver-auth=R,W`,
//! descriptors this process inherited, or `--jobserver-auth=fifo:PATH`): a token is one byte read
//! from it and written back when the job is done. Reading without waiting takes a descriptor of
//! its own in non-blocking mode, which Linux gives by opening `/proc/self/fd/R` again. Elsewhere,
//! or when anything about the jobserver is not as expected, the answer is `Unknown` and the
//! script goes by `NUM_JOBS` alone.

use std::env;
use std::fs::File;
use std::io::{ErrorKind, Read, Write};

use crate::text::{concat, first_word, parse_count};

/// What the jobserver said when asked for one more job.
pub enum Extra {
    /// A token: one more job until it is dropped.
    Token(Token),
    /// No token free now.
    Busy,
    /// No jobserver that this script can ask without waiting.
    Unknown,
}

/// A job taken from the jobserver, handed back when dropped.
pub struct Token {
    back: File,
    byte: u8,
}

impl Drop for Token {
    fn drop(&mut self) {
        let _ = self.back.write(&[self.byte]);
    }
}

/// One more job, if the jobserver has one free now.
pub fn try_acquire() -> Extra {
    let Ok(flags) = env::var("CARGO_MAKEFLAGS") else {
        return Extra::Unknown;
    };
    let Some((read_path, write_path)) = auth_paths(&flags) else {
        return Extra::Unknown;
    };
    let Some(mut tokens) = open_nonblocking(&read_path, false) else {
        return Extra::Unknown;
    };
    let Some(back) = open_nonblocking(&write_path, true) else {
        return Extra::Unknown;
    };
    let mut byte = [0u8];
    match tokens.read(&mut byte) {
        Ok(1) => Extra::Token(Token {
            back,
            byte: byte[0],
        }),
        Err(e) if e.kind() == ErrorKind::WouldBlock => Extra::Busy,
        _ => Extra::Unknown,
    }
}

/// Where to read tokens from and write them back to, from the last `--jobserver-auth=` of
/// `flags` (or `--jobserver-fds=`, which older makes give alone).
fn auth_paths(flags: &str) -> Option<(String, String)> {
    let mut value = "";
    let mut rest = flags;
    loop {
        let (word, after) = first_word(rest);
        if word.is_empty() {
            break;
        }
        if let Some(v) = word.strip_prefix("--jobserver-auth=") {
            value = v;
        } else if let Some(v) = word.strip_prefix("--jobserver-fds=") {
            if value.is_empty() {
                value = v;
            }
        }
        rest = after;
    }
    if let Some(path) = value.strip_prefix("fifo:") {
        return Some((path.to_owned(), path.to_owned()));
    }
    let bytes = value.as_bytes();
    let mut comma = 0;
    while comma < bytes.len() && bytes[comma] != b',' {
        comma += 1;
    }
    let Some(write) = value.get(comma + 1..) else {
        return None;
    };
    let read = &value[..comma];
    if parse_count(read).is_none() || parse_count(write).is_none() {
        return None;
    }
    Some((
        concat(&["/proc/self/fd/", read]),
        concat(&["/proc/self/fd/", write]),
    ))
}

/// `path` opened again, for reading or for writing, in non-blocking mode.
#[cfg(target_os = "linux")]
fn open_nonblocking(path: &str, write: bool) -> Option<File> {
    use std::os::unix::fs::OpenOptionsExt;
    // The kernel's generic O_NONBLOCK; MIPS and SPARC number it otherwise.
    if cfg!(any(
        target_arch = "mips",
        target_arch = "mips64",
        target_arch = "mips32r6",
        target_arch = "mips64r6",
        target_arch = "sparc",
        target_arch = "sparc64"
    )) {
        return None;
    }
    const O_NONBLOCK: i32 = 0o4000;
    let mut options = std::fs::OpenOptions::new();
    if write {
        options.write(true);
    } else {
        options.read(true);
    }
    options.custom_flags(O_NONBLOCK).open(path).ok()
}

#[cfg(not(target_os = "linux"))]
fn open_nonblocking(_path: &str, _write: bool) -> Option<File> {
    None
}
