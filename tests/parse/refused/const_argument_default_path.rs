struct S<const N: usize = -x>;
