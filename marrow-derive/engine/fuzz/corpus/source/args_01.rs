#[error("{a} {0}", |x: (u8, u8), y| x.0 + y, z, x as HashMap<K, V>, y, <Vec<u8> as Trait<A, B>>::f(x), y, ::std::mem::take(&mut x), y, a::b::<C, D>::e, f, f::<'a, 3, -1, { N }, Item = u8, Out: Clone + 'a>(), g)]
pub struct Args(u8, String);
