pub mod util;

#[test]
fn connects() {}
