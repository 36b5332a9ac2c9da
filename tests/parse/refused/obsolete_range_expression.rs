fn f() { let r = a...b; }
