fn f() -> impl 'a {}
