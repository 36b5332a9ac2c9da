impl X {
    pub(in a::) const C: u8 = 1;
}
