pub mod net;
pub mod util;

#[test]
fn builds() {}
