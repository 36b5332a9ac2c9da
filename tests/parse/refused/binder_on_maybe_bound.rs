fn f<T: for<'a> ?Sized>() {}
