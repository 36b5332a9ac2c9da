/*
 * Reads source trees line by line and turns each recognised function, method or type into a symbol
 * with a case-normalised name. It then compares two such surveys to report what a port lost or
 * added, and how names duplicated across files changed. Each language's recogniser looks at one
 * line alone. survey_lexical walks a directory, feeds every line of each accepted UTF-8 file to
 * the recogniser, and sorts the symbols by normalised name, then file. name_map,
 * duplication_candidates and add_file all rely on that sort to build their results by appending.
 * compare matches the two surveys by normalised name, and the results are written as JSON by
 * to_json or as text by render_port and render_lexical_map.
 */
#include "port.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "json.hpp"
#include "text.hpp"
#include "utf8.hpp"

namespace port {

namespace {

// ---------------------------------------------------------------------------------------------
// Character helpers on valid UTF-8 text

char32_t first_char(std::string_view s) {
  // Decodes only the first character. Every caller checks that the view is not empty before
  // calling this.
  std::size_t pos = 0;
  return text::decode(s, pos);
}

// An identifier character is an underscore or whatever text::is_alphanumeric accepts for the
// decoded character.
bool is_ident_char(char32_t c) { return c == '_' || text::is_alphanumeric(c); }

// Indentation alone tells a member from a top-level declaration.
bool is_indented(std::string_view line) {
  // A line is indented when its first character is whitespace; an empty line is not indented.
  return !line.empty() && text::is_whitespace(first_char(line));
}

// The words of `s` separated by runs of whitespace.
std::vector<std::string_view> split_whitespace(std::string_view s) {
  std::vector<std::string_view> words;
  std::size_t pos = 0, start = 0;
  bool in_word = false;
  // Walks one character at a time. `at` is where the character just decoded begins, so a word ends
  // exactly at the byte where whitespace starts, even for multi-byte whitespace. Leading and
  // trailing whitespace produce no empty words: "  a  b " gives {"a", "b"}.
  while (pos < s.size()) {
    const std::size_t at = pos;
    const bool space = text::is_whitespace(text::decode(s, pos));
    if (space && in_word) words.push_back(s.substr(start, at - start));
    if (!space && !in_word) start = at;
    in_word = !space;
  }
  // A word that runs to the end of `s` has no whitespace after it to close it, so it is added
  // here.
  if (in_word) words.push_back(s.substr(start));
  return words;
}

template <std::size_t N>
bool is_one_of(std::string_view word, const std::array<std::string_view, N>& list) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

// The text after the first `c`, with leading whitespace removed; none when `c` is absent.
std::optional<std::string_view> after(std::string_view s, char c) {
  const std::size_t at = s.find(c);
  if (at == std::string_view::npos) return std::nullopt;
  // Only the first occurrence counts: for "a = b = c" and '=' the result is "b = c".
  return text::trim_start(s.substr(at + 1));
}

std::optional<Decl> decl(std::string_view name, SymbolKind kind, bool exported) {
  // An empty name means a keyword was found with no identifier after it, so the line yields no
  // declaration.
  if (name.empty()) return std::nullopt;
  return Decl{std::string(name), kind, exported};
}

// A name of two or more characters beginning with "__" (dunders, name mangling).
bool is_dunder(std::string_view name) { return name.size() >= 2 && name.starts_with("__"); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Normalisation

namespace {

// The rule below for a name that is all ASCII, byte by byte: the Unicode case properties and
// mappings of ASCII characters are those of 'A'-'Z' and 'a'-'z'.
std::string normalise_ascii(std::string_view name) {
  const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
  const auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
  std::string out;
  out.reserve(name.size() + 4);
  const auto put = [&out](char c) {
    if (c == '_' && (out.empty() || out.back() == '_')) return;  // runs collapse, none leads
    out += c;
  };
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (!upper(c)) {
      put(c);
      continue;
    }
    // An uppercase letter starts a new word. An underscore goes before it when it follows a
    // lowercase letter or a digit, or when it is the last capital of an acronym and a lowercase
    // letter follows. So "HTTPServer" gives "http_server" and "getURL2Path" gives "get_url2_path".
    if (i > 0) {
      const char prev = name[i - 1];
      const bool acronym_end = upper(prev) && i + 1 < name.size() && lower(name[i + 1]);
      if (lower(prev) || (prev >= '0' && prev <= '9') || acronym_end) put('_');
    }
    put(static_cast<char>(c + ('a' - 'A')));
  }
  // Runs already collapse in `put`, so at most one trailing underscore is left to drop:
  // "__Foo__Bar_" gives "foo_bar".
  if (!out.empty() && out.back() == '_') out.pop_back();
  return out;
}

}  // namespace

std::string normalise_name(std::string_view name) {
  // Pure ASCII names take the byte-wise path. Any byte of 0x80 or above belongs to a multi-byte
  // UTF-8 character and sends the name down the decoding path below.
  if (std::all_of(name.begin(), name.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return normalise_ascii(name);
  }
  std::vector<char32_t> chars;
  chars.reserve(name.size());
  // Decodes the whole name first so the previous and next characters can be reached by index, as
  // the ASCII rule does with bytes.
  for (std::size_t pos = 0; pos < name.size();) chars.push_back(text::decode(name, pos));

  std::string out;
  out.reserve(name.size() + 4);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    if (!text::is_uppercase(c)) {
      utf8::append(out, c);
      continue;
    }
    // Applies the same word-boundary rule as normalise_ascii, using the Unicode case tests.
    // Underscores are appended freely here and squeezed afterwards.
    if (i > 0) {
      const char32_t prev = chars[i - 1];
      const bool acronym_end =
          text::is_uppercase(prev) && i + 1 < chars.size() && text::is_lowercase(chars[i + 1]);
      if (text::is_lowercase(prev) || (prev >= '0' && prev <= '9') || acronym_end) out += '_';
    }
    out += text::to_lower(c);
  }

  // Collapse runs of '_' and trim them at both ends.
  std::string squeezed;
  squeezed.reserve(out.size());
  // Squeezing byte by byte is sound on UTF-8 because the byte of '_' never occurs inside a
  // multi-byte character, whose bytes are all 0x80 or above.
  for (const char ch : out) {
    if (ch == '_' && (squeezed.empty() || squeezed.back() == '_')) continue;
    squeezed += ch;
  }
  if (!squeezed.empty() && squeezed.back() == '_') squeezed.pop_back();
  // Characters with a lowercase mapping that are not uppercase (titlecase letters) go here.
  return text::to_lower(squeezed);
}

// ---------------------------------------------------------------------------------------------
// Shared text rules

WordSplit split_word(std::string_view s) {
  std::size_t pos = 0;
  // `next` is only committed when the decoded character is not whitespace, so `pos` stops at the
  // first whitespace byte. For "def  foo(x)" the word is "def" and the rest is "foo(x)". A text
  // with no whitespace gives an empty rest.
  while (pos < s.size()) {
    std::size_t next = pos;
    if (text::is_whitespace(text::decode(s, next))) break;
    pos = next;
  }
  return WordSplit{s.substr(0, pos), text::trim_start(s.substr(pos))};
}

std::string_view leading_ident(std::string_view s) {
  std::size_t pos = 0;
  // Takes the longest prefix of identifier characters: "foo(bar" gives "foo", and a text starting
  // with '(' gives an empty view.
  while (pos < s.size()) {
    std::size_t next = pos;
    if (!is_ident_char(text::decode(s, next))) break;
    pos = next;
  }
  return s.substr(0, pos);
}

bool is_type_case(std::string_view name) {
  // One leading underscore is allowed. After it, the name must start with an uppercase letter and
  // contain at least one lowercase letter. So "Foo" and "_Bar" qualify, while "FOO", "X" and
  // "__Bar" do not.
  if (name.starts_with('_')) name.remove_prefix(1);
  if (name.empty() || !text::is_uppercase(first_char(name))) return false;
  for (std::size_t pos = 0; pos < name.size();) {
    if (text::is_lowercase(text::decode(name, pos))) return true;
  }
  return false;
}

bool aliases_a_type(std::string_view rhs) {
  // These heads begin expressions or literal values, not type names.
  static constexpr std::array<std::string_view, 8> kValueHeads = {
      "if", "not", "for", "True", "None", "False", "await", "lambda"};
  // Passes when the right-hand side is a dotted name, optionally followed by something other than
  // a call. "List[int]", "typing.Any" and "a.b.c" pass; "make()", "a." and "3" fail.
  std::string_view s = text::trim_start(rhs);
  if (s.empty()) return false;
  const char32_t c = first_char(s);
  if (c != '_' && !text::is_alphabetic(c)) return false;
  const std::string_view head = leading_ident(s);
  if (is_one_of(head, kValueHeads)) return false;
  s.remove_prefix(head.size());
  while (!s.empty()) {
    // The first character after the dotted name decides: only '(' (a call) rejects, so subscripts,
    // spaces and any other character accept.
    if (s.front() != '.') return s.front() != '(';
    const std::string_view part = leading_ident(s.substr(1));
    // A dot with no identifier after it, as in "a.", does not continue a name.
    if (part.empty()) return false;
    s.remove_prefix(1 + part.size());
  }
  return true;
}

std::optional<Decl> python_alias(std::string_view s, AliasForm form) {
  // Only the first '=' of the text is considered.
  const std::size_t eq = s.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  // Rejects "==" comparisons.
  if (eq + 1 < s.size() && s[eq + 1] == '=') return std::nullopt;
  // Rejects augmented assignments and comparisons such as "+=", "!=", "<=" and ":=", where the
  // character before '=' is part of the operator.
  if (eq > 0 && std::string_view("!<>+-*/|^~:%&").find(s[eq - 1]) != std::string_view::npos) {
    return std::nullopt;
  }
  // A `type` statement, or an assignment annotated as a TypeAlias, declares a type whatever its
  // name's case, and may take parameters (`Pair[T] = ...`).
  bool typed = form == AliasForm::TypeStatement;
  const std::string_view lhs = text::trim(s.substr(0, eq));
  std::string_view name_part = lhs;
  // With an annotation, the name is what stands before the colon. "Vec: TypeAlias = list[float]"
  // makes the declaration typed whatever the name's case.
  if (const std::size_t colon = lhs.find(':'); colon != std::string_view::npos) {
    name_part = text::trim_end(lhs.substr(0, colon));
    if (!typed) {
      const std::string_view annotation = text::trim(lhs.substr(colon + 1));
      typed = annotation == "TypeAlias" || annotation == "typing.TypeAlias";
    }
  }
  const std::string_view name = leading_ident(name_part);
  if (name.empty() || is_dunder(name)) return std::nullopt;
  // A bare name needs a type statement, a TypeAlias annotation or type case, so "Vector =
  // list[float]" counts and "MAX = 3" does not. Text after the name is accepted only in typed
  // forms, and only when it opens type parameters with '['.
  if (name.size() == name_part.size()) {
    if (!typed && !is_type_case(name)) return std::nullopt;
  } else if (!typed || name_part[name.size()] != '[') {
    return std::nullopt;
  }
  if (!aliases_a_type(s.substr(eq + 1))) return std::nullopt;
  // A leading underscore marks the alias as not exported.
  return decl(name, SymbolKind::Type, !name.starts_with('_'));
}

// ---------------------------------------------------------------------------------------------
// Recognisers

std::optional<Decl> go_decl(std::string_view line) {
  // Only top-level lines declare anything; an indented line is inside a body.
  if (line.empty() || is_indented(line)) return std::nullopt;
  std::string_view name;
  SymbolKind kind;
  if (line.starts_with("func ")) {
    const std::string_view r = text::trim_start(line.substr(5));
    // A parenthesis right after "func " opens a receiver, which makes the declaration a method.
    // The name follows the first ')': for "func (s *Server) Start() {" it is "Start".
    if (r.starts_with('(')) {
      const auto past_receiver = after(r, ')');
      // A receiver with no closing parenthesis on this line yields nothing.
      if (!past_receiver) return std::nullopt;
      name = leading_ident(*past_receiver);
      kind = SymbolKind::Method;
    } else {
      name = leading_ident(r);
      kind = SymbolKind::Function;
    }
  } else if (line.starts_with("type ")) {
    name = leading_ident(text::trim_start(line.substr(5)));
    kind = SymbolKind::Type;
  } else {
    return std::nullopt;
  }
  // This also covers grouped forms such as "type (", where no identifier follows the keyword.
  if (name.empty()) return std::nullopt;
  // Go exports exactly the names that begin with an uppercase letter.
  return decl(name, kind, text::is_uppercase(first_char(name)));
}

namespace {

// An indented TypeScript line whose word names a method: `name(` or `name<` on a line that opens
// a block or a parameter list.
std::optional<Decl> ts_member(std::string_view trimmed, std::string_view word, bool exported) {
  static constexpr std::array<std::string_view, 22> kNotMethods = {
      "if",     "for",  "while", "switch", "catch", "do",         "else",  "try",
      "return", "with", "new",   "typeof", "await", "yield",      "throw", "const",
      "let",    "var",  "case",  "delete", "void",  "constructor"};
  const std::string_view line_end = text::trim_end(trimmed);
  // The line must end in '(' or '{', as a method head does. Lines ending in ';', such as field
  // declarations or statements, are left out.
  if (!line_end.ends_with('(') && !line_end.ends_with('{')) return std::nullopt;
  // A generator member is written "*name(", so the star is dropped before the name is read.
  if (word.starts_with('*')) word.remove_prefix(1);
  const std::string_view name = leading_ident(word);
  if (is_one_of(name, kNotMethods)) return std::nullopt;
  // The name must be followed directly by '(' or '<' within the same word. "foo(a) {" yields foo,
  // while "foo (a) {" and a bare keyword yield nothing.
  if (name.size() == word.size()) return std::nullopt;
  const char next = word[name.size()];
  if (next != '(' && next != '<') return std::nullopt;
  return decl(name, SymbolKind::Method, exported);
}

}  // namespace

std::optional<Decl> ts_decl(std::string_view line) {
  static constexpr std::array<std::string_view, 3> kExporting = {"export", "declare", "default"};
  static constexpr std::array<std::string_view, 2> kHiding = {"private", "protected"};
  static constexpr std::array<std::string_view, 9> kNeutral = {
      "public", "static", "readonly", "abstract", "override", "accessor", "get", "set", "async"};
  static constexpr std::array<std::string_view, 5> kTypeWords = {"class", "interface", "enum",
                                                                 "type", "namespace"};
  static constexpr std::array<std::string_view, 3> kBindings = {"const", "let", "var"};

  const std::string_view t = text::trim_start(line);
  // Skips comment lines.
  if (t.starts_with("//") || t.starts_with("/*")) return std::nullopt;
  if (t.starts_with('*')) {
    // Comment continuation lines go; a generator member such as "*items() {" stays.
    const std::string_view second = t.substr(1);
    if (second.empty()) return std::nullopt;
    const char32_t c = first_char(second);
    if (c != '_' && !text::is_alphabetic(c)) return std::nullopt;
  }
  const bool indented = is_indented(line);
  // Members are visible unless marked otherwise. A top-level declaration is exported only through
  // one of the exporting words.
  bool exported = indented;
  const std::vector<std::string_view> words = split_whitespace(t);
  std::size_t i = 0;
  // Leading modifiers are consumed in order. The last visibility word wins, and the first word of
  // any other kind is taken as the declaring keyword.
  for (; i < words.size(); ++i) {
    if (is_one_of(words[i], kExporting)) {
      exported = true;
    } else if (is_one_of(words[i], kHiding)) {
      exported = false;
    } else if (!is_one_of(words[i], kNeutral)) {
      break;
    }
  }
  // A line made only of modifiers declares nothing.
  if (i == words.size()) return std::nullopt;
  const std::string_view word = words[i];
  const std::optional<std::string_view> next =
      i + 1 < words.size() ? std::optional(words[i + 1]) : std::nullopt;
  // Trailing stars are stripped so that "function*" reads as "function".
  std::string_view keyword = word;
  while (keyword.ends_with('*')) keyword.remove_suffix(1);

  if (keyword == "function") {
    if (!next) return std::nullopt;
    std::string_view name_word = *next;
    // In "function *gen()" the star sits on the name word instead.
    if (name_word.starts_with('*')) name_word.remove_prefix(1);
    return decl(leading_ident(name_word), SymbolKind::Function, exported);
  }
  if (is_one_of(keyword, kTypeWords)) {
    // When indented, such a word goes to the member rule instead of being read as a nested type.
    if (indented) return ts_member(t, word, exported);
    if (!next) return std::nullopt;
    return decl(leading_ident(*next), SymbolKind::Type, exported);
  }
  if (is_one_of(keyword, kBindings)) {
    if (indented) return ts_member(t, word, exported);
    if (!next) return std::nullopt;
    const std::string_view name = leading_ident(*next);
    // Only bindings whose value opens a parameter list count, as in "const f = (x) => x", "const g
    // = <T>(x: T) => x" or "const h = async () => 1". Any other value is not taken as a function.
    const auto value = after(t, '=');
    if (!value) return std::nullopt;
    const bool arrow_or_function =
        value->starts_with('(') || value->starts_with('<') ||
        (value->starts_with("async") && text::trim_start(value->substr(5)).starts_with('('));
    if (!arrow_or_function) return std::nullopt;
    return decl(name, SymbolKind::Function, exported);
  }
  // Any other top-level line is not a declaration; indented lines may still be methods.
  if (!indented) return std::nullopt;
  return ts_member(t, word, exported);
}

std::optional<Decl> zig_decl(std::string_view line) {
  static constexpr std::array<std::string_view, 6> kNeutral = {
      "export", "inline", "extern", "noinline", "comptime", "threadlocal"};
  static constexpr std::array<std::string_view, 7> kContainers = {
      "struct", "enum", "union", "opaque", "error", "packed", "extern"};

  const std::string_view t = text::trim_start(line);
  if (t.starts_with("//")) return std::nullopt;
  bool exported = false;
  WordSplit split = split_word(t);
  // pub and the neutral qualifiers may come in any order and number; only pub marks the
  // declaration exported.
  while (split.word == "pub" || is_one_of(split.word, kNeutral)) {
    if (split.word == "pub") exported = true;
    split = split_word(split.rest);
  }
  const bool indented = is_indented(line);
  // A fn inside a container is indented and counts as a method.
  if (split.word == "fn") {
    return decl(leading_ident(split.rest), indented ? SymbolKind::Method : SymbolKind::Function,
                exported);
  }
  // Types are only declared by top-level const bindings.
  if (split.word != "const" || indented) return std::nullopt;
  const std::string_view name = leading_ident(split.rest);
  const auto value = after(t, '=');
  if (!value) return std::nullopt;
  bool container = false;
  // A container keyword must end at a boundary, so "structure" does not match "struct", while
  // "struct {", "enum(u8) {" and "packed struct {" do.
  for (const std::string_view word : kContainers) {
    if (!value->starts_with(word)) continue;
    const std::string_view tail = value->substr(word.size());
    container = tail.empty() || tail.front() == '(' || tail.front() == '{' ||
                text::is_whitespace(first_char(tail));
    if (container) break;
  }
  // Otherwise, a type-case name bound to a dotted name, such as "const Point = geom.Point;",
  // counts as a type alias.
  if (!container && !(is_type_case(name) && aliases_a_type(*value))) return std::nullopt;
  return decl(name, SymbolKind::Type, exported);
}

std::optional<Decl> swift_decl(std::string_view line) {
  static constexpr std::array<std::string_view, 15> kNeutral = {
      "public",   "static",   "final",    "open",        "lazy",
      "weak",     "package",  "dynamic",  "internal",    "override",
      "mutating", "indirect", "required", "nonisolated", "convenience"};
  static constexpr std::array<std::string_view, 6> kTypeWords = {"enum",   "class",    "actor",
                                                                 "struct", "protocol", "typealias"};

  // Splitting the whole line skips its indentation, which is still checked separately below.
  const std::vector<std::string_view> words = split_whitespace(line);
  // Declarations are visible by default; only private and fileprivate hide them.
  bool exported = true;
  std::size_t i = 0;
  for (; i < words.size(); ++i) {
    // A word is compared by its part before '(', so "private(set)" hides and "@objc(name)" is
    // skipped as an attribute.
    const std::string_view head = words[i].substr(0, words[i].find('('));
    if (is_one_of(head, kNeutral) || head.starts_with('@')) continue;
    if (head == "private" || head == "fileprivate") {
      exported = false;
      continue;
    }
    // In "class func", "class" marks a type method, so it is skipped as a modifier and not read as
    // a type keyword.
    if (head == "class" && i + 1 < words.size() && words[i + 1] == "func") continue;
    break;
  }
  // A keyword needs a name word after it.
  if (i + 1 >= words.size()) return std::nullopt;
  const std::string_view keyword = words[i];
  const std::string_view name = leading_ident(words[i + 1]);
  const bool indented = is_indented(line);
  if (keyword == "func") {
    return decl(name, indented ? SymbolKind::Method : SymbolKind::Function, exported);
  }
  // Types are read only at the top level.
  if (is_one_of(keyword, kTypeWords) && !indented) return decl(name, SymbolKind::Type, exported);
  return std::nullopt;
}

std::optional<Decl> kotlin_decl(std::string_view line) {
  static constexpr std::array<std::string_view, 23> kNeutral = {
      "public",   "internal", "abstract", "override",  "operator",   "external",
      "lateinit", "suspend",  "tailrec",  "companion", "annotation", "open",
      "data",     "enum",     "final",    "value",     "infix",      "const",
      "inner",    "sealed",   "inline",   "expect",    "actual"};
  static constexpr std::array<std::string_view, 4> kTypeWords = {"class", "object", "interface",
                                                                 "typealias"};

  const std::string_view t = text::trim_start(line);
  // Skips comment lines, including continuation lines that start with '*'.
  if (t.starts_with("//") || t.starts_with("/*") || t.starts_with('*')) return std::nullopt;
  bool exported = true;
  WordSplit split = split_word(t);
  for (;; split = split_word(split.rest)) {
    const std::string_view w = split.word;
    if (w == "private" || w == "protected") {
      exported = false;
    } else if (!(is_one_of(w, kNeutral) || w.starts_with('@') ||
                 (w == "fun" && split.rest.starts_with("interface ")))) {
      break;
    }
  }
  const bool indented = is_indented(line);
  if (split.word == "fun") {
    // Drop type parameters, a generic receiver type and a receiver type before the name.
    std::string_view f = split.rest.substr(0, split.rest.find('('));
    // For "fun <T> List<T>.second(): T", the part before '(' is "<T> List<T>.second". Cutting
    // after the last '>' and then after the last '.' leaves "second".
    if (const std::size_t gt = f.rfind('>'); gt != std::string_view::npos) f = f.substr(gt + 1);
    f = text::trim_start(f);
    if (const std::size_t dot = f.rfind('.'); dot != std::string_view::npos) f = f.substr(dot + 1);
    return decl(leading_ident(f), indented ? SymbolKind::Method : SymbolKind::Function, exported);
  }
  // Types are read only at the top level.
  if (is_one_of(split.word, kTypeWords) && !indented) {
    return decl(leading_ident(split.rest), SymbolKind::Type, exported);
  }
  return std::nullopt;
}

std::optional<Decl> python_decl(std::string_view line) {
  const std::string_view t = text::trim_start(line);
  if (t.starts_with('#')) return std::nullopt;
  WordSplit split = split_word(t);
  // An async def is read like a def.
  if (split.word == "async") split = split_word(split.rest);
  const bool indented = is_indented(line);
  if (split.word == "def") {
    const std::string_view name = leading_ident(split.rest);
    // Dunder methods such as __init__ are not reported.
    if (is_dunder(name)) return std::nullopt;
    // A leading underscore marks the function as not exported.
    return decl(name, indented ? SymbolKind::Method : SymbolKind::Function, !name.starts_with('_'));
  }
  // Indented lines other than defs belong to bodies and declare nothing.
  if (indented) return std::nullopt;
  if (split.word == "class") {
    const std::string_view name = leading_ident(split.rest);
    return decl(name, SymbolKind::Type, !name.starts_with('_'));
  }
  // A type statement is recognised only when an '=' follows. Other uses of the word, such as
  // "type(x)", fall through to the assignment rule.
  if (split.word == "type" && split.rest.find('=') != std::string_view::npos) {
    return python_alias(split.rest, AliasForm::TypeStatement);
  }
  return python_alias(t, AliasForm::Assignment);
}

// ---------------------------------------------------------------------------------------------
// Lexical survey

namespace {

// Stable order by normalised name, then file, in byte order.
void sort_symbols(std::vector<Symbol>& symbols) {
  // The sort is stable, so symbols with the same name in the same file keep their line order.
  std::stable_sort(symbols.begin(), symbols.end(), [](const Symbol& a, const Symbol& b) {
    if (const int c = a.norm.compare(b.norm); c != 0) return c < 0;
    return a.file < b.file;
  });
}

// Hands every line of `content` to `recognise`: lines end at '\n', which goes with one '\r'
// before it; text after the last '\n' is a line when not empty and keeps a trailing '\r'.
void recognise_lines(std::string_view content, const std::string& file, Recogniser recognise,
                     std::vector<Symbol>& symbols) {
  while (!content.empty()) {
    const std::size_t end = content.find('\n');
    std::string_view line = content.substr(0, end);
    if (end == std::string_view::npos) {
      content = {};
    } else {
      content.remove_prefix(end + 1);
      if (line.ends_with('\r')) line.remove_suffix(1);
    }
    // Every line is offered, blank or not. Each symbol copies the file path and carries both the
    // spelled and the normalised name.
    if (auto found = recognise(line)) {
      std::string norm = normalise_name(found->name);
      symbols.push_back(
          Symbol{std::move(found->name), std::move(norm), file, found->exported, found->kind});
    }
  }
}

}  // namespace

std::expected<Survey, fsys::IoError> survey_lexical(const std::string& root, std::string_view label,
                                                    fsys::NameRule accept, fsys::NameRule skip,
                                                    Recogniser recognise) {
  std::vector<Symbol> symbols;
  auto walked = fsys::walk(root, {.skip = skip},
                           [&](const fsys::WalkEntry& entry) -> std::expected<void, fsys::IoError> {
                             if (!accept(text::lossy(entry.name))) return {};
                             auto content = fsys::read_source(entry);
                             // A read error stops the walk and becomes the survey's error.
                             if (!content) return std::unexpected(std::move(content.error()));
                             // No regular file, or text that is not UTF-8: no source.
                             if (!*content || !text::is_utf8(**content)) return {};
                             // The UTF-8 check above is what the recognisers' character decoding
                             // relies on.
                             recognise_lines(**content, entry.relative(), recognise, symbols);
                             return {};
                           });
  if (!walked) return std::unexpected(std::move(walked.error()));
  // Sorting after the walk makes the result independent of the order in which files are visited.
  // It also gives name_map and duplication_candidates the grouped order they need.
  sort_symbols(symbols);
  return Survey{std::string(label), std::move(symbols)};
}

namespace {

std::expected<Survey, fsys::IoError> survey_with(languages::Lang lang, const std::string& root,
                                                 std::string_view label) {
  // Each language supplies its file filter, its skip rule and its line recogniser; the
  // survey_*_dir functions differ only in the language they pass.
  const languages::Language& language = languages::of(lang);
  return survey_lexical(root, label, language.reads, language.skips, language.recognise);
}

}  // namespace

std::expected<Survey, fsys::IoError> survey_go_dir(const std::string& root,
                                                   std::string_view label) {
  return survey_with(languages::Lang::Go, root, label);
}
std::expected<Survey, fsys::IoError> survey_ts_dir(const std::string& root,
                                                   std::string_view label) {
  return survey_with(languages::Lang::TypeScript, root, label);
}
std::expected<Survey, fsys::IoError> survey_zig_dir(const std::string& root,
                                                    std::string_view label) {
  return survey_with(languages::Lang::Zig, root, label);
}
std::expected<Survey, fsys::IoError> survey_swift_dir(const std::string& root,
                                                      std::string_view label) {
  return survey_with(languages::Lang::Swift, root, label);
}
std::expected<Survey, fsys::IoError> survey_kotlin_dir(const std::string& root,
                                                       std::string_view label) {
  return survey_with(languages::Lang::Kotlin, root, label);
}
std::expected<Survey, fsys::IoError> survey_python_dir(const std::string& root,
                                                       std::string_view label) {
  return survey_with(languages::Lang::Python, root, label);
}

Survey Survey::from_rust(const std::vector<dodureriradi::SurveyedFile>& files,
                         std::string_view label) {
  std::vector<Symbol> symbols;
  for (const dodureriradi::SurveyedFile& file : files) {
    for (const dodureriradi::SurveyedFn& fn : file.fns) {
      // Test functions are left out.
      if (fn.is_test) continue;
      symbols.push_back(Symbol{std::string(fn.name), normalise_name(fn.name), file.path, fn.exposed,
                               fn.is_method ? SymbolKind::Method : SymbolKind::Function});
    }
    for (const dodureriradi::SurveyedType& type : file.types) {
      symbols.push_back(Symbol{std::string(type.name), normalise_name(type.name), file.path,
                               type.is_pub, SymbolKind::Type});
    }
  }
  // Sorted like a lexical survey, so compare treats both kinds of survey the same way.
  sort_symbols(symbols);
  return Survey{std::string(label), std::move(symbols)};
}

// ---------------------------------------------------------------------------------------------
// Port comparison

namespace {

// Adds `file` to an ascending set kept as a vector; a survey's own order makes this an append.
void add_file(std::vector<std::string_view>& files, std::string_view file) {
  // Within one name, files arrive in ascending order, so the common case is an append. The same
  // file twice (two declarations of one name in one file) falls through to the search and is not
  // inserted again.
  if (files.empty() || files.back() < file) {
    files.push_back(file);
    return;
  }
  const auto at = std::lower_bound(files.begin(), files.end(), file);
  if (*at != file) files.insert(at, file);
}

// A normalised name's files and the first symbol, in survey order, that carries it.
struct NameEntry {
  const Symbol* first = nullptr;
  std::vector<std::string_view> files;
};
using NameMap = std::map<std::string_view, NameEntry>;

NameMap name_map(const Survey& survey) {
  NameMap names;
  auto last = names.end();
  for (const Symbol& symbol : survey.symbols) {
    // In a sorted survey, symbols with the same normalised name are adjacent. A new entry is made
    // only when the name changes, with a hint at the end, where ascending keys go. The keys view
    // the survey's norms, so the map must not outlive the survey.
    if (last == names.end() || last->first != symbol.norm) {
      last = names.try_emplace(names.end(), symbol.norm);
      // The first symbol of a name comes from the lowest file in byte order, at its earliest line.
      if (!last->second.first) last->second.first = &symbol;
    }
    add_file(last->second.files, symbol.file);
  }
  return names;
}

bool duplicated(const Candidates& candidates, std::string_view norm) {
  const auto it = candidates.find(norm);
  // A name counts as duplicated when it appears in 2 to 4 files. Five or more files are read as an
  // interface convention, the same cutoff render_lexical_map uses.
  return it != candidates.end() && it->second.size() >= 2 && it->second.size() <= 4;
}

std::vector<std::string> owned(const std::vector<std::string_view>* files) {
  // Null stands for a survey without the name and gives an empty list. The views become owned
  // strings, so the report can outlive the surveys.
  if (!files) return {};
  return std::vector<std::string>(files->begin(), files->end());
}

PortItem make_item(std::string_view norm, const Symbol* symbol,
                   const std::vector<std::string_view>* old_files,
                   const std::vector<std::string_view>* new_files) {
  // Without a symbol, the shown name falls back to the normalised one; exported follows the chosen
  // symbol alone.
  return PortItem{std::string(norm), symbol ? symbol->name : std::string(norm), owned(old_files),
                  owned(new_files), symbol && symbol->exported};
}

void sort_by_file_count(std::vector<PortItem>& items) {
  // An item's weight is its larger file count. The stable sort keeps ties in the order they were
  // added, which is normalised-name order.
  const auto count = [](const PortItem& item) {
    return std::max(item.old_files.size(), item.new_files.size());
  };
  std::stable_sort(items.begin(), items.end(),
                   [&](const PortItem& a, const PortItem& b) { return count(a) > count(b); });
}

}  // namespace

Candidates Survey::duplication_candidates() const& {
  Candidates candidates;
  auto last = candidates.end();
  for (const Symbol& symbol : symbols) {
    // Methods are left out, so the same method name on types in different files is not counted as
    // a copy.
    if (symbol.kind == SymbolKind::Method) continue;
    if (last == candidates.end() || last->first != symbol.norm) {
      last = candidates.try_emplace(candidates.end(), symbol.norm);
    }
    // Relies on the survey's sorted order for both the end hint and add_file's append.
    add_file(last->second, symbol.file);
  }
  return candidates;
}

std::vector<const PortItem*> PortReport::missing_exported() const& {
  std::vector<const PortItem*> out;
  for (const PortItem& item : missing) {
    if (item.exported) out.push_back(&item);
  }
  return out;
}

PortReport compare(const Survey& old_survey, const Survey& new_survey) {
  const NameMap old_names = name_map(old_survey);
  const NameMap new_names = name_map(new_survey);
  const Candidates old_dups = old_survey.duplication_candidates();
  const Candidates new_dups = new_survey.duplication_candidates();

  PortReport report;
  report.old_label = old_survey.label;
  report.new_label = new_survey.label;
  // Old names are visited in normalised order, so each list fills in that order.
  for (const auto& [norm, old_entry] : old_names) {
    const auto in_new = new_names.find(norm);
    if (in_new == new_names.end()) {
      report.missing.push_back(make_item(norm, old_entry.first, &old_entry.files, nullptr));
      continue;
    }
    const bool old_dup = duplicated(old_dups, norm);
    const bool new_dup = duplicated(new_dups, norm);
    // A name present in both surveys and duplicated in neither was carried over cleanly and is not
    // reported.
    if (!old_dup && !new_dup) continue;
    // The new survey's spelling is shown when the name has one there.
    const Symbol* chosen = in_new->second.first ? in_new->second.first : old_entry.first;
    PortItem item = make_item(norm, chosen, &old_entry.files, &in_new->second.files);
    // Duplicated in both is inherited, only in the old is resolved, and only in the new is
    // introduced. For example, a name in 3 old files and 1 new file is resolved.
    if (old_dup && new_dup) {
      report.inherited.push_back(std::move(item));
    } else if (old_dup) {
      report.resolved.push_back(std::move(item));
    } else {
      report.introduced.push_back(std::move(item));
    }
  }
  for (const auto& [norm, new_entry] : new_names) {
    if (old_names.contains(norm)) continue;
    PortItem item = make_item(norm, new_entry.first, nullptr, &new_entry.files);
    // A new-only name that is duplicated in the port is reported both as introduced and as added,
    // so a copy goes into the first list.
    if (duplicated(new_dups, norm)) report.introduced.push_back(item);
    report.added.push_back(std::move(item));
  }

  sort_by_file_count(report.inherited);
  sort_by_file_count(report.introduced);
  sort_by_file_count(report.resolved);
  // Exported missing items come first; the partition is stable, so each group stays in name order.
  std::stable_partition(report.missing.begin(), report.missing.end(),
                        [](const PortItem& item) { return item.exported; });
  return report;
}

// ---------------------------------------------------------------------------------------------
// JSON document

namespace {

using JsonOut = json::PrettyWriter;

// Each item becomes an object with fixed keys, and its file lists become arrays of texts.
void write_items(JsonOut& out, std::string_view name, const std::vector<PortItem>& items) {
  out.key(name);
  out.begin('[');
  for (const PortItem& item : items) {
    out.begin('{');
    out.key("name");
    out.text(item.name);
    out.key("norm");
    out.text(item.norm);
    out.key("exported");
    out.boolean(item.exported);
    out.key("old_files");
    out.texts(item.old_files);
    out.key("new_files");
    out.texts(item.new_files);
    out.end('}');
  }
  out.end(']');
}

}  // namespace

std::string to_json(const Survey& old_survey, const Survey& new_survey, const PortReport& report) {
  // An empty string is returned when any text could not be encoded.
  JsonOut out;
  out.begin('{');
  // The old side carries its full symbol inventory; the new side carries only its label and symbol
  // count.
  out.key("old");
  out.begin('{');
  out.key("label");
  out.text(old_survey.label);
  out.key("symbols");
  out.count(old_survey.symbols.size());
  out.key("inventory");
  out.begin('[');
  for (const Symbol& symbol : old_survey.symbols) {
    out.begin('{');
    out.key("name");
    out.text(symbol.name);
    out.key("norm");
    out.text(symbol.norm);
    out.key("file");
    out.text(symbol.file);
    out.key("exported");
    out.boolean(symbol.exported);
    out.end('}');
  }
  out.end(']');
  out.end('}');
  out.key("new");
  out.begin('{');
  out.key("label");
  out.text(new_survey.label);
  out.key("symbols");
  out.count(new_survey.symbols.size());
  out.end('}');
  write_items(out, "missing", report.missing);
  write_items(out, "added", report.added);
  write_items(out, "inherited_duplication", report.inherited);
  write_items(out, "introduced_duplication", report.introduced);
  write_items(out, "resolved_duplication", report.resolved);
  out.end('}');
  // Text that is not UTF-8 cannot be written as JSON.
  if (!out.ok()) return {};
  return std::move(out).take();
}

// ---------------------------------------------------------------------------------------------
// Text reports

namespace {

using text::escape_controls;

// Right-aligns counts in four columns so the summary lines line up.
std::string count_column(std::size_t n) { return text::pad_left(std::to_string(n), 4); }

std::string name_column(std::string_view name) {
  // Escapes control characters so a name cannot disturb the text layout, then pads names to 28
  // columns.
  return text::pad_right(escape_controls(name), 28);
}

template <typename Texts>
std::string joined(const Texts& items) {
  std::string out;
  // Joins the items with ", ", escaping each one.
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + escape_controls(items[i]);
  return out;
}

}  // namespace

std::string render_port(const Survey& old_survey, const Survey& new_survey,
                        const PortReport& report, bool all) {
  // Computed once and used both for the summary count and as the default listing below.
  const std::vector<const PortItem*> exported = report.missing_exported();
  std::string out;
  out += "OLD  " + escape_controls(report.old_label) + "  — " +
         std::to_string(old_survey.symbols.size()) + " symbol(s)\n";
  out += "NEW  " + escape_controls(report.new_label) + "  — " +
         std::to_string(new_survey.symbols.size()) + " symbol(s)\n\n";
  out += count_column(report.missing.size()) + "  not carried over (" +
         std::to_string(exported.size()) + " of them exported)\n";
  out += count_column(report.inherited.size()) + "  duplication INHERITED from the original\n";
  out += count_column(report.introduced.size()) + "  duplication INTRODUCED by the rewrite\n";
  out += count_column(report.resolved.size()) + "  duplication the rewrite already RESOLVED\n";
  out += count_column(report.added.size()) + "  new in the port\n\n";

  if (!report.inherited.empty()) {
    out += "INHERITED — the original hid it in several places and so does the port:\n";
    for (const PortItem& item : report.inherited) {
      // Shows the file count before and after the port, then the port's files.
      out += "  " + name_column(item.name) + " " + std::to_string(item.old_files.size()) +
             " file(s) → " + std::to_string(item.new_files.size()) + " file(s)\n";
      out += "      now: " + joined(item.new_files) + "\n";
    }
    out += "\n";
  }
  if (!report.introduced.empty()) {
    out += "INTRODUCED — the rewrite made these duplicates, the original had one:\n";
    for (const PortItem& item : report.introduced) {
      // Only the new files are shown; an introduced item has at most one old file.
      out += "  " + name_column(item.name) + " " + std::to_string(item.new_files.size()) +
             " file(s): " + joined(item.new_files) + "\n";
    }
    out += "\n";
  }
  std::vector<const PortItem*> listed;
  // With `all`, every missing item is listed, exported ones first thanks to compare's partition;
  // otherwise only the exported ones are listed.
  if (all) {
    for (const PortItem& item : report.missing) listed.push_back(&item);
  } else {
    listed = exported;
  }
  if (!listed.empty()) {
    constexpr std::size_t kListed = 40;
    out += "NOT CARRIED OVER — in the original, no counterpart in the port" +
           std::string(all ? "" : " (exported only; --all for the rest)") + ":\n";
    // At most 40 are printed, and the rest are summarised by their count.
    for (std::size_t i = 0; i < listed.size() && i < kListed; ++i) {
      out += "  " + name_column(listed[i]->name) + " " + joined(listed[i]->old_files) + "\n";
    }
    if (listed.size() > kListed) {
      out += "  … and " + std::to_string(listed.size() - kListed) + " more\n";
    }
    out += "\n";
  }
  if (!report.resolved.empty()) {
    constexpr std::size_t kListed = 15;  // the rest is not mentioned
    out += "RESOLVED — duplication the port already collapsed:\n";
    // The first 15 in file-count order are printed.
    for (std::size_t i = 0; i < report.resolved.size() && i < kListed; ++i) {
      const PortItem& item = report.resolved[i];
      out += "  " + name_column(item.name) + " " + std::to_string(item.old_files.size()) +
             " file(s) → 1\n";
    }
    out += "\n";
  }
  out += "A name match is a heuristic: a rename reads as one loss plus one addition.\n";
  return out;
}

std::string render_lexical_map(const Survey& survey, languages::Lang lang,
                               const std::map<languages::Lang, std::size_t>& census) {
  // Counts distinct files that hold at least one symbol; surveyed files that declare nothing are
  // not counted.
  std::set<std::string_view> files;
  std::size_t functions = 0, methods = 0, types = 0;
  for (const Symbol& symbol : survey.symbols) {
    files.insert(symbol.file);
    switch (symbol.kind) {
      case SymbolKind::Function:
        ++functions;
        break;
      case SymbolKind::Method:
        ++methods;
        break;
      case SymbolKind::Type:
        ++types;
        break;
    }
  }
  std::string out = "Lexical survey (" + std::string(languages::of(lang).ext) + ") — " +
                    std::to_string(files.size()) + " file(s) · " + std::to_string(functions) +
                    " function(s) · " + std::to_string(methods) + " method(s) · " +
                    std::to_string(types) + " type(s)\n\n";

  std::string others;
  // The census is keyed by language; the surveyed language itself is left out of the list.
  for (const auto& [other, count] : census) {
    if (other == lang) continue;
    others += (others.empty() ? "" : ", ") + std::to_string(count) + " " +
              std::string(languages::of(other).ext);
  }
  if (!others.empty()) {
    out += "(also present, not surveyed: " + others + " — run `map` on their subdir" +
           (census.contains(languages::Lang::Rust) ? ", and .rs gets the AST pass" : "") + ")\n\n";
  }

  // Names in 2 to 4 files are listed, the most files first (ties by name); names in 5 or more
  // files, which the sort puts first, are interface conventions, only counted.
  const Candidates candidates = survey.duplication_candidates();
  std::vector<Candidates::const_iterator> groups;
  for (auto it = candidates.begin(); it != candidates.end(); ++it) {
    // A name in a single file is not a duplicate.
    if (it->second.size() >= 2) groups.push_back(it);
  }
  std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
    return a->second.size() > b->second.size();
  });
  // After the descending sort, groups with 5 or more files form a prefix. partition_point finds
  // its end, which is where the listed duplicates start.
  const auto duplicates = std::partition_point(
      groups.begin(), groups.end(), [](const auto& group) { return group->second.size() >= 5; });
  // The length of that prefix is the number of interface conventions.
  const auto conventions = duplicates - groups.begin();

  if (duplicates == groups.end()) {
    out += "No duplicated top-level names across files.\n";
  } else {
    out += "DUPLICATED NAMES (lexical — same top-level name, " +
           std::to_string(groups.end() - duplicates) + " group(s); bodies not compared):\n\n";
    for (auto group = duplicates; group != groups.end(); ++group) {
      out += "  " + name_column((*group)->first) + " " + joined((*group)->second) + "\n";
    }
  }
  if (conventions > 0) {
    out += "\n(" + std::to_string(conventions) +
           " name(s) in 5+ files treated as interface conventions, not copies.)\n";
  }
  out += "\nLexical only: names, not bodies — verify before merging anything.\n";
  return out;
}

}  // namespace port
