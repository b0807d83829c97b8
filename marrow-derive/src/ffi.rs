//! The call into the engine: the only module with `unsafe` code.

#![allow(unsafe_code)]

extern "C" {
    /// Defined in `engine/entry/lib.cpp`: 0 with output records in `*out`, or 1 with a UTF-8
    /// message (`*out` may be null after an allocation failure). `*out` is freed with
    /// `marrow_free`.
    fn marrow_derive_error(
        input: *const u8,
        input_len: usize,
        out: *mut *mut u8,
        out_len: *mut usize,
    ) -> i32;
    fn marrow_free(buffer: *mut u8);
}

/// The engine's output buffer, freed on drop.
pub struct EngineReply {
    ptr: *mut u8,
    len: usize,
}

impl EngineReply {
    /// Runs the engine over the input records; an `Err` is the engine's own failure message.
    pub fn call(input: &[u8]) -> Result<EngineReply, String> {
        let mut ptr: *mut u8 = std::ptr::null_mut();
        let mut len = 0usize;
        // SAFETY: the engine reads `input.len()` bytes from `input` and writes a buffer it
        // allocated (or null) and its length through the two pointers; it never unwinds.
        let status =
            unsafe { marrow_derive_error(input.as_ptr(), input.len(), &raw mut ptr, &raw mut len) };
        let reply = EngineReply {
            ptr,
            len: if ptr.is_null() { 0 } else { len },
        };
        match status {
            0 if !reply.ptr.is_null() => Ok(reply),
            0 => Err(String::from("the engine returned no output")),
            1 if reply.ptr.is_null() => Err(String::from("out of memory")),
            1 => Err(String::from_utf8_lossy(reply.bytes()).into_owned()),
            other => Err(format!("unexpected engine status {other}")),
        }
    }

    pub fn bytes(&self) -> &[u8] {
        if self.ptr.is_null() {
            return &[];
        }
        // SAFETY: the engine allocated `len` bytes at `ptr`; they live until drop.
        unsafe { std::slice::from_raw_parts(self.ptr, self.len) }
    }
}

impl Drop for EngineReply {
    fn drop(&mut self) {
        if !self.ptr.is_null() {
            // SAFETY: `ptr` came from the engine and is freed once.
            unsafe { marrow_free(self.ptr) }
        }
    }
}
