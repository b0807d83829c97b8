pub struct S<'a, T: ?Sized> {
  #[source] a: &'static (dyn std::error::Error + Send),
  b: *const [u8; 4],
  c: <T as Trait>::Assoc,
  d: impl Fn(u8) -> u8,
  e: fn(&'a T, ...) -> !,
  f: m!(x),
  g: (u8,),
  backtrace: std::backtrace::Backtrace,
}
