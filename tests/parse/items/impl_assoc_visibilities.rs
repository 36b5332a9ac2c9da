// The visibility of an associated constant or type is read as any other: its path prints joined.
fn f() {
    impl X {
        pub(in a::b) type A = u8;
        pub(in crate::m) const C: u8 = 1;
        pub(in ::a::b) default type B = u8;
        pub(super) default const D: u8 = 2;
    }
}
