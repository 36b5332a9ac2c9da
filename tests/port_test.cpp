/*
 * Tests name normalisation, the shared text rules, the per-language line recognisers, the lexical
 * directory survey, the conversion of Rust surveys, the comparison of an old and a new survey, and
 * the JSON and text reports built from that comparison. Surveys come either from walking scratch
 * trees made with support::TempDir or from make_survey, which sorts rows by (norm, file) as a real
 * survey does. port::compare turns two surveys into a PortReport. to_json and render_port then
 * format that report. render_lexical_map formats a single survey. The real-tree tests at the end
 * run only where their trees exist.
 */
#include "port.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>

#include "support.hpp"

namespace {

using port::Decl;
using port::PortItem;
using port::Survey;
using port::Symbol;
using port::SymbolKind;

// One-letter kinds keep the table rows short; describe() prints them as "function", "method" and
// "type".
constexpr SymbolKind F = SymbolKind::Function;
constexpr SymbolKind M = SymbolKind::Method;
constexpr SymbolKind T = SymbolKind::Type;

// What points into a survey, a report or a line cannot be taken from a temporary one.
template <typename T>
constexpr bool candidates_of = requires(T t) {
  // static_cast<T&&> gives an lvalue when T is a reference and an rvalue when T is a plain type,
  // by reference collapsing. So each concept holds only if the call compiles for that value
  // category.
  static_cast<T&&>(t).duplication_candidates();
};
template <typename T>
constexpr bool exported_of = requires(T t) {
  static_cast<T&&>(t).missing_exported();
};
template <typename T>
constexpr bool words_of = requires(T t) {
  port::split_word(static_cast<T&&>(t));
  port::leading_ident(static_cast<T&&>(t));
};
// Each member can be called on a named object but not on a temporary, because its result points
// into the object.
static_assert(candidates_of<const Survey&> && !candidates_of<Survey>);
static_assert(exported_of<const port::PortReport&> && !exported_of<port::PortReport>);
// A const char* argument is accepted because the pointer only refers to text stored elsewhere. A
// temporary std::string is refused, since the returned views would outlive it.
static_assert(words_of<const std::string&> && words_of<const char*> && !words_of<std::string>);

// Turns a recogniser's result into one comparable string, such as "Start method exported", or
// "nothing" when no declaration was found. Any kind other than F or M prints as "type".
std::string describe(const std::optional<Decl>& d) {
  if (!d) return "nothing";
  const char* kind = d->kind == F ? "function" : d->kind == M ? "method" : "type";
  return d->name + " " + kind + (d->exported ? " exported" : " unexported");
}

// ---------------------------------------------------------------------------------------------
// Normalisation

TEST(NormaliseName, Table) {
  struct Row {
    std::string name, norm;
  };
  // The rows show the rules. A word starts at a capital that follows a lowercase letter or an
  // ASCII digit ("parseURL2", "IPv6Addr"), and at the last capital of a run that is followed by a
  // lowercase letter ("JSONParser"). Leading and trailing underscores are stripped, runs of
  // underscores collapse to one, and '-' is kept as it is.
  const Row rows[] = {
      {"JSONParser", "json_parser"},
      {"SQLQueryBuilder", "sql_query_builder"},
      {"IOError", "io_error"},
      {"parseURL2", "parse_url2"},
      {"getJSON", "get_json"},
      {"getURL", "get_url"},
      {"GetUrl", "get_url"},
      {"get_url", "get_url"},
      {"__get_url__", "get_url"},
      {"UTF8String", "utf8_string"},
      {"Vec2D", "vec2_d"},
      {"IPv6Addr", "i_pv6_addr"},
      {"A1B", "a1_b"},
      {"snake_Case", "snake_case"},
      {"my__Name", "my_name"},
      {"__init__", "init"},
      {"_private", "private"},
      {"ABC", "abc"},
      {"user-ID", "user-id"},
      {"ÉtatCivil", "état_civil"},
      {"", ""},
      {"___", ""},
      // Each capital is lowered on its own: no final-sigma form.
      {"ΟΔΟΣ", "οδοσ"},
      // The full lowercase mapping can give two characters.
      {"İstanbul", "i\xCC\x87stanbul"},
      // A titlecase letter is not uppercase: no '_' before it, lowered at the end.
      {"fooǅx", "fooǆx"},
      // Only ASCII digits start a word before a capital.
      {"x\u0663Y", "x\u0663y"},
  };
  // Each row names its input on failure, so one bad row does not hide the others.
  for (const Row& row : rows) {
    EXPECT_EQ(port::normalise_name(row.name), row.norm) << "name: " << row.name;
  }
}

// ---------------------------------------------------------------------------------------------
// Shared text rules

TEST(TextRules, SplitWordAndLeadingIdent) {
  struct SplitRow {
    std::string in, word, rest;
  };
  // split_word takes the text before the first whitespace as the word and the text after the whole
  // run as the rest. Unicode spaces such as U+3000 and U+00A0 count as whitespace. Leading
  // whitespace gives an empty word.
  const SplitRow splits[] = {
      {"def  f(x)", "def", "f(x)"},     {"word", "word", ""}, {" lead", "", "lead"}, {"", "", ""},
      {"a\u3000\u00a0b c", "a", "b c"},
  };
  for (const SplitRow& row : splits) {
    const port::WordSplit got = port::split_word(row.in);
    EXPECT_EQ(got.word, row.word) << "split: " << row.in;
    EXPECT_EQ(got.rest, row.rest) << "split: " << row.in;
  }
  struct IdentRow {
    std::string in, ident;
  };
  // leading_ident takes the run of letters, digits and underscores at the start of the text,
  // stopping at '(', '.', '<' or '-'. Non-ASCII letters and non-ASCII digits such as U+0663 belong
  // to the run, and a digit may come first ("2fast").
  const IdentRow idents[] = {
      {"foo(bar)", "foo"}, {"2fast x", "2fast"},      {"_a_1.b", "_a_1"}, {"(x)", ""}, {"", ""},
      {"état<T>", "état"}, {"x\u0663y-", "x\u0663y"},
  };
  for (const IdentRow& row : idents) {
    EXPECT_EQ(port::leading_ident(row.in), row.ident) << "ident: " << row.in;
  }
}

// The rows show that at most one leading underscore may come before an uppercase first letter, and
// that some lowercase letter must follow. That is why "FOO", "F1" and "__Foo" are refused.
TEST(TextRules, IsTypeCase) {
  for (const char* name : {"Foo", "_Foo", "FooBAR", "Éa"}) {
    EXPECT_TRUE(port::is_type_case(name)) << name;
  }
  for (const char* name : {"FOO", "F", "F1", "foo", "__Foo", "_", ""}) {
    EXPECT_FALSE(port::is_type_case(name)) << name;
  }
}

TEST(TextRules, AliasesAType) {
  // An alias is accepted when it is a name, a dotted name, a subscript or a '|' union, possibly
  // with leading blanks or a closing ';'. Calls, literals, None, keyword-led expressions, a
  // trailing dot, a bracket at the start and blank text are refused.
  for (const char* rhs : {"int", "list[int]", "int | None", "np.ndarray", "typing.Dict[str, int]",
                          "  _T", "std.mem.Allocator;"}) {
    EXPECT_TRUE(port::aliases_a_type(rhs)) << rhs;
  }
  for (const char* rhs : {"dict()", "pkg.make()", "42", "None", "lambda x: x", "pkg.", "", "  ",
                          "'text'", "[int]", "@This()", "not x", "await f"}) {
    EXPECT_FALSE(port::aliases_a_type(rhs)) << rhs;
  }
}

// ---------------------------------------------------------------------------------------------
// Recognisers

struct DeclRow {
  std::string line;
  // Comparing describe() text, rather than Decl fields, lets one string state name, kind and
  // exportedness together.
  std::string expected;  // describe() of the result
};

// Feeds every row's line through one recogniser and names the line when its description differs.
void check_rows(port::Recogniser recognise, const std::vector<DeclRow>& rows) {
  for (const DeclRow& row : rows) {
    EXPECT_EQ(describe(recognise(row.line)), row.expected) << "line: \"" << row.line << "\"";
  }
}

TEST(Recognisers, Go) {
  // Only a column-0 "func " or "type " followed by a space is a declaration; a tab after func,
  // indentation, a grouped "type (" and an anonymous func all give nothing. A receiver makes a
  // method, and a capital first letter, including a non-ASCII one, makes the name exported.
  check_rows(port::go_decl,
             {
                 {"func (s *Server) Start(ctx context.Context) error {", "Start method exported"},
                 {"func main() {", "main function unexported"},
                 {"type handler struct {", "handler type unexported"},
                 {"type (", "nothing"},
                 {"func(x int) {}", "nothing"},
                 {"func\tF()", "nothing"},
                 {"    func F()", "nothing"},
                 {"\tName string", "nothing"},
                 {"func (broken receiver", "nothing"},
                 {"func   Spaced()", "Spaced function exported"},
                 {"func Élan()", "Élan function exported"},
                 {"var X = 1", "nothing"},
                 {"// func F()", "nothing"},
                 {"", "nothing"},
             });
}

TEST(Recognisers, TypeScript) {
  // Top-level names are exported only with `export`. Indented lines are class members and count as
  // exported unless marked private or protected. An arrow function bound to a const is a function,
  // but a plain constant value is not. Constructors, control flow, signatures without a body and
  // comment lines give nothing.
  check_rows(port::ts_decl,
             {
                 {"export function load(path: string) {", "load function exported"},
                 {"function local() {", "local function unexported"},
                 {"export default class App {", "App type exported"},
                 {"export const fetchUser = async (id) => {", "fetchUser function exported"},
                 {"const handler = <T>(x: T) => x", "handler function unexported"},
                 {"export const LIMIT = 10", "nothing"},
                 {"export const run =", "nothing"},
                 {"  async render(): Promise<void> {", "render method exported"},
                 {"  private update<T>(v: T) {", "update method unexported"},
                 {"  *items() {", "items method exported"},
                 {"  constructor(private x: number) {", "nothing"},
                 {"  if (x) {", "nothing"},
                 {"  value = () => {", "nothing"},
                 {"export function* gen() {", "gen function exported"},
                 {"function *gen() {", "gen function unexported"},
                 {"export interface Props {", "Props type exported"},
                 {"declare namespace NS {", "NS type exported"},
                 {"export type Id = string;", "Id type exported"},
                 {"const slow = async(x) => x", "slow function unexported"},
                 {"  function inner() {", "inner function exported"},
                 {"  class Inner {", "nothing"},
                 {"  protected static make(): X {", "make method unexported"},
                 {"  render(): void;", "nothing"},
                 {"  } else if (y) {", "nothing"},
                 {" * text", "nothing"},
                 {" */", "nothing"},
                 {"*", "nothing"},
                 {"// function x() {", "nothing"},
                 {"/* function x() { */", "nothing"},
                 {"export", "nothing"},
                 {"export default", "nothing"},
                 {"import { x } from 'y'", "nothing"},
                 {"", "nothing"},
             });
}

TEST(Recognisers, Zig) {
  // Only `pub` exports, so `export fn` is unexported. A const is a type when its value is a
  // struct, enum, error set, opaque or packed struct, or when it aliases a type. An indented fn is
  // a method, while an indented const, a var, a test block and `@This()` give nothing.
  check_rows(port::zig_decl,
             {
                 {"pub const Point = struct {", "Point type exported"},
                 {"const Allocator = std.mem.Allocator;", "Allocator type unexported"},
                 {"const Error = error{ Oops };", "Error type unexported"},
                 {"const max_len = 64;", "nothing"},
                 {"const Self = @This();", "nothing"},
                 {"pub fn init() Self {", "init function exported"},
                 {"    pub fn deinit(self: *Self) void {", "deinit method exported"},
                 {"export fn add(a: i32, b: i32) i32 {", "add function unexported"},
                 {"pub inline fn fast() void {", "fast function exported"},
                 {"const Tag = enum(u8) {", "Tag type unexported"},
                 {"const Node = packed struct {", "Node type unexported"},
                 {"const S = structure;", "nothing"},
                 {"const Opaque = opaque", "Opaque type unexported"},
                 {"    const Inner = struct {", "nothing"},
                 {"const Point", "nothing"},
                 {"var Global = struct {};", "nothing"},
                 {"test \"x\" {", "nothing"},
                 {"// pub fn hidden() void {", "nothing"},
                 {"pub", "nothing"},
                 {"", "nothing"},
             });
}

TEST(Recognisers, Swift) {
  // Attributes such as @MainActor and @objc are skipped. A name is exported unless private or
  // fileprivate appears, and private(set) counts as private. An indented func is a method. init,
  // extension and nested types give nothing, and a typealias is an exported type.
  check_rows(
      port::swift_decl,
      {
          {"@MainActor final class ViewModel: ObservableObject {", "ViewModel type exported"},
          {"    @objc private func tap(_ sender: Any) {", "tap method unexported"},
          {"    class func make() -> Self {", "make method exported"},
          {"fileprivate func tidy() {", "tidy function unexported"},
          {"    init(x: Int) {", "nothing"},
          {"extension Foo {", "nothing"},
          {"    struct Inner {", "nothing"},
          {"    private(set) func set() {", "set method unexported"},
          {"public protocol Drawable {", "Drawable type exported"},
          {"typealias Handler = (Int) -> Void", "Handler type exported"},
          {"class Foo {", "Foo type exported"},
          {"public func", "nothing"},
          {"func (", "nothing"},
          {"var x = 1", "nothing"},
          {"", "nothing"},
      });
}

TEST(Recognisers, Kotlin) {
  // Generic parameters and an extension receiver such as `List<T>.` are skipped to reach the name.
  // `fun interface` is a type, but `fun interfaceFoo` is an ordinary function. private and
  // protected unexport, and an indented class or a companion object gives nothing.
  check_rows(port::kotlin_decl,
             {
                 {"fun <T> List<T>.second(): T = this[1]", "second function exported"},
                 {"private fun String.shout() = uppercase()", "shout function unexported"},
                 {"data class User(val name: String)", "User type exported"},
                 {"fun interface Listener {", "Listener type exported"},
                 {"    override fun onCreate(state: Bundle?) {", "onCreate method exported"},
                 {"    companion object {", "nothing"},
                 {"val x = 1", "nothing"},
                 {"@JvmStatic fun main(args: Array<String>) {", "main function exported"},
                 {"protected open class Base", "Base type unexported"},
                 {"fun interfaceFoo() {", "interfaceFoo function exported"},
                 {"suspend fun <T : Any> Flow<T>.collectAll() {", "collectAll function exported"},
                 {"enum class Color {", "Color type exported"},
                 {"typealias Name = String", "Name type exported"},
                 {"    class Nested", "nothing"},
                 {"// fun hidden()", "nothing"},
                 {" * fun doc()", "nothing"},
                 {"private", "nothing"},
                 {"", "nothing"},
             });
}

TEST(Recognisers, Python) {
  // A leading underscore unexports. Names starting with "__" give nothing, while "_" alone is a
  // function. A capitalised name assigned a type, an annotation with TypeAlias, or a `type`
  // statement is an alias. An all-caps constant, a call, augmented assignment, comparison, walrus
  // and any indented alias give nothing.
  check_rows(port::python_decl,
             {
                 {"async def fetch(url):", "fetch function exported"},
                 {"    def _helper(self):", "_helper method unexported"},
                 {"    def __init__(self):", "nothing"},
                 {"class Foo(Base):", "Foo type exported"},
                 {"UserId = int", "UserId type exported"},
                 {"Handler: TypeAlias = Callable[[int], None]", "Handler type exported"},
                 {"handler: typing.TypeAlias = Callable", "handler type exported"},
                 {"type Pair[T] = tuple[T, T]", "Pair type exported"},
                 {"MAX_SIZE = 100", "nothing"},
                 {"Config = make_config()", "nothing"},
                 {"Total += Extra", "nothing"},
                 {"if Foo == Bar:", "nothing"},
                 {"_Private = int", "_Private type unexported"},
                 {"def _(x):", "_ function unexported"},
                 {"def __(x):", "nothing"},
                 {"def __mangled(x):", "nothing"},
                 {"    async def run(self):", "run method exported"},
                 {"    class Inner:", "nothing"},
                 {"    Alias = int", "nothing"},
                 {"Pair[T] = tuple", "nothing"},
                 {"x: int = 5", "nothing"},
                 {"Id: int = 5", "nothing"},
                 {"(Foo := int)", "nothing"},
                 {"Flag != Other", "nothing"},
                 {"__Meta = type", "nothing"},
                 {"type Json = dict[str, Json]", "Json type exported"},
                 {"type = 3", "nothing"},
                 {"# class Foo:", "nothing"},
                 {"", "nothing"},
             });
}

// Lines pieced together from keywords and punctuation: a recogniser never yields an empty name
// and never reads past its line, whatever the mix.
TEST(Recognisers, ArbitraryLinesNeverYieldAnEmptyName) {
  // The pieces mix keywords, operators, comment markers, Unicode spaces, letters whose lowercase
  // form grows, digits and a carriage return. This lets each recogniser meet inputs that are cut
  // off at any point.
  const std::vector<std::string> pieces = {
      "func ",   "type ",  "def ",     "class ",     "fun ",      "fn ", "const ", "pub ",
      "export ", "async ", "private ", "interface ", "@x ",       "(",   ")",      "*",
      "=",       "==",     "<",        ">",          ".",         ":",   "[",      "{",
      " ",       "\t",     "\u3000",   "_",          "__",        "é",   "İ",      "X",
      "y",       "9",      "//",       "#",          "TypeAlias", "\r"};
  // A linear congruential step with a fixed seed, wrapping modulo 2^32 in uint32_t. Every run
  // builds the same 20000 lines, so a failure can be reproduced.
  std::uint32_t state = 12345;
  const auto next = [&] { return state = state * 1103515245u + 12345u; };
  const port::Recogniser recognisers[] = {port::go_decl,    port::ts_decl,     port::zig_decl,
                                          port::swift_decl, port::kotlin_decl, port::python_decl};
  for (int n = 0; n < 20000; ++n) {
    std::string line;
    // The piece count, from 0 to 7, is drawn once when the loop starts. Piece indices use the bits
    // above the lowest eight, because the low bits of such a generator repeat with short periods.
    for (std::uint32_t k = next() % 8; k > 0; --k) line += pieces[(next() >> 8) % pieces.size()];
    for (const port::Recogniser recognise : recognisers) {
      const auto found = recognise(line);
      // A result must either be absent or carry a non-empty name; an empty name would later
      // normalise to "" and match other empty names.
      ASSERT_TRUE(!found || !found->name.empty()) << "line: \"" << line << "\"";
    }
    // Normalisation must be idempotent on any text, because compare and check_real_tree apply it
    // to norms that are already normalised.
    ASSERT_EQ(port::normalise_name(port::normalise_name(line)), port::normalise_name(line))
        << "line: \"" << line << "\"";
  }
}

// ---------------------------------------------------------------------------------------------
// Lexical survey

// "name@file" for each symbol, in survey order.
std::vector<std::string> sites(const Survey& survey) {
  // Lists sites in survey order, which is by norm, then file, then line order within a file.
  std::vector<std::string> out;
  for (const Symbol& s : survey.symbols) out.push_back(s.name + "@" + s.file);
  return out;
}

// A failed survey is recorded as a test failure with its message, and an empty Survey is returned
// so the caller's later checks still run rather than crash.
Survey survey_ok(std::expected<Survey, fsys::IoError> result) {
  EXPECT_TRUE(result.has_value()) << (result ? "" : result.error().message);
  return result ? std::move(*result) : Survey{};
}

TEST(SurveyLexical, EmptyTreesKeepTheLabel) {
  support::TempDir dir;
  dir.write("notes.txt", "func Foo() {}\n");
  // notes.txt has no Go extension, so it is never read; the label still reaches the empty survey.
  const Survey survey = survey_ok(port::survey_go_dir(dir.path(), "my label"));
  EXPECT_EQ(survey.label, "my label");
  EXPECT_TRUE(survey.symbols.empty());
}

TEST(SurveyLexical, WalksByTheProfileRules) {
  support::TempDir dir;
  dir.write("vendor/v.go", "func Vendored() {}\n");
  dir.write("vendor/v.ts", "export function vendored() {}\n");
  dir.write(".github/x.go", "func Hidden() {}\n");
  dir.write("a/.hidden/x.go", "func DeepHidden() {}\n");
  dir.write("a/b/vendor/x.go", "func DeepVendored() {}\n");
  dir.write(".config.go", "func Dotfile() {}\n");
  dir.write("b/x.go", "func Same() {}\n");
  dir.write("a/x.go", "func Same() {}\nfunc Other() {}\n");
  dir.write("a/x_test.go", "func InTest() {}\n");
  const Survey go = survey_ok(port::survey_go_dir(dir.path(), "go"));
  // The order is by norm and then file: "dotfile" < "other" < "same", and a/x.go sorts before
  // b/x.go.
  EXPECT_EQ(sites(go), (std::vector<std::string>{"Dotfile@.config.go", "Other@a/x.go",
                                                 "Same@a/x.go", "Same@b/x.go"}));
  const Survey ts = survey_ok(port::survey_ts_dir(dir.path(), "ts"));
  EXPECT_EQ(sites(ts), (std::vector<std::string>{"vendored@vendor/v.ts"}));
}

// The exclusion rules apply only below the root, so a root named .hidden or vendor, with or
// without a trailing slash, is walked. Paths are recorded relative to it.
TEST(SurveyLexical, RootIsWalkedWhateverItsName) {
  support::TempDir dir;
  dir.write(".hidden/x.go", "func A() {}\n");
  dir.write("vendor/y.go", "func B() {}\n");
  EXPECT_EQ(sites(survey_ok(port::survey_go_dir(dir / ".hidden", "h"))),
            (std::vector<std::string>{"A@x.go"}));
  EXPECT_EQ(sites(survey_ok(port::survey_go_dir(dir / "vendor/", "v"))),
            (std::vector<std::string>{"B@y.go"}));
}

TEST(SurveyLexical, SymbolRecordsAndOrder) {
  support::TempDir dir;
  // Three spellings of one name in one file stay in line order; the other file sorts after.
  dir.write("z.go", "func getURL() {}\nfunc GetUrl() {}\ntype get_url int\n");
  dir.write("m/a.go", "func (r *R) GetURL() {}\n");
  const Survey survey = survey_ok(port::survey_go_dir(dir.path(), "t"));
  // Each row gives name, norm, file relative to the root, exported, and kind.
  const std::vector<Symbol> expected = {
      {"GetURL", "get_url", "m/a.go", true, M},
      {"getURL", "get_url", "z.go", false, F},
      {"GetUrl", "get_url", "z.go", true, F},
      {"get_url", "get_url", "z.go", false, T},
  };
  EXPECT_EQ(survey.symbols, expected);
}

// Lines handed to the recorder by the survey.
std::vector<std::string>& recorded() {
  // A static vector is needed because the recogniser is a plain function pointer that cannot
  // capture; each row clears it before surveying.
  static std::vector<std::string> lines;
  return lines;
}
// A recogniser that records each line it is given and never reports a declaration, which exposes
// exactly how the survey splits a file.
std::optional<Decl> record_line(std::string_view line) {
  recorded().emplace_back(line);
  return std::nullopt;
}

TEST(SurveyLexical, LineSplitting) {
  struct Row {
    std::string content;
    std::vector<std::string> lines;
  };
  // Lines end at '\n', and one '\r' just before it is dropped. A lone '\r' stays part of the line.
  // A final newline adds no empty line, and an empty file gives no lines.
  const Row rows[] = {
      {"a\nb", {"a", "b"}},       {"a\nb\n", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}}, {"a\rb\n", {"a\rb"}},
      {"a\r\r\n", {"a\r"}},       {"last\r", {"last\r"}},
      {"\n\n", {"", ""}},         {"", {}},
  };
  for (const Row& row : rows) {
    support::TempDir dir;
    dir.write("f.txt", row.content);
    recorded().clear();
    // The first predicate returns true for every path and the second returns false for every path,
    // so f.txt reaches record_line whatever its extension.
    const auto survey = port::survey_lexical(
        dir.path(), "l", [](std::string_view) { return true; },
        [](std::string_view) { return false; }, record_line);
    ASSERT_TRUE(survey.has_value());
    EXPECT_EQ(recorded(), row.lines) << "content: \"" << row.content << "\"";
  }
}

// Bytes in directory and file names that are not UTF-8 become U+FFFD in the recorded path, so the
// survey text stays UTF-8.
TEST(SurveyLexical, NamesThatAreNotUtf8) {
  support::TempDir dir;
  dir.write("d\xFF/x\xFE.py", "def run():\n");
  const Survey survey = survey_ok(port::survey_python_dir(dir.path(), "p"));
  EXPECT_EQ(sites(survey), (std::vector<std::string>{"run@d\uFFFD/x\uFFFD.py"}));
}

TEST(SurveyLexical, SymbolicLinks) {
  support::TempDir dir;
  dir.write("real/inner.go", "func Inner() {}\n");
  dir.write("real/target.txt", "func Linked() {}\n");
  dir.symlink("real", "linkdir");             // a link to a directory is never entered
  dir.symlink("real/target.txt", "file.go");  // a link to a file is read through
  const Survey survey = survey_ok(port::survey_go_dir(dir.path(), "s"));
  EXPECT_EQ(sites(survey), (std::vector<std::string>{"Inner@real/inner.go", "Linked@file.go"}));
}

// Any failure ends the survey with an error and no partial result. A failing root gives the bare
// OS message, while a failing file's message is prefixed with its full path.
TEST(SurveyLexical, FailuresAbortTheWholeSurvey) {
  struct Row {
    const char* what;
    void (*setup)(const support::TempDir&);
    std::string root;     // relative to the scratch directory
    std::string failure;  // the error's text, with the scratch directory as "@"
  };
  const Row rows[] = {
      {"missing root", [](const support::TempDir&) {}, "nope",
       "No such file or directory (os error 2)"},
      {"root is a file", [](const support::TempDir& d) { d.write("f.go", ""); }, "f.go",
       "Not a directory (os error 20)"},
      {"a file whose read fails (a process's own memory at address 0)",
       [](const support::TempDir& d) { d.symlink("/proc/self/mem", "b/mem.go"); }, "",
       "@/b/mem.go: Input/output error (os error 5)"},
  };
  for (const Row& row : rows) {
    support::TempDir dir;
    row.setup(dir);
    // An empty root in a row means the scratch directory itself.
    const auto survey = port::survey_go_dir(row.root.empty() ? dir.path() : dir / row.root, "x");
    ASSERT_FALSE(survey.has_value()) << row.what;
    std::string failure = row.failure;
    // The scratch path is only known at run time, so it is spliced in where the expected text
    // starts with '@'.
    if (failure.starts_with('@')) failure.replace(0, 1, dir.path());
    EXPECT_EQ(survey.error().text(), failure) << row.what;
  }
}

// A file that is not UTF-8 cannot be source text, and an accepted name that is no regular file
// once links are followed is no source file: both are left out, and the others are surveyed.
TEST(SurveyLexical, WhatIsPassedOver) {
  struct Row {
    const char* what;
    void (*setup)(const support::TempDir&);
  };
  const Row rows[] = {
      {"content not UTF-8 (a UTF-16 fixture)",
       [](const support::TempDir& d) {
         // The explicit length of 8 is needed because the literal holds NUL bytes, and a NUL would
         // end a const char* string early.
         d.write("b/bad.go", std::string("\xFF\xFE") + std::string("f\0u\0n\0c\0", 8));
       }},
      {"Latin-1 in a comment",
       [](const support::TempDir& d) { d.write("b/bad.go", "// caf\xE9\n"); }},
      {"link to a directory with an accepted name",
       [](const support::TempDir& d) {
         d.mkdir("pkg");
         // A link named like a Go file but pointing at a directory is no source file once the link
         // is followed.
         d.symlink("pkg", "pkg.go");
       }},
      {"dangling link", [](const support::TempDir& d) { d.symlink("gone", "x.go"); }},
      {"fifo, refused at once rather than waited on",
       [](const support::TempDir& d) { ASSERT_EQ(::mkfifo((d / "p.go").c_str(), 0600), 0); }},
  };
  for (const Row& row : rows) {
    support::TempDir dir;
    dir.write("a/good.go", "func Good() {}\n");
    dir.write("z.go", "func Last() {}\n");
    row.setup(dir);
    // Whatever entry a row adds, the two good files on either side of it are still surveyed.
    EXPECT_EQ(sites(survey_ok(port::survey_go_dir(dir.path(), "x"))),
              (std::vector<std::string>{"Good@a/good.go", "Last@z.go"}))
        << row.what;
  }
  // Content that is not UTF-8 in a file the profile does not read is never looked at.
  support::TempDir dir;
  // Only files the profile accepts are read, so bad.txt neither fails the survey nor appears in
  // it.
  dir.write("bad.txt", "\xFF");
  dir.write("ok.go", "func Ok() {}\n");
  EXPECT_EQ(sites(survey_ok(port::survey_go_dir(dir.path(), "x"))),
            (std::vector<std::string>{"Ok@ok.go"}));
}

// ---------------------------------------------------------------------------------------------
// Rust surveys

TEST(FromRust, ConvertsFunctionsAndTypes) {
  using dodureriradi::SurveyedFile;
  using dodureriradi::SurveyedFn;
  using dodureriradi::SurveyedType;
  // check_it is marked as a test and does not appear in the survey; every other function and type
  // does.
  SurveyedFile lib{.path = "src/lib.rs"};
  lib.fns = {
      SurveyedFn{.name = "check_it", .is_test = true},
      SurveyedFn{.name = "main", .exposed = true},
      SurveyedFn{.name = "new", .vis = "pub", .is_pub = true, .exposed = true, .is_method = true},
      SurveyedFn{.name = "Helper", .vis = "pub(crate)", .exposed = true},
      SurveyedFn{.name = "quiet"},
  };
  lib.types = {SurveyedType{.name = "Helper", .kind = "struct", .vis = "pub(crate)"},
               SurveyedType{.name = "Config", .kind = "struct", .vis = "pub", .is_pub = true}};
  SurveyedFile a{.path = "src/a.rs"};
  a.fns = {SurveyedFn{.name = "helper"}};
  // A function counts as exported when exposed is set, as main and the pub(crate) Helper show. A
  // type counts as exported only when is_pub is set, which is why the pub(crate) Helper type is
  // unexported. Method kind comes from is_method. The output is sorted by norm and file, whatever
  // the order of the files given.
  const Survey survey = Survey::from_rust({a, lib}, "rust");
  const std::vector<Symbol> expected = {
      {"Config", "config", "src/lib.rs", true, T}, {"helper", "helper", "src/a.rs", false, F},
      {"Helper", "helper", "src/lib.rs", true, F}, {"Helper", "helper", "src/lib.rs", false, T},
      {"main", "main", "src/lib.rs", true, F},     {"new", "new", "src/lib.rs", true, M},
      {"quiet", "quiet", "src/lib.rs", false, F},
  };
  EXPECT_EQ(survey.label, "rust");
  EXPECT_EQ(survey.symbols, expected);
  // An empty list of files gives a survey with no symbols.
  EXPECT_TRUE(Survey::from_rust({}, "none").symbols.empty());
}

// ---------------------------------------------------------------------------------------------
// Comparison

// A survey in its own order from (name, file, kind, exported) rows.
struct Sym {
  std::string name, file;
  // By default a row is an exported function, so most rows need only a name and a file.
  SymbolKind kind = F;
  bool exported = true;
};
// Builds a survey as survey_lexical orders one. A stable sort by (norm, file) keeps the row order
// among ties, just as a real survey keeps line order within a file.
Survey make_survey(std::string label, const std::vector<Sym>& rows) {
  Survey survey{std::move(label), {}};
  for (const Sym& r : rows) {
    survey.symbols.push_back({r.name, port::normalise_name(r.name), r.file, r.exported, r.kind});
  }
  std::stable_sort(survey.symbols.begin(), survey.symbols.end(),
                   [](const Symbol& a, const Symbol& b) {
                     return std::tie(a.norm, a.file) < std::tie(b.norm, b.file);
                   });
  return survey;
}

// The same function name in files f0.x .. f{n-1}.x.
std::vector<Sym> in_files(const std::string& name, int n) {
  std::vector<Sym> out;
  // Files are named f0.x up to f{n-1}.x; with n = 0 the name is declared nowhere.
  for (int i = 0; i < n; ++i) out.push_back({name, "f" + std::to_string(i) + ".x"});
  return out;
}

// Only norms are compared, so a test of list order does not depend on which spelling was chosen.
std::vector<std::string> norms(const std::vector<PortItem>& items) {
  std::vector<std::string> out;
  for (const PortItem& item : items) out.push_back(item.norm);
  return out;
}

// "missing/added/inherited/introduced/resolved" membership of one name.
std::string lists_of(const port::PortReport& r, const std::string& norm) {
  std::string out;
  const auto mark = [&](const std::vector<PortItem>& items, const char* tag) {
    for (const PortItem& i : items) {
      if (i.norm == norm) out += out.empty() ? tag : std::string(",") + tag;
    }
  };
  mark(r.missing, "missing");
  mark(r.added, "added");
  mark(r.inherited, "inherited");
  mark(r.introduced, "introduced");
  mark(r.resolved, "resolved");
  return out.empty() ? "none" : out;
}

TEST(Compare, EmptySurveys) {
  // The labels are copied into the report even when both surveys are empty.
  const auto r = port::compare(make_survey("old", {}), make_survey("new", {}));
  EXPECT_TRUE(r.missing.empty() && r.added.empty() && r.inherited.empty() && r.introduced.empty() &&
              r.resolved.empty());
  EXPECT_EQ(r.old_label, "old");
  EXPECT_EQ(r.new_label, "new");

  const Survey some = make_survey(
      "s",
      {{"zeta", "a.go", F, true}, {"alpha", "a.go", F, false}, {"Dup", "a.go"}, {"dup", "b.go"}});
  const auto from_nothing = port::compare(make_survey("old", {}), some);
  // Dup and dup normalise alike and sit in two files, so from nothing they are both added and
  // introduced. added is sorted by name.
  EXPECT_EQ(norms(from_nothing.added), (std::vector<std::string>{"alpha", "dup", "zeta"}));
  EXPECT_EQ(norms(from_nothing.introduced), (std::vector<std::string>{"dup"}));
  EXPECT_TRUE(from_nothing.missing.empty() && from_nothing.inherited.empty() &&
              from_nothing.resolved.empty());

  const auto to_nothing = port::compare(some, make_survey("new", {}));
  // missing puts exported names first (dup, zeta) and the unexported alpha last. missing_exported
  // returns pointers to the exported items, so index 1 is zeta.
  EXPECT_EQ(norms(to_nothing.missing), (std::vector<std::string>{"dup", "zeta", "alpha"}));
  ASSERT_EQ(to_nothing.missing_exported().size(), 2u);
  EXPECT_EQ(to_nothing.missing_exported()[1]->norm, "zeta");
  EXPECT_TRUE(to_nothing.added.empty() && to_nothing.introduced.empty() &&
              to_nothing.inherited.empty() && to_nothing.resolved.empty());
}

TEST(Compare, DuplicationByFileCounts) {
  struct Row {
    int old_files, new_files;
    std::string lists;
  };
  // A name is duplicated when it is declared in 2 to 4 files; in 5 or more files it is not.
  // "inherited" means duplicated in both trees, "introduced" duplicated only in the new tree, and
  // "resolved" duplicated only in the old tree while still present in the new. For example, 3 -> 6
  // counts as resolved because 6 files are no longer a duplicate. A name gone from the new tree is
  // only missing, even if it was duplicated before.
  const Row rows[] = {
      {1, 1, "none"},       {3, 3, "inherited"}, {3, 1, "resolved"},
      {1, 3, "introduced"}, {3, 6, "resolved"},  {6, 3, "introduced"},
      {5, 5, "none"},       {4, 4, "inherited"}, {0, 2, "added,introduced"},
      {0, 1, "added"},      {2, 0, "missing"},
  };
  for (const Row& row : rows) {
    // Both surveys use the same file names, so only the counts differ from row to row.
    const auto r = port::compare(make_survey("o", in_files("name", row.old_files)),
                                 make_survey("n", in_files("name", row.new_files)));
    EXPECT_EQ(lists_of(r, "name"), row.lists) << row.old_files << " -> " << row.new_files;
  }
}

TEST(Compare, MatchingAndKinds) {
  // getURL and get_url match: neither lost nor new.
  auto r = port::compare(make_survey("o", {{"getURL", "a.go"}}),
                         make_survey("n", {{"get_url", "a.py"}}));
  EXPECT_EQ(lists_of(r, "get_url"), "none");

  // Methods never make a name duplicated, but are still names.
  r = port::compare(
      make_survey("o", {{"run", "a", M}, {"run", "b", M}, {"run", "c", M}, {"stop", "a", M}}),
      make_survey("n", {{"run", "a", M}, {"run", "b", M}, {"start", "x", M}}));
  EXPECT_EQ(lists_of(r, "run"), "none");
  EXPECT_EQ(lists_of(r, "stop"), "missing");
  EXPECT_EQ(lists_of(r, "start"), "added");

  // A type Parser and a function parser share a name, so the old tree duplicates it.
  r = port::compare(make_survey("o", {{"Parser", "a.go", T}, {"parser", "b.go", F}}),
                    make_survey("n", {{"Parser", "p.py", T}}));
  ASSERT_EQ(r.resolved.size(), 1u);
  EXPECT_EQ(r.resolved[0], (PortItem{"parser", "Parser", {"a.go", "b.go"}, {"p.py"}, true}));

  // File lists count methods too; the duplication judgement does not.
  r = port::compare(make_survey("o", {{"f", "a"}, {"f", "b"}, {"f", "c", M}}),
                    make_survey("n", {{"f", "a"}, {"f", "b"}}));
  ASSERT_EQ(r.inherited.size(), 1u);
  EXPECT_EQ(r.inherited[0].old_files, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(Compare, ChosenSymbol) {
  // Declared in both: name and flag come from the new tree's first symbol (file order first).
  auto r = port::compare(
      make_survey("o", {{"GetUrl", "a", F, true}, {"GetUrl", "b", F, true}}),
      make_survey("n", {{"GetURL", "b", F, true}, {"get_url", "a", F, false}, {"GetUrl", "c"}}));
  ASSERT_EQ(r.inherited.size(), 1u);
  EXPECT_EQ(r.inherited[0], (PortItem{"get_url", "get_url", {"a", "b"}, {"a", "b", "c"}, false}));

  // Not carried over: from the old tree; within a file, the first in line order.
  r = port::compare(make_survey("o", {{"Lost", "b"}, {"LOST", "a", F, false}, {"lost", "a"}}),
                    make_survey("n", {}));
  ASSERT_EQ(r.missing.size(), 1u);
  EXPECT_EQ(r.missing[0], (PortItem{"lost", "LOST", {"a", "b"}, {}, false}));
}

TEST(Compare, ListOrders) {
  // Missing: exported first, each group by name.
  auto r = port::compare(make_survey("o", {{"alpha", "a", F, false},
                                           {"zeta", "a", F, true},
                                           {"beta", "a", F, true},
                                           {"gamma", "a", F, false}}),
                         make_survey("n", {}));
  EXPECT_EQ(norms(r.missing), (std::vector<std::string>{"beta", "zeta", "alpha", "gamma"}));
  EXPECT_EQ(r.missing_exported().size(), 2u);

  // Introduced: by file count, then names of both trees before names new in the rewrite.
  std::vector<Sym> old_rows = {{"zzz", "f0.x"}, {"bbb", "f0.x"}};
  std::vector<Sym> new_rows;
  const std::vector<std::pair<std::string, int>> new_counts = {
      {"zzz", 3}, {"aaa", 3}, {"bbb", 2}, {"ccc", 4}};
  for (const auto& [name, n] : new_counts) {
    for (const Sym& s : in_files(name, n)) new_rows.push_back(s);
  }
  r = port::compare(make_survey("o", old_rows), make_survey("n", new_rows));
  // ccc leads with 4 files. zzz and aaa tie at 3, and zzz, which both trees have, comes before the
  // new aaa. bbb comes last with 2.
  EXPECT_EQ(norms(r.introduced), (std::vector<std::string>{"ccc", "zzz", "aaa", "bbb"}));
  EXPECT_EQ(norms(r.added), (std::vector<std::string>{"aaa", "ccc"}));
  // One name on two lists is the same item in each.
  EXPECT_EQ(r.added[0], r.introduced[2]);

  // Inherited: by the larger of the two file counts, ties by name.
  old_rows.clear();
  new_rows.clear();
  // The tuples give each name's old and new file counts. The larger count decides the order: four
  // has 4, also3 and three tie at 3 and are ordered by name, and two has 2.
  const std::vector<std::tuple<std::string, int, int>> counts = {
      {"two", 2, 2}, {"four", 2, 4}, {"three", 3, 2}, {"also3", 3, 3}};
  for (const auto& [name, o, n] : counts) {
    for (const Sym& s : in_files(name, o)) old_rows.push_back(s);
    for (const Sym& s : in_files(name, n)) new_rows.push_back(s);
  }
  r = port::compare(make_survey("o", old_rows), make_survey("n", new_rows));
  EXPECT_EQ(norms(r.inherited), (std::vector<std::string>{"four", "also3", "three", "two"}));
}

// ---------------------------------------------------------------------------------------------
// JSON document

TEST(PortJson, WorkedExample) {
  // The document is indented by two spaces. Only the old side lists its inventory. A missing item
  // carries both file lists, and every empty list is written as [].
  const Survey old_survey = make_survey("old", {{"ParseHeader", "codec/header.go", F, true}});
  const Survey new_survey = make_survey("new", {});
  const std::string expected = R"({
  "old": {
    "label": "old",
    "symbols": 1,
    "inventory": [
      {
        "name": "ParseHeader",
        "norm": "parse_header",
        "file": "codec/header.go",
        "exported": true
      }
    ]
  },
  "new": {
    "label": "new",
    "symbols": 0
  },
  "missing": [
    {
      "name": "ParseHeader",
      "norm": "parse_header",
      "exported": true,
      "old_files": [
        "codec/header.go"
      ],
      "new_files": []
    }
  ],
  "added": [],
  "inherited_duplication": [],
  "introduced_duplication": [],
  "resolved_duplication": []
})";
  EXPECT_EQ(port::to_json(old_survey, new_survey, port::compare(old_survey, new_survey)), expected);
}

TEST(PortJson, EmptyOldTreeAndSharedNames) {
  const Survey old_survey = make_survey("a", {});
  const Survey new_survey = make_survey("b", {{"x", "n.go"}});
  const std::string doc =
      port::to_json(old_survey, new_survey, port::compare(old_survey, new_survey));
  // The inventory comes from the old survey even when it is empty, and the new side shows only its
  // label and count.
  EXPECT_NE(doc.find("  \"old\": {\n    \"label\": \"a\",\n    \"symbols\": 0,\n"
                     "    \"inventory\": []\n  },\n  \"new\": {\n    \"label\": \"b\",\n"
                     "    \"symbols\": 1\n  },\n  \"missing\": [],\n  \"added\": [\n"
                     "    {\n      \"name\": \"x\",\n      \"norm\": \"x\",\n"
                     "      \"exported\": true,\n      \"old_files\": [],\n"
                     "      \"new_files\": [\n        \"n.go\"\n      ]\n    }\n  ],\n"),
            std::string::npos)
      << doc;
  // A survey compared with itself leaves every list empty.
  const std::string same =
      port::to_json(new_survey, new_survey, port::compare(new_survey, new_survey));
  EXPECT_NE(same.find("\"missing\": [],\n  \"added\": [],\n  \"inherited_duplication\": [],\n"
                      "  \"introduced_duplication\": [],\n  \"resolved_duplication\": []\n}"),
            std::string::npos)
      << same;
}

TEST(PortJson, StringEscapes) {
  // The label mixes every kind of character the writer treats differently, so one string tests
  // each escaping rule.
  const std::string label = "q\"b\\s/t\tn\nc\x01\x1b\x7f\b\f\r é";
  const Survey old_survey = make_survey(label, {});
  const std::string doc =
      port::to_json(old_survey, old_survey, port::compare(old_survey, old_survey));
  EXPECT_NE(doc.find(R"("label": "q\"b\\s/t\tn\nc\u0001\u001b)"
                     "\x7f"
                     R"(\b\f\r é",)"),
            std::string::npos)
      << doc;
  // A JSON reader gets the label back unchanged.
  EXPECT_EQ(nlohmann::json::parse(doc)["old"]["label"], label);
  // Text that is not UTF-8 cannot be written: the document is empty.
  const Survey bad = make_survey("bad\xFF", {});
  // The writer gives an empty string rather than a document holding invalid UTF-8; check_real_tree
  // relies on this to detect such text.
  EXPECT_EQ(port::to_json(bad, bad, port::compare(bad, bad)), "");
}

// ---------------------------------------------------------------------------------------------
// Port report

const std::string kSummaryOfNothing =
    "   0  not carried over (0 of them exported)\n"
    "   0  duplication INHERITED from the original\n"
    "   0  duplication INTRODUCED by the rewrite\n"
    "   0  duplication the rewrite already RESOLVED\n"
    "   0  new in the port\n\n";
// Every report ends with this line, whatever its sections.
const std::string kHeuristic =
    "A name match is a heuristic: a rename reads as one loss plus one addition.\n";

TEST(PortReport, WorkedExample) {
  // ParseConfig sits in two files on each side and is inherited. Open is matched by open, while
  // Flush and flushAll have no counterpart, and close is the one new name.
  const Survey legacy = make_survey("legacy", {{"ParseConfig", "a/config.go"},
                                               {"ParseConfig", "b/config.go"},
                                               {"Flush", "io/writer.go"},
                                               {"flushAll", "io/writer.go", F, false},
                                               {"Open", "io/file.go"}});
  const Survey rewrite = make_survey("rewrite", {{"parse_config", "a/config.py"},
                                                 {"parse_config", "b/config.py"},
                                                 {"open", "io/file.py"},
                                                 {"close", "io/file.py"}});
  const port::PortReport report = port::compare(legacy, rewrite);
  // The summary counts are right-aligned in four columns. Names are padded to 28 columns after a
  // two-space indent. The INHERITED section also lists the new tree's files on a "now:" line.
  const std::string head =
      "OLD  legacy  — 5 symbol(s)\n"
      "NEW  rewrite  — 4 symbol(s)\n"
      "\n"
      "   2  not carried over (1 of them exported)\n"
      "   1  duplication INHERITED from the original\n"
      "   0  duplication INTRODUCED by the rewrite\n"
      "   0  duplication the rewrite already RESOLVED\n"
      "   1  new in the port\n"
      "\n"
      "INHERITED — the original hid it in several places and so does the port:\n"
      "  parse_config                 2 file(s) → 2 file(s)\n"
      "      now: a/config.py, b/config.py\n"
      "\n";
  // Without --all, only exported missing names are listed and the heading points to --all; the
  // summary still counts both missing names.
  EXPECT_EQ(port::render_port(legacy, rewrite, report, false),
            head +
                "NOT CARRIED OVER — in the original, no counterpart in the port (exported only; "
                "--all for the rest):\n"
                "  Flush                        io/writer.go\n"
                "\n" +
                kHeuristic);
  EXPECT_EQ(port::render_port(legacy, rewrite, report, true),
            head +
                "NOT CARRIED OVER — in the original, no counterpart in the port:\n"
                "  Flush                        io/writer.go\n"
                "  flushAll                     io/writer.go\n"
                "\n" +
                kHeuristic);
}

// Reports made by hand, to reach the limits of each section.
PortItem item(std::string name, std::vector<std::string> old_files,
              std::vector<std::string> new_files = {}, bool exported = true) {
  // The norm is derived from the name, as a real comparison would derive it, so hand-made items
  // match normalised ones.
  return {port::normalise_name(name), std::move(name), std::move(old_files), std::move(new_files),
          exported};
}
// Items are named n0 upward and each has the single old file "a", which ListLimits counts through
// the " a\n" line ending.
std::vector<PortItem> items(std::size_t n, bool exported = true) {
  std::vector<PortItem> out;
  for (std::size_t i = 0; i < n; ++i) {
    out.push_back(item("n" + std::to_string(i), {"a"}, {}, exported));
  }
  return out;
}

TEST(PortReport, Sections) {
  const Survey none = make_survey("x", {});
  // The OLD and NEW counts come from the surveys given, which here are empty, and the labels come
  // from the report.
  const std::string head = "OLD  old  — 0 symbol(s)\nNEW  new  — 0 symbol(s)\n\n";
  struct Row {
    const char* name;
    port::PortReport report;
    bool all = false;
    std::string text;  // after the OLD and NEW lines
  };
  // A section appears only when its list is non-empty. INTRODUCED shows the new file count and
  // files, and RESOLVED shows the old count with an arrow to the new one.
  const Row rows[] = {
      {.name = "nothing", .report = {}, .text = kSummaryOfNothing + kHeuristic},
      // New names are counted, never listed.
      {.name = "added",
       .report = {.added = {item("fresh", {}, {"n.py"})}},
       .text = "   0  not carried over (0 of them exported)\n"
               "   0  duplication INHERITED from the original\n"
               "   0  duplication INTRODUCED by the rewrite\n"
               "   0  duplication the rewrite already RESOLVED\n"
               "   1  new in the port\n\n" +
               kHeuristic},
      {.name = "introduced and resolved",
       .report = {.introduced = {item("twice", {"a.go"}, {"a.py", "b.py"})},
                  .resolved = {item("Once", {"a.go", "b.go", "c.go"}, {"a.py", "b.py"})}},
       .text = "   0  not carried over (0 of them exported)\n"
               "   0  duplication INHERITED from the original\n"
               "   1  duplication INTRODUCED by the rewrite\n"
               "   1  duplication the rewrite already RESOLVED\n"
               "   0  new in the port\n\n"
               "INTRODUCED — the rewrite made these duplicates, the original had one:\n"
               "  twice                        2 file(s): a.py, b.py\n\n"
               "RESOLVED — duplication the port already collapsed:\n"
               "  Once                         3 file(s) → 1\n\n" +
               kHeuristic},
      {.name = "nothing exported is lost",
       .report = {.missing = items(3, false)},
       .text = "   3  not carried over (0 of them exported)\n"
               "   0  duplication INHERITED from the original\n"
               "   0  duplication INTRODUCED by the rewrite\n"
               "   0  duplication the rewrite already RESOLVED\n"
               "   0  new in the port\n\n" +
               kHeuristic},
      {.name = "nothing exported is lost, --all",
       .report = {.missing = items(3, false)},
       .all = true,
       .text = "   3  not carried over (0 of them exported)\n"
               "   0  duplication INHERITED from the original\n"
               "   0  duplication INTRODUCED by the rewrite\n"
               "   0  duplication the rewrite already RESOLVED\n"
               "   0  new in the port\n\n"
               "NOT CARRIED OVER — in the original, no counterpart in the port:\n"
               "  n0                           a\n"
               "  n1                           a\n"
               "  n2                           a\n\n" +
               kHeuristic},
      // Counts wider than their column and names wider than theirs are written whole.
      {.name = "widths",
       .report = {.added = items(12345),
                  .inherited = {item(std::string(30, 'x'), {"a", "b"}, {"c", "d"})}},
       .text = "   0  not carried over (0 of them exported)\n"
               "   1  duplication INHERITED from the original\n"
               "   0  duplication INTRODUCED by the rewrite\n"
               "   0  duplication the rewrite already RESOLVED\n"
               "12345  new in the port\n\n"
               "INHERITED — the original hid it in several places and so does the port:\n"
               "  " +
               std::string(30, 'x') +
               " 2 file(s) → 2 file(s)\n"
               "      now: c, d\n\n" +
               kHeuristic},
      // Labels, names and files come from the input; their control characters cannot reach a
      // terminal.
      {.name = "control characters",
       .report = {.missing = {item("a\x1b", {"x\a.go", "y\x7f.go"})}},
       .text = "   1  not carried over (1 of them exported)\n"
               "   0  duplication INHERITED from the original\n"
               "   0  duplication INTRODUCED by the rewrite\n"
               "   0  duplication the rewrite already RESOLVED\n"
               "   0  new in the port\n\n"
               "NOT CARRIED OVER — in the original, no counterpart in the port (exported only; "
               "--all for the rest):\n"
               "  a\\u{1b}" +
               std::string(21, ' ') + " x\\u{7}.go, y\\u{7f}.go\n\n" + kHeuristic},
  };
  // Each row is copied so its report can take labels; the table itself is const.
  for (Row row : rows) {
    row.report.old_label = "old";
    row.report.new_label = "new";
    EXPECT_EQ(port::render_port(none, none, row.report, row.all), head + row.text) << row.name;
  }
  port::PortReport hostile;
  hostile.old_label = "\x1b[2J";
  hostile.new_label = "\r";
  EXPECT_EQ(port::render_port(make_survey("x", {{"f", "a"}}), none, hostile, false),
            "OLD  \\u{1b}[2J  — 1 symbol(s)\nNEW  \\u{d}  — 0 symbol(s)\n\n" + kSummaryOfNothing +
                kHeuristic);
}

// The names not carried over are listed up to 40, with the number left; the resolved ones up to
// 15, the rest unmentioned; the other sections have no limit.
TEST(PortReport, ListLimits) {
  const Survey none = make_survey("x", {});
  // Counts occurrences of a substring, resuming one byte past each match.
  const auto lines_in = [](const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
      ++n;
    }
    return n;
  };
  struct Row {
    std::size_t missing, resolved, introduced;
    std::size_t missing_lines, resolved_lines;
    std::string more;  // the line after the names not carried over, if any
  };
  // These rows sit at the limits and just past them: 40 missing names and 15 resolved ones are
  // listed in full, 41 and 16 show one fewer than given, and introduced names are listed without
  // limit.
  const Row rows[] = {
      {.missing = 40, .resolved = 15, .introduced = 50, .missing_lines = 40, .resolved_lines = 15},
      {.missing = 41,
       .resolved = 16,
       .introduced = 0,
       .missing_lines = 40,
       .resolved_lines = 15,
       .more = "  … and 1 more\n"},
      {.missing = 45,
       .resolved = 20,
       .introduced = 0,
       .missing_lines = 40,
       .resolved_lines = 15,
       .more = "  … and 5 more\n"},
  };
  for (const Row& row : rows) {
    port::PortReport report;
    report.missing = items(row.missing);
    for (std::size_t i = 0; i < row.resolved; ++i) {
      report.resolved.push_back(item("r" + std::to_string(i), {"a", "b"}, {"c"}));
    }
    for (std::size_t i = 0; i < row.introduced; ++i) {
      report.introduced.push_back(item("i" + std::to_string(i), {}, {"c", "d"}));
    }
    const std::string text = port::render_port(none, none, report, false);
    // Every row has its own count of missing names, so that count identifies the row in a failure
    // message.
    const std::string at = std::to_string(row.missing) + " missing";
    // Each listed missing name ends with its one old file "a"; no other section's lines end that
    // way.
    EXPECT_EQ(lines_in(text, " a\n"), row.missing_lines) << at;
    EXPECT_EQ(lines_in(text, " 2 file(s) → 1\n"), row.resolved_lines) << at;
    EXPECT_EQ(lines_in(text, " 2 file(s): c, d\n"), row.introduced) << at;
    EXPECT_EQ(lines_in(text, "more\n"), row.more.empty() ? 0u : 1u) << at;
    if (!row.more.empty()) {
      // The "… and N more" line comes straight after the 40th name, n39, and is followed by the
      // section's blank line.
      EXPECT_NE(text.find("  n39                          a\n" + row.more + "\n"),
                std::string::npos)
          << at;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Lexical map report

TEST(LexicalMap, Text) {
  using languages::Lang;
  // Every map ends with this line, after any duplicate list and convention note.
  const std::string closing =
      "\nLexical only: names, not bodies — verify before merging anything.\n";
  const std::string no_duplicates = "No duplicated top-level names across files.\n";
  const std::string header_of_nothing =
      " — 0 file(s) · 0 function(s) · 0 method(s) · 0 type(s)\n\n";
  // Expands (name, file count) pairs into rows spread over f0.x upward.
  const auto rows_in = [](std::vector<std::pair<std::string, int>> names) {
    std::vector<Sym> out;
    for (const auto& [name, n] : names) {
      for (const Sym& s : in_files(name, n)) out.push_back(s);
    }
    return out;
  };
  struct Row {
    const char* name;
    std::vector<Sym> symbols;
    Lang lang = Lang::Python;
    // census holds the number of files found for each language. Most rows declare one Python file,
    // so the "also present" note stays out of their text.
    std::map<Lang, std::size_t> census = {{Lang::Python, 1}};
    std::string text;
  };
  // The header gives the language's extension, then files that declare something, functions,
  // methods and types. Other languages in census are listed with their counts, most files first,
  // and a Rust entry adds the note about the AST pass. Duplicate groups are functions and types in
  // 2 to 4 files, sorted by file count, most first, then by normalised name. Names in five or more
  // files are only counted as conventions.
  const Row rows[] = {
      // A Rust tree none of whose files parses is mapped lexically.
      {.name = "nothing declared",
       .lang = Lang::Rust,
       .census = {{Lang::Rust, 2}},
       .text = "Lexical survey (.rs)" + header_of_nothing + no_duplicates + closing},
      // Files count when they declare something; every kind is counted, only functions and
      // types make duplicates.
      {.name = "counts",
       .symbols = {{"f", "a.py"}, {"f", "c.py", M}, {"T", "b.py", T}, {"g", "a.py", F, false}},
       .text = "Lexical survey (.py) — 3 file(s) · 2 function(s) · 1 method(s) · 1 type(s)\n\n" +
               no_duplicates + closing},
      {.name = "the other languages, with Rust",
       .census = {{Lang::Rust, 5}, {Lang::Python, 6}},
       .text = "Lexical survey (.py)" + header_of_nothing +
               "(also present, not surveyed: 5 .rs — run `map` on their subdir, and .rs gets the "
               "AST pass)\n\n" +
               no_duplicates + closing},
      {.name = "the other languages, in language order",
       .lang = Lang::Go,
       .census = {{Lang::Rust, 3}, {Lang::Go, 2}, {Lang::Python, 2}},
       .text = "Lexical survey (.go)" + header_of_nothing +
               "(also present, not surveyed: 3 .rs, 2 .py — run `map` on their subdir, and .rs "
               "gets the AST pass)\n\n" +
               no_duplicates + closing},
      {.name = "the other languages, without Rust",
       .lang = Lang::Go,
       .census = {{Lang::Zig, 1}, {Lang::Go, 4}, {Lang::Python, 2}, {Lang::TypeScript, 3}},
       .text = "Lexical survey (.go)" + header_of_nothing +
               "(also present, not surveyed: 3 .ts, 2 .py, 1 .zig — run `map` on their "
               "subdir)\n\n" +
               no_duplicates + closing},
      // The most files first; equal counts by name; the name as normalised.
      {.name = "group order",
       .symbols = rows_in({{"aa", 2}, {"CC", 3}, {"dd", 4}, {"bb", 3}, {"single", 1}}),
       .text = "Lexical survey (.py) — 4 file(s) · 13 function(s) · 0 method(s) · 0 type(s)\n\n"
               "DUPLICATED NAMES (lexical — same top-level name, 4 group(s); bodies not "
               "compared):\n\n"
               "  dd                           f0.x, f1.x, f2.x, f3.x\n"
               "  bb                           f0.x, f1.x, f2.x\n"
               "  cc                           f0.x, f1.x, f2.x\n"
               "  aa                           f0.x, f1.x\n" +
               closing},
      // Five files make an interface convention: counted, not listed.
      {.name = "conventions",
       .symbols = rows_in({{"five", 5}, {"four", 4}, {"six", 6}}),
       .text = "Lexical survey (.py) — 6 file(s) · 15 function(s) · 0 method(s) · 0 type(s)\n\n"
               "DUPLICATED NAMES (lexical — same top-level name, 1 group(s); bodies not "
               "compared):\n\n"
               "  four                         f0.x, f1.x, f2.x, f3.x\n"
               "\n(2 name(s) in 5+ files treated as interface conventions, not copies.)\n" +
               closing},
      {.name = "only conventions",
       .symbols = rows_in({{"five", 5}, {"six", 6}}),
       .text = "Lexical survey (.py) — 6 file(s) · 11 function(s) · 0 method(s) · 0 type(s)\n\n" +
               no_duplicates +
               "\n(2 name(s) in 5+ files treated as interface conventions, not copies.)\n" +
               closing},
      {.name = "methods make no duplicates",
       .symbols = {{"run", "a.py", M}, {"run", "b.py", M}, {"run", "c.py", F}},
       .text = "Lexical survey (.py) — 3 file(s) · 1 function(s) · 2 method(s) · 0 type(s)\n\n" +
               no_duplicates + closing},
      // Names wider than their column are written whole; names and files from the input have
      // their control characters escaped.
      {.name = "widths and control characters",
       .symbols = {{std::string(30, 'x'), "a.py"},
                   {std::string(30, 'x'), "b.py"},
                   {"f\x1b", "a\t.py"},
                   {"f\x1b", "b.py"}},
       .text = "Lexical survey (.py) — 3 file(s) · 4 function(s) · 0 method(s) · 0 type(s)\n\n"
               "DUPLICATED NAMES (lexical — same top-level name, 2 group(s); bodies not "
               "compared):\n\n"
               "  f\\u{1b}" +
               std::string(21, ' ') +
               " a\\u{9}.py, b.py\n"
               "  " +
               std::string(30, 'x') + " a.py, b.py\n" + closing},
  };
  for (const Row& row : rows) {
    // The survey's label does not appear in the text; only the language's extension names the
    // tree.
    EXPECT_EQ(port::render_lexical_map(make_survey("label", row.symbols), row.lang, row.census),
              row.text)
        << row.name;
  }
}

// ---------------------------------------------------------------------------------------------
// Real trees: Debian's Python library and Go sources, and any TypeScript tree named by
// QK_REAL_TS (tests/real_trees/run.sh packs one). Each skips itself when its tree is absent.

void check_real_tree(const std::string& root, decltype(&port::survey_go_dir) survey_dir,
                     std::size_t min_symbols, const std::set<std::string>& known) {
  // GTEST_SKIP returns only from this helper; each caller has nothing after the call, so the whole
  // test is skipped.
  if (root.empty() || !fsys::is_directory(root)) GTEST_SKIP() << "'" << root << "' is absent";
  const auto start = std::chrono::steady_clock::now();
  // The root also serves as the label, so the printed line and any failure name the tree.
  const auto result = survey_dir(root, root);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
  ASSERT_TRUE(result.has_value()) << root << ": " << result.error().message;
  const Survey& survey = *result;
  std::size_t kinds[3] = {0, 0, 0};
  std::set<std::string> files, found;
  for (std::size_t i = 0; i < survey.symbols.size(); ++i) {
    const Symbol& s = survey.symbols[i];
    ASSERT_FALSE(s.name.empty()) << s.file;
    // A stored norm must already be normal, and the symbols must be sorted by (norm, file),
    // because compare and the reports depend on that order.
    ASSERT_EQ(port::normalise_name(s.norm), s.norm) << s.name << " in " << s.file;
    if (i > 0) {
      const Symbol& p = survey.symbols[i - 1];
      ASSERT_LE(std::tie(p.norm, p.file), std::tie(s.norm, s.file)) << s.name;
    }
    // kinds is indexed by the enum's value, and the line printed below reads slots 0, 1 and 2 as
    // functions, methods and types.
    ++kinds[static_cast<int>(s.kind)];
    files.insert(s.file);
    if (known.contains(s.name)) found.insert(s.name);
  }
  std::cout << root << ": " << files.size() << " files, " << survey.symbols.size() << " symbols ("
            << kinds[0] << " functions, " << kinds[1] << " methods, " << kinds[2] << " types), "
            << survey.duplication_candidates().size() << " names, " << ms << " ms\n";
  EXPECT_GE(survey.symbols.size(), min_symbols);
  EXPECT_GT(kinds[0], 0u);
  EXPECT_GT(kinds[1], 0u);
  EXPECT_GT(kinds[2], 0u);
  // Every listed name must be found in the tree.
  EXPECT_EQ(found, known);
  // A tree compared with itself has nothing lost or new.
  const auto report = port::compare(survey, survey);
  EXPECT_TRUE(report.missing.empty() && report.added.empty() && report.introduced.empty() &&
              report.resolved.empty());
  // A non-empty document shows that every name and path in the tree is UTF-8.
  EXPECT_FALSE(port::to_json(survey, survey, report).empty());
}

// Where the standard library of Debian's Python is, as the interpreter says: the python3 package
// the build installs, else the python3 on PATH; empty when neither answers. (Another interpreter
// found first on PATH may bring its library's own tests, some in encodings other than UTF-8,
// which make a lexical survey of the tree fail.)
std::string python_library() {
  // The interpreter prints its standard library directory; stderr is discarded so an absent
  // sysconfig prints nothing.
  const std::string ask =
      " -c 'import sysconfig; print(sysconfig.get_paths()[\"stdlib\"])' 2>/dev/null";
  std::string out;
  // /usr/bin/python3 is asked first and python3 on PATH second. An empty result makes
  // check_real_tree skip.
  if (support::run_shell("/usr/bin/python3" + ask, &out) != 0 &&
      support::run_shell("python3" + ask, &out) != 0) {
    return {};
  }
  while (out.ends_with('\n')) out.pop_back();
  return out;
}

TEST(RealTrees, PythonLibrary) {
  check_real_tree(python_library(), port::survey_python_dir, 10000,
                  {"OrderedDict", "JSONDecoder", "urlparse", "Path"});
}

TEST(RealTrees, GoSources) {
  check_real_tree("/usr/share/gocode/src/golang.org/x/text", port::survey_go_dir, 1000,
                  {"Tag", "NewReader", "Transformer"});
}

TEST(RealTrees, TypeScriptSources) {
  const char* root = std::getenv("QK_REAL_TS");
  // An unset variable skips here, and an empty one skips inside check_real_tree. No known names
  // are required, since the tree is arbitrary.
  if (!root) GTEST_SKIP() << "QK_REAL_TS names no TypeScript tree";
  check_real_tree(root, port::survey_ts_dir, 200, {});
}

}  // namespace
