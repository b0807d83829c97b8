struct S { f: for<T: X<for<T: X<for<T: X<for<T: X<for<T: X<for<T: X<for<T: X<for<T: X<for<T: X<for<T: X<u8>> fn()>> fn()>> fn()>> fn()>> fn()>> fn()>> fn()>> fn()>> fn()>> fn() }
