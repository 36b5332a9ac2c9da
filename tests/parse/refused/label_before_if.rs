fn f() { 'a: if x {} }
