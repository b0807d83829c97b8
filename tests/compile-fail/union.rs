use marrow::Error;

#[derive(Error)]
pub union Bits {
    int: u32,
    float: f32,
}
