// Nesting depth: every recursive path of the grammar reaches the nesting limit, where the file is
// refused as too deep, and nothing at any depth exhausts the stack: not the parser, not the
// parentheses printing adds, not the printing of bodies, not the survey's walk of the items.
//
// A shape repeats one construct inside itself, as deep as asked. The tables hold one shape for
// each way the grammar can come back to itself. They run in every build the project makes, the
// sanitizer build included, whose stack frames are several times larger.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dodureriradi.hpp"
#include "parser.hpp"

namespace {

// The text of a shape: `before`, `open` n times, `leaf`, `close` n times, `after`.
struct Parts {
  const char *before, *open, *leaf, *close, *after;
};

struct Shape {
  const char* name;
  Parts parts;

  std::string source(int levels) const {
    std::string s = parts.before;
    for (int k = 0; k < levels; ++k) s += parts.open;
    s += parts.leaf;
    for (int k = 0; k < levels; ++k) s += parts.close;
    return s + parts.after;
  }
};

// Recursive paths, each refused once it nests too deeply. A level may cost more than one unit of
// the limit (`A<` is a type and its generic arguments), so where the file turns too deep is
// found by search.
const Shape kNested[] = {
    // Expressions, in every place one holds another.
    {.name = "parentheses", .parts = {"fn f() { ", "(", "x", ")", "; }"}},
    // Printing adds parentheses at every level: `((x as self) < y)`.
    {.name = "parentheses printing adds", .parts = {"fn f() { ", "(", "x", " as self < y)", "; }"}},
    {.name = "tuple", .parts = {"fn f() { ", "(", "x", ",)", "; }"}},
    {.name = "array", .parts = {"fn f() { ", "[", "x", "]", "; }"}},
    {.name = "array repeat value", .parts = {"fn f() { ", "[", "x", "; 1]", "; }"}},
    {.name = "array repeat count", .parts = {"fn f() { ", "[0; ", "x", "]", "; }"}},
    {.name = "call argument", .parts = {"fn f() { ", "f(", "x", ")", "; }"}},
    {.name = "method call argument", .parts = {"fn f() { ", "x.f(", "x", ")", "; }"}},
    {.name = "index", .parts = {"fn f() { ", "x[", "x", "]", "; }"}},
    {.name = "struct literal field", .parts = {"fn f() { ", "S { a: ", "x", " }", "; }"}},
    {.name = "struct literal base", .parts = {"fn f() { ", "S { ..", "x", " }", "; }"}},
    {.name = "block", .parts = {"fn f() { ", "{ ", "x", " }", " }"}},
    {.name = "unsafe block", .parts = {"fn f() { ", "unsafe { ", "x", " }", " }"}},
    {.name = "const block", .parts = {"fn f() { ", "const { ", "x", " }", " }"}},
    {.name = "async block", .parts = {"fn f() { ", "async { ", "x", " }", "; }"}},
    {.name = "try block", .parts = {"fn f() { ", "try { ", "x", " }", " }"}},
    {.name = "labelled block", .parts = {"fn f() { ", "'a: { ", "x", " }", " }"}},
    {.name = "if condition", .parts = {"fn f() { ", "if ", "x", " {}", " }"}},
    {.name = "if body", .parts = {"fn f() { ", "if x { ", "x", " }", " }"}},
    {.name = "else body", .parts = {"fn f() { ", "if x {} else { ", "x", " }", " }"}},
    {.name = "while condition", .parts = {"fn f() { ", "while ", "x", " {}", " }"}},
    {.name = "while body", .parts = {"fn f() { ", "while x { ", "x", " }", " }"}},
    {.name = "for iterator", .parts = {"fn f() { ", "for a in ", "x", " {}", " }"}},
    {.name = "for body", .parts = {"fn f() { ", "for a in x { ", "x", " }", " }"}},
    {.name = "loop body", .parts = {"fn f() { ", "loop { ", "x", " }", " }"}},
    {.name = "labelled loop", .parts = {"fn f() { ", "'a: loop { ", "x", " }", " }"}},
    {.name = "match scrutinee", .parts = {"fn f() { ", "match ", "x", " {}", " }"}},
    {.name = "match arm body", .parts = {"fn f() { ", "match x { _ => ", "x", " }", " }"}},
    {.name = "attributed match arm body",
     .parts = {"fn f() { ", "match x { _ => #[a] ", "x", " }", " }"}},
    {.name = "match arm block", .parts = {"fn f() { ", "match x { _ => { ", "x", " } }", " }"}},
    {.name = "match guard", .parts = {"fn f() { ", "match x { _ if ", "x", " => x }", " }"}},
    {.name = "closure body", .parts = {"fn f() { ", "|| ", "x", "", "; }"}},
    {.name = "closure block body", .parts = {"fn f() { ", "|| -> T { ", "x", " }", "; }"}},
    {.name = "closure parameter type", .parts = {"fn f() { ", "|a: [u8; ", "x", "]| x", "; }"}},
    {.name = "negation", .parts = {"fn f() { ", "-", "x", "", "; }"}},
    {.name = "not", .parts = {"fn f() { ", "!", "x", "", "; }"}},
    {.name = "dereference", .parts = {"fn f() { ", "*", "x", "", "; }"}},
    {.name = "reference", .parts = {"fn f() { ", "&", "x", "", "; }"}},
    {.name = "raw address", .parts = {"fn f() { ", "&raw const ", "x", "", "; }"}},
    {.name = "prefixes and ranges", .parts = {"fn f() { ", "- -..", "x", "", " = 1; }"}},
    {.name = "assignment", .parts = {"fn f() { ", "x = ", "x", "", "; }"}},
    {.name = "compound assignment", .parts = {"fn f() { ", "x += ", "x", "", "; }"}},
    {.name = "return value", .parts = {"fn f() { ", "return ", "x", "", "; }"}},
    {.name = "break value", .parts = {"fn f() { loop { ", "break ", "x", "", "; } }"}},
    {.name = "yield value", .parts = {"fn f() { ", "yield ", "x", "", "; }"}},
    {.name = "let scrutinee", .parts = {"fn f() { if ", "let a = ", "x", "", " {} }"}},
    {.name = "let initializer", .parts = {"fn f() { ", "{ let a = ", "x", "; }", " }"}},
    {.name = "let else", .parts = {"fn f() { ", "let a = x else { ", "x", " };", " }"}},
    {.name = "const generic argument", .parts = {"fn f() { ", "f::<{ ", "x", " }>()", "; }"}},
    {.name = "qualified path", .parts = {"fn f() { ", "<", "T", " as A>::B", "; }"}},
    {.name = "turbofish", .parts = {"fn f() { f::<", "A<", "u8", ">", ">(); }"}},
    {.name = "outer attribute value", .parts = {"fn f() { ", "#[a = (", "x", ")] x", "; }"}},
    {.name = "inner attribute value", .parts = {"fn f() { ", "{ #![a = ", "x", "] }", " }"}},
    // Items inside blocks and inside items.
    {.name = "function in a block", .parts = {"fn f() { ", "fn g() { ", "", " }", " }"}},
    {.name = "impl in a block", .parts = {"fn f() { ", "impl X { fn g() { ", "", " } }", " }"}},
    {.name = "trait in a block", .parts = {"fn f() { ", "trait X { fn g() { ", "", " } }", " }"}},
    {.name = "const in a block", .parts = {"fn f() { ", "const X: u8 = { ", "1", " };", " }"}},
    {.name = "static in a block", .parts = {"fn f() { ", "static X: u8 = { ", "1", " };", " }"}},
    {.name = "array length of a field", .parts = {"", "struct S([u8; { ", "1", " }]);", ""}},
    {.name = "enum discriminant", .parts = {"", "enum E { A = { ", "1", " } }", ""}},
    {.name = "const parameter default", .parts = {"", "fn g<const N: u8 = { ", "", " }>() {}", ""}},
    {.name = "generic parameter attribute", .parts = {"", "fn g<#[a = { ", "", " }] T>() {}", ""}},
    {.name = "foreign function body", .parts = {"", "extern \"C\" { fn g() { ", "", " } }", ""}},
    {.name = "trait default body", .parts = {"", "trait X { fn g() { ", "", " } }", ""}},
    // The path with the largest stack frames: a block, a function in it, its where clause, a
    // binder's const parameter, its default, an inner attribute's value.
    {.name = "where clause binder default",
     .parts = {"fn f() ", "{ fn g() where for<const N: u8 = { #![a = ", "{}", "] }> T: X {} }",
               ""}},
    // Inline modules and their items.
    {.name = "inline module", .parts = {"", "mod m { ", "", " }", ""}},
    {.name = "inline module with items", .parts = {"", "mod m { fn f() {} ", "", " }", ""}},
    {.name = "impl items", .parts = {"", "impl X { fn f() { ", "", " } }", ""}},
    // Fields.
    {.name = "anonymous struct field",
     .parts = {"struct S { ", "_: struct { ", "a: u8", " }", " }"}},
    {.name = "anonymous union field", .parts = {"struct S { ", "_: union { ", "a: u8", " }", " }"}},
    {.name = "union field", .parts = {"union U { ", "_: struct { ", "a: u8", " }", " }"}},
    {.name = "field type", .parts = {"struct S { a: ", "A<", "u8", ">", " }"}},
    {.name = "tuple field type", .parts = {"struct S(", "(", "u8", ",)", ");"}},
    {.name = "variant field type", .parts = {"enum E { A(", "[", "u8", "]", ") }"}},
    // Types.
    {.name = "reference type", .parts = {"type A = ", "&", "u8", "", ";"}},
    {.name = "pointer type", .parts = {"type A = ", "*const ", "u8", "", ";"}},
    {.name = "slice type", .parts = {"type A = ", "[", "u8", "]", ";"}},
    {.name = "array type", .parts = {"type A = ", "[", "u8", "; 1]", ";"}},
    {.name = "array type length",
     .parts = {"type A = ", "[u8; { let a: ", "u8", " = x; 1 }]", ";"}},
    {.name = "tuple type", .parts = {"type A = ", "(", "u8", ",)", ";"}},
    {.name = "parenthesised type", .parts = {"type A = ", "(", "u8", ")", ";"}},
    {.name = "generic argument", .parts = {"type A = ", "A<", "u8", ">", ";"}},
    {.name = "associated type binding", .parts = {"type A = ", "A<B = ", "u8", ">", ";"}},
    {.name = "associated type bound", .parts = {"type A = ", "A<B: C<", "D", ">>", ";"}},
    {.name = "const argument", .parts = {"type A = ", "A<{ let a: ", "u8", " = x; 1 }>", ";"}},
    {.name = "function pointer parameter", .parts = {"type A = ", "fn(", "u8", ")", ";"}},
    {.name = "function pointer return", .parts = {"type A = ", "fn() -> ", "u8", "", ";"}},
    {.name = "binder", .parts = {"type A = ", "for<'a> fn(", "u8", ")", ";"}},
    {.name = "trait object arguments", .parts = {"type A = ", "dyn A<", "u8", ">", ";"}},
    {.name = "parenthesised bound", .parts = {"type A = ", "dyn (A<", "u8", ">)", ";"}},
    {.name = "parenthesised arguments", .parts = {"type A = ", "dyn Fn(", "u8", ")", ";"}},
    {.name = "parenthesised return", .parts = {"type A = ", "dyn Fn() -> ", "u8", "", ";"}},
    {.name = "impl trait", .parts = {"fn f() -> ", "impl A<", "u8", ">", " {}"}},
    {.name = "qualified self type", .parts = {"type A = ", "<", "u8", " as A>::B", ";"}},
    {.name = "qualified trait", .parts = {"type A = ", "<u8 as A<", "u8", ">>::B", ";"}},
    // Bounds and generics.
    {.name = "parameter bound", .parts = {"fn f<T: ", "A<", "B", ">", ">() {}"}},
    {.name = "parameter default", .parts = {"fn f<T = ", "A<", "B", ">", ">() {}"}},
    {.name = "where bound", .parts = {"fn f() where T: ", "A<", "B", ">", " {}"}},
    {.name = "where type", .parts = {"fn f() where ", "A<", "B", ">", ": C {}"}},
    {.name = "trait bound", .parts = {"trait X: ", "A<", "B", ">", " {}"}},
    {.name = "type alias bound", .parts = {"type X: ", "A<", "B", ">", ";"}},
    // Patterns.
    {.name = "tuple pattern", .parts = {"fn f() { let ", "(", "a", ",)", " = x; }"}},
    {.name = "parenthesised pattern", .parts = {"fn f() { let ", "(", "a", ")", " = x; }"}},
    {.name = "slice pattern", .parts = {"fn f() { let ", "[", "a", "]", " = x; }"}},
    {.name = "reference pattern", .parts = {"fn f() { let ", "&", "a", "", " = x; }"}},
    {.name = "box pattern", .parts = {"fn f() { let ", "box ", "a", "", " = x; }"}},
    {.name = "binding pattern", .parts = {"fn f() { let ", "a @ ", "b", "", " = x; }"}},
    {.name = "tuple struct pattern", .parts = {"fn f() { let ", "S(", "a", ")", " = x; }"}},
    {.name = "struct pattern", .parts = {"fn f() { let ", "S { a: ", "b", " }", " = x; }"}},
    {.name = "or-pattern", .parts = {"fn f() { let ", "(a | ", "b", ")", " = x; }"}},
    {.name = "parameter pattern", .parts = {"fn f(", "(", "a", ",)", ": u8) {}"}},
    {.name = "const block pattern",
     .parts = {"fn f() { match x { ", "const { match x { ", "_ => 1", " } } => 1", " } }"}},
    // Use trees.
    {.name = "use group", .parts = {"use ", "a::{", "b", "}", ";"}},
    {.name = "use path", .parts = {"use ", "a::", "b", "", ";"}},
    {.name = "public use group", .parts = {"pub use ", "{", "a", "}", ";"}},
};

// Chains that nest without limit, on the left of an operator or inside a macro's tokens: they
// are accepted however long, and walking them takes no call stack.
const Shape kUnlimited[] = {
    {.name = "casts", .parts = {"fn f() { x", "", "", " as u8", "; }"}},
    {.name = "casts before a comparison",
     .parts = {"fn f() { x", "", "", " as u8", " as self < y; }"}},
    {.name = "let chain", .parts = {"fn f() { if let a = b", "", "", " && let a = b", " {} }"}},
    {.name = "binary operators", .parts = {"fn f() { x", "", "", " + x", "; }"}},
    {.name = "method calls", .parts = {"fn f() { x", "", "", ".f()", "; }"}},
    {.name = "calls", .parts = {"fn f() { x", "", "", "()", "; }"}},
    {.name = "fields", .parts = {"fn f() { x", "", "", ".a", "; }"}},
    {.name = "indexing", .parts = {"fn f() { x", "", "", "[0]", "; }"}},
    {.name = "try", .parts = {"fn f() { x", "", "", "?", "; }"}},
    {.name = "else if", .parts = {"fn f() { if x {}", "", "", " else if x {}", " }"}},
    {.name = "macro tokens", .parts = {"fn f() { m!", "(", "x", ")", "; }"}},
    {.name = "item macro tokens", .parts = {"m! ", "{", "", "}", ""}},
    {.name = "attribute tokens", .parts = {"#[a", "(", "", ")", "] fn f() {}"}},
    {.name = "or-patterns", .parts = {"fn f() { match x { a", "", "", " | a", " => 1 } }"}},
    {.name = "bounds", .parts = {"fn f<T: A", "", "", " + A", ">() {}"}},
    {.name = "generic arguments", .parts = {"type A = B<u8", "", "", ", u8", ">;"}},
    {.name = "statements", .parts = {"fn f() { ", "", "", "x; ", "}"}},
    {.name = "items", .parts = {"", "", "", "fn g() {} ", ""}},
};

// "parses", or why the source does not.
std::string parse(const std::string& source) {
  const auto file = rust::parse_file(source);
  return file ? "parses" : file.error().message;
}

TEST(Nesting, EveryRecursionIsRefusedPastTheLimit) {
  for (const Shape& shape : kNested) {
    SCOPED_TRACE(shape.name);
    const std::string one = shape.source(1);
    if (parse(one) != "parses") {
      ADD_FAILURE() << one << ": " << parse(one);
      continue;
    }
    // Every level costs at least one unit of the limit: past it, the file is refused.
    const int past = rust::kMaxNesting + 1;
    if (parse(shape.source(past)) != "nesting too deep") {
      ADD_FAILURE() << past << " levels: " << parse(shape.source(past));
      continue;
    }
    // The deepest file that parses: one level more is too deep.
    int accepted = 1;
    int refused = past;
    while (refused - accepted > 1) {
      const int mid = accepted + (refused - accepted) / 2;
      (parse(shape.source(mid)) == "parses" ? accepted : refused) = mid;
    }
    EXPECT_EQ(parse(shape.source(refused)), "nesting too deep") << refused << " levels";
    // No level costs more than a few units: the limit is that of nesting, not of anything else.
    EXPECT_GE(accepted, rust::kMaxNesting / 8);
    // The whole survey of the deepest file: its parentheses, bodies and items.
    EXPECT_TRUE(dodureriradi::survey_source("f.rs", shape.source(accepted)));
    EXPECT_FALSE(dodureriradi::survey_source("f.rs", shape.source(refused)));
  }
}

// Prefix operators nest: an operand is as many levels deeper as it has prefixes. Printing walks
// down the right operands, so a chain of prefixes and ranges must not grow past the limit by
// taking its whole length at every range.
TEST(Nesting, PrefixOperatorsAreLevels) {
  const auto chain = [](int prefixes) {
    const std::string minus(static_cast<std::size_t>(prefixes), '-');
    return "fn f() { " + minus + ".." + minus + "x = 1; }";
  };
  EXPECT_EQ(parse(chain(rust::kMaxNesting / 2 - 10)), "parses");
  EXPECT_EQ(parse(chain(rust::kMaxNesting / 2 + 10)), "nesting too deep");
  EXPECT_EQ(parse("fn f() { " + std::string(rust::kMaxNesting - 10, '!') + "x; }"), "parses");
}

// The walk that finds the parentheses printing adds goes below its first levels with a stack of
// its own: what it finds there is what it finds near the top.
TEST(Nesting, ParenthesesDeepInAnExpression) {
  std::string shifts, assignments;
  for (int k = 0; k < 40; ++k) shifts += " << 1";
  for (int k = 0; k < 30; ++k) assignments += "x = ";
  const std::string source =
      "fn f() { x as self" + shifts + "; return " + assignments + "|| x .. || -> s {} = (); }";
  const auto file = rust::parse_file(source);
  ASSERT_TRUE(file) << file.error().message;
  std::string body;
  rust::print_body(*file, file->items[file->item_lists[file->root_first]], body);
  EXPECT_EQ(body, "{ (x as self)" + shifts + " ; return " + assignments +
                      "(| | x .. | | -> s { }) = () ; }");
}

TEST(Nesting, ChainsAreAcceptedAtAnyLength) {
  constexpr int kLength = 50'000;
  for (const Shape& shape : kUnlimited) {
    SCOPED_TRACE(shape.name);
    const std::string source = shape.source(kLength);
    ASSERT_EQ(parse(source), "parses");
    EXPECT_TRUE(dodureriradi::survey_source("f.rs", source));
  }
}

}  // namespace
