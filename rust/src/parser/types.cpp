// Types: paths, references, pointers, slices and arrays, tuples, function pointers, trait objects
// (`dyn`, `impl` and bare), `!`, `_`, and the return type of functions.
//
// type() dispatches on the first token to one reader per form; the forms that hold a type of
// their own are functions apart, so that the frames on the recursive path stay small.
#include "state.hpp"

namespace rust::parser {

// `-> Type`, when there.
bool Parser::return_type(TypePlus plus) {
  if (!is_op(pos_, "->")) return true;
  eat_op("->");
  return type(plus);
}

// A type; `plus` says whether a `+` after it continues it (see TypePlus). A `dyn*`, a
// `builtin # name(tokens)` and a function pointer's `mut self` parameter are kept verbatim.
bool Parser::type(TypePlus plus, TypeShape* shape) {
  Nest nest(*this);
  if (!nest.ok) return false;
  if (is_keyword(pos_, Keyword::For)) return binder_type(plus, shape);
  if (is_open(pos_, Delim::Paren)) return paren_type(plus);
  if (is_keyword_in(pos_, kFnPointerKeywords)) return bare_fn();
  if (is_keyword(pos_, Keyword::Builtin) && is_punct(pos_ + 1, '#')) return builtin_type();
  if (starts_path(pos_)) return path_type(plus, shape, TokenRange{pos_, pos_});
  if (is_keyword(pos_, Keyword::Dyn)) return dyn_type(plus);
  if (is_open(pos_, Delim::Bracket)) return slice_or_array_type();
  if (is_punct(pos_, '*')) return pointer_type();
  if (is_punct(pos_, '&')) return reference_type();
  if (is_keyword(pos_, Keyword::Impl)) return impl_type(plus);
  if (is_punct(pos_, '!') || is_keyword(pos_, Keyword::Underscore)) {
    ++pos_;  // the never type, an inferred type
    return true;
  }
  if (is_lifetime(pos_)) return bounds_list({.allow_plus = true});  // `'a + Trait`
  return fail(Expected::Type);
}

// `for<'a>` and the type it binds: a function pointer, a path (then a trait object), or a
// `builtin # name(tokens)`, kept verbatim with the binder.
[[gnu::noinline]] bool Parser::binder_type(TypePlus plus, TypeShape* shape) {
  const std::uint32_t begin = pos_;
  const Snapshot snap = snapshot();
  if (!binder()) return false;
  if (!(is_path_segment(pos_) || is_keyword_in(pos_, kFnPointerKeywords))) {
    return fail(Expected::Type);
  }
  if (is_keyword_in(pos_, kFnPointerKeywords)) return bare_fn();
  if (is_keyword(pos_, Keyword::Builtin) && is_punct(pos_ + 1, '#')) {
    if (!builtin_call()) return false;
    keep_verbatim(begin, snap);
    return true;
  }
  return path_type(plus, shape, TokenRange{begin, pos_});
}

// `()`, a tuple `(A, B)`, a parenthesised type `(A)` (a trait object when `+` bounds follow), a
// parenthesised trait object `('a + Trait)`, or a parenthesised `(?Sized)` bound.
[[gnu::noinline]] bool Parser::paren_type(TypePlus plus) {
  std::uint32_t saved;
  enter(Delim::Paren, saved);
  if (at_end()) return leave(saved);  // ()
  if (is_lifetime(pos_)) {
    eat_keyword(Keyword::Dyn);
    if (!bounds_list({.allow_plus = true})) return false;
    return leave(saved);
  }
  if (is_punct(pos_, '?')) {
    bool is_const = false;
    return trait_bound(kPlainBound, is_const) && leave(saved) && plus_more_bounds();
  }
  TypeShape first;
  if (!type(TypePlus::Continues, &first)) return false;
  if (is_punct(pos_, ',')) {
    ++pos_;
    return comma_list([&] { return type(); }) && leave(saved);
  }
  if (!leave(saved)) return false;
  if (plus == TypePlus::Continues && ((first.path && !first.qself) || first.bare_object)) {
    return plus_more_bounds();
  }
  return true;
}

// `builtin # name(tokens)`, kept as written.
[[gnu::noinline]] bool Parser::builtin_type() {
  const std::uint32_t begin = pos_;
  const Snapshot snap = snapshot();
  if (!builtin_call()) return false;
  keep_verbatim(begin, snap);
  return true;
}

// A path, a macro invocation `m!(..)`, or a trait object without `dyn` when the path has a
// `binder` before it (empty when there is none) or `+` bounds after it.
[[gnu::always_inline]] inline bool Parser::path_type(TypePlus plus, TypeShape* shape_out,
                                                     TokenRange binder) {
  TypeShape local;
  TypeShape& shape = shape_out ? *shape_out : local;
  const bool lifetimes = binder.first != binder.last;
  PathShape path_shape;
  if (!qpath(PathStyle::Type, path_shape)) return false;
  shape.path = true;
  shape.qself = path_shape.qself;
  shape.simple = !path_shape.qself && !path_shape.leading_colon && path_shape.segments == 1;
  if (path_shape.qself) return true;
  if (is_bang(pos_) && path_shape.mod_style) {
    ++pos_;
    shape = TypeShape{};
    // A macro keeps no binder: `for<'a> m!()` prints as `m!()`.
    if (lifetimes) edit(binder.first, binder.last, EditKind::Delete);
    return verbatim_group();
  }
  const bool more = plus == TypePlus::Continues && is_punct(pos_, '+');
  if (lifetimes || more) {
    shape = TypeShape{};
    if (more && !more_bounds()) return false;
    shape.bare_object = !more;  // a trait object of this single bound
  }
  return true;
}

// `dyn Bounds`, or `dyn* Bounds` kept verbatim.
[[gnu::noinline]] bool Parser::dyn_type(TypePlus plus) {
  const std::uint32_t begin = pos_;
  const Snapshot snap = snapshot();
  ++pos_;
  const bool star = is_punct(pos_, '*');
  if (star) ++pos_;
  if (!bounds_list({.allow_plus = plus == TypePlus::Continues})) return false;
  if (star) keep_verbatim(begin, snap);
  return true;
}

// `impl Bounds`, which may hold `const` traits and a precise capture `use<..>`.
[[gnu::noinline]] bool Parser::impl_type(TypePlus plus) {
  ++pos_;
  return bounds_list(
      {.allow_plus = plus == TypePlus::Continues, .allow_capture = true, .allow_const = true});
}

// `[T]` or `[T; length]`.
[[gnu::noinline]] bool Parser::slice_or_array_type() {
  std::uint32_t saved;
  enter(Delim::Bracket, saved);
  if (!type()) return false;
  if (is_punct(pos_, ';')) {
    ++pos_;
    if (!expr()) return false;
  }
  return leave(saved);
}

// `*const T` or `*mut T`.
[[gnu::noinline]] bool Parser::pointer_type() {
  ++pos_;
  if (!(eat_keyword(Keyword::Const) || eat_keyword(Keyword::Mut))) {
    return fail(Expected::ConstOrMut);
  }
  return type(TypePlus::Ends);
}

// `&'a mut T`.
[[gnu::noinline]] bool Parser::reference_type() {
  ++pos_;
  eat_lifetime();
  eat_keyword(Keyword::Mut);
  return type(TypePlus::Ends);
}

// `for<'a> unsafe extern "C" fn(args) -> ret` (the `for<>` already read).
bool Parser::bare_fn() {
  eat_keyword(Keyword::Unsafe);
  if (eat_keyword(Keyword::Extern)) {
    if (is_string_literal(pos_)) ++pos_;
  }
  if (!expect_keyword(Keyword::Fn)) return false;
  std::uint32_t saved;
  if (!enter(Delim::Paren, saved)) return false;
  bool empty_or_trailing = true;
  bool first = true;
  while (!at_end()) {
    if (!outer_attrs(Recording::Off)) return false;
    if (empty_or_trailing &&
        (is_op(pos_, "...") ||
         (is_ident_or_underscore(pos_) && is_punct(pos_ + 1, ':') && is_op(pos_ + 2, "...")))) {
      if (!is_op(pos_, "...")) pos_ += 2;
      if (!variadic()) return false;
      break;
    }
    if (!fn_pointer_param(first)) return false;
    first = false;
    empty_or_trailing = false;
    if (at_end()) break;
    if (!expect_punct(',')) return false;
    empty_or_trailing = true;
  }
  if (!leave(saved)) return false;
  return return_type(TypePlus::Ends);
}

// One parameter of a function pointer type after its attributes: `name: Type` or a type. The first
// one (`allow_self`) may be named `self`, and may also be `mut self`, `mut self: Type` or
// `name: mut self`; those are kept verbatim.
bool Parser::fn_pointer_param(bool allow_self) {
  if (allow_self && is_keyword(pos_, Keyword::Mut) && is_keyword(pos_ + 1, Keyword::SelfValue)) {
    return mut_self_param();
  }
  const std::uint32_t begin = pos_;
  const bool named =
      (is_ident_or_underscore(pos_) || (allow_self && is_keyword(pos_, Keyword::SelfValue))) &&
      is_punct(pos_ + 1, ':') && !is_op(pos_ + 1, "::");
  const bool self_named = named && is_keyword(pos_, Keyword::SelfValue);
  if (named) pos_ += 2;
  if (allow_self && !self_named && is_keyword(pos_, Keyword::Mut) &&
      is_keyword(pos_ + 1, Keyword::SelfValue)) {
    pos_ += 2;
    mark_verbatim(begin, pos_);  // nothing recorded since `begin` to drop
    return true;
  }
  return type();
}

// `mut self` or `mut self: Type` as the first parameter of a function pointer, kept verbatim.
[[gnu::noinline]] bool Parser::mut_self_param() {
  const std::uint32_t begin = pos_;
  const Snapshot snap = snapshot();
  pos_ += 2;
  if (is_punct(pos_, ':') && !is_op(pos_, "::")) {
    ++pos_;
    if (!type()) return false;
  }
  keep_verbatim(begin, snap);
  return true;
}

}  // namespace rust::parser
