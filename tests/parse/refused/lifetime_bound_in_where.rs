fn f<'a>() where 'a: T {}
