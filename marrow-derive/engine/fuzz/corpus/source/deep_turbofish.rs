#[error("{}", x.f::<I<A = I<A = I<A = I<A = I<A = I<A = I<A = I<A = I<A = I<A = I<A = I<A = I<A = I<A = I<A = I<A = I<A = I<A = I<A = I<A = I<A = I<A = I<A = I<A = I<A = I<A = I<A = I<A = I<A = I<A = u8>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>())]
struct S;
