struct S;
let x = 1;
