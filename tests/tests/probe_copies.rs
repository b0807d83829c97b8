//! The nightly probe is one program: marrow and marrow-derive each package a copy of it, and the
//! derive's output relies on the runtime's answer being its own.

#[test]
fn the_packaged_probe_copies_are_identical() {
    let runtime = include_str!("../../marrow/build/provide_probe.rs");
    let derive = include_str!("../../marrow-derive/build/provide_probe.rs");
    assert!(
        runtime == derive,
        "marrow/build/provide_probe.rs and marrow-derive/build/provide_probe.rs differ: \
         copy one over the other"
    );
}
