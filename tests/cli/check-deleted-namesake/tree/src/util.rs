pub fn helper() {}

#[test]
fn helps() {}
