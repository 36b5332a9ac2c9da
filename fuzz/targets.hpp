// The fuzz harnesses: one check per target, each taking one input and returning what it found
// wrong with it (empty when the input passed). The fuzz programs abort on a finding so the fuzzer
// records the input; the regression test replays the kept inputs through the same checks.
//
// Besides "no crash, no hang, no sanitizer report", each check holds the code to the properties
// that must stand for every input: a lexed text prints to a text that lexes to the same tokens, a
// keystone read back from its own JSON equals itself, a recogniser names only identifiers taken
// from the line, a normalised name is a fixed point, and so on. Where a property is "gives what
// the plain version of the rule gives", the plain version is in oracles.hpp.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "dodureriradi.hpp"
#include "fixture_tree.hpp"
#include "fsys.hpp"
#include "graph.hpp"
#include "keystone.hpp"
#include "languages.hpp"
#include "lexer.hpp"
#include "oracles.hpp"
#include "port.hpp"
#include "structure.hpp"
#include "text.hpp"
#include "validation.hpp"
#include "waves.hpp"

namespace fuzz {

/// What a check found wrong with one input; empty when nothing.
using Finding = std::string;

namespace detail {

inline std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (const char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 0x20 || b == 0x7f) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0xf];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

/// The lines of a text as the lexical survey cuts them: after every '\n', one '\r' before it
/// dropped, no empty last line.
inline std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

inline bool first_is_whitespace(std::string_view s) {
  if (s.empty()) return false;
  std::size_t pos = 0;
  return text::is_whitespace(text::decode(s, pos));
}

/// The deepest nesting of arrays and objects in a JSON text (brackets inside strings not
/// counted).
inline std::size_t nesting_depth(std::string_view s) {
  std::size_t depth = 0, deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

/// A token's text as printed: punctuation and delimiters by their character, identifiers and
/// literals from their buffer.
inline std::string token_text(const rust::TokenBuffer& buf, std::uint32_t i) {
  const rust::Token& t = buf[i];
  switch (t.kind) {
    case rust::TokenKind::Punct:
      return std::string(1, t.punct());
    case rust::TokenKind::Open:
      return t.delim() == rust::Delim::None ? "" : std::string(1, "([{"[t.detail % 3]);
    case rust::TokenKind::Close:
      return t.delim() == rust::Delim::None ? "" : std::string(1, ")]}"[t.detail % 3]);
    case rust::TokenKind::Ident:
    case rust::TokenKind::Literal:
      break;
  }
  return std::string(buf.text(i));
}

/// Structural soundness of a token buffer: texts inside their buffers, delimiters paired and
/// properly nested, punctuation from the fixed set.
inline Finding check_tokens(const rust::TokenBuffer& buf) {
  constexpr std::string_view kPunct = "~!#$%^&*-=+|;:,<.>/?@'";
  std::vector<std::uint32_t> open;
  for (std::uint32_t i = 0; i < buf.size(); ++i) {
    const rust::Token& t = buf[i];
    const std::string_view home = t.synthetic() ? buf.synthetic() : buf.source();
    if (t.begin > home.size() || t.length > home.size() - t.begin) {
      return "token " + std::to_string(i) + " lies outside its text";
    }
    switch (t.kind) {
      case rust::TokenKind::Open:
        if (t.partner <= i || t.partner >= buf.size() ||
            buf[t.partner].kind != rust::TokenKind::Close || buf[t.partner].partner != i ||
            buf[t.partner].detail != t.detail) {
          return "open delimiter " + std::to_string(i) + " has no matching close";
        }
        open.push_back(i);
        break;
      case rust::TokenKind::Close:
        if (open.empty() || open.back() != t.partner) {
          return "close delimiter " + std::to_string(i) + " closes the wrong group";
        }
        open.pop_back();
        break;
      case rust::TokenKind::Punct:
        if (t.detail == 0 || kPunct.find(t.punct()) == std::string_view::npos) {
          return "token " + std::to_string(i) + " is punctuation outside the fixed set";
        }
        if (buf.text(i) != std::string_view(&kPunct[kPunct.find(t.punct())], 1)) {
          return "the text of punctuation token " + std::to_string(i) + " is not its character";
        }
        break;
      case rust::TokenKind::Ident:
      case rust::TokenKind::Literal:
        if (t.length == 0) return "token " + std::to_string(i) + " has an empty text";
        break;
    }
  }
  if (!open.empty()) return "a group is left open";
  return {};
}

/// What the graph verb does with a keystone it read: validation, waves, DOT and Mermaid. A valid
/// design's artifact dependencies can be ordered; the waves hold every module once; drawings are
/// UTF-8.
inline Finding check_design(const keystone::Keystone& k) {
  const auto valid = k.validate();
  if (k.validate() != valid) return "validation is not a pure function";
  const auto waves = waves::partition_into_waves(k);
  if (valid && !waves) return "a valid keystone whose artifact dependencies cannot be ordered";
  if (waves) {
    std::size_t placed = 0;
    for (const auto& wave : *waves) {
      if (wave.empty()) return "an empty wave";
      placed += wave.size();
    }
    if (placed != k.modules.size()) {
      return "the waves hold " + std::to_string(placed) + " modules of " +
             std::to_string(k.modules.size());
    }
  }
  if (!valid && !text::is_utf8(valid.error().text())) return "validation message not UTF-8";
  if (!text::is_utf8(graph::to_dot(k))) return "DOT text not UTF-8";
  if (!text::is_utf8(graph::to_mermaid(k))) return "Mermaid text not UTF-8";
  return {};
}

}  // namespace detail

/// The Rust lexer and the printing rule: lexing never crashes; a text that lexes gives a sound
/// token buffer whose printed text is UTF-8 and lexes again to the same tokens.
inline Finding check_lex(std::string_view data) {
  if (!text::is_utf8(data)) return {};  // files are read as UTF-8 text before they are lexed
  const std::string_view source = rust::strip_file_prelude(data);
  const auto lexed = rust::lex(source);
  if (!lexed) {
    if (lexed.error().offset > source.size()) return "lex error offset lies past the text";
    if (lexed.error().message.empty()) return "lex error without a message";
    return {};
  }
  if (Finding f = detail::check_tokens(*lexed); !f.empty()) return f;
  std::string printed;
  rust::print_tokens(*lexed, 0, lexed->size(), printed);
  if (!text::is_utf8(printed)) return "printed token text is not UTF-8";
  // A leading space keeps a printed "#!" from being taken for a shebang line.
  const std::string again_source = " " + printed;
  const auto again = rust::lex(again_source);
  if (!again) {
    return "printed token text does not lex: " + again.error().message + " at byte " +
           std::to_string(again.error().offset) + " of " + detail::quoted(printed);
  }
  if (again->size() != lexed->size()) {
    return "printed token text lexes to " + std::to_string(again->size()) + " tokens instead of " +
           std::to_string(lexed->size()) + ": " + detail::quoted(printed);
  }
  constexpr std::uint8_t kCompared = rust::Token::kJoint | rust::Token::kRaw;
  for (std::uint32_t i = 0; i < lexed->size(); ++i) {
    const rust::Token& a = (*lexed)[i];
    const rust::Token& b = (*again)[i];
    if (a.kind != b.kind || a.detail != b.detail || a.partner != b.partner ||
        (a.flags & kCompared) != (b.flags & kCompared) ||
        detail::token_text(*lexed, i) != detail::token_text(*again, i)) {
      return "token " + std::to_string(i) + " differs after printing and lexing again: " +
             detail::quoted(detail::token_text(*lexed, i)) + " became " +
             detail::quoted(detail::token_text(*again, i)) + " in " + detail::quoted(printed);
    }
  }
  return {};
}

/// Token-text tidying: `tidy` gives what the steps of kTidySteps give, on raw text and on the
/// printed token text of a lexed file, and never lengthens a text.
inline Finding check_tidy(std::string_view data) {
  auto compare = [](std::string_view input) -> Finding {
    const std::string got = dodureriradi::tidy(input);
    const std::string want = oracle::tidy(input);
    if (got != want) {
      return "tidy of " + detail::quoted(input) + " gave " + detail::quoted(got) + " instead of " +
             detail::quoted(want);
    }
    if (got.size() > input.size()) return "tidy lengthened " + detail::quoted(input);
    return {};
  };
  if (Finding f = compare(data); !f.empty()) return f;
  if (!text::is_utf8(data)) return {};
  const auto lexed = rust::lex(rust::strip_file_prelude(data));
  if (!lexed) return {};
  std::string printed;
  rust::print_tokens(*lexed, 0, lexed->size(), printed);
  return compare(printed);
}

/// keystone.json: what the reader accepts is strict JSON; writing a keystone read and reading it
/// back gives an equal keystone and the same text; the same document written by another JSON
/// writer reads the same; undeclared members put at the head of the top object change nothing;
/// the graph verb's work on it holds (check_design). An input holding a NUL byte is split there:
/// the part after it is the value of the inserted undeclared member.
inline Finding check_keystone(std::string_view data) {
  std::string_view doc = data;
  std::optional<std::string_view> extra;
  if (const std::size_t nul = data.find('\0'); nul != std::string_view::npos) {
    doc = data.substr(0, nul);
    extra = data.substr(nul + 1);
  }
  const auto first = keystone::Keystone::deserialize(doc);
  if (!first) return {};
  if (!oracle::strict_json(doc)) return "read a text that is not strict JSON";
  const std::string written = first->serialize();
  if (!oracle::strict_json(written)) return "wrote a text that is not strict JSON: " + written;
  if (written.ends_with('\n')) return "the written document ends with a line break";
  const auto second = keystone::Keystone::deserialize(written);
  if (!second) return "cannot read its own text (" + second.error().message + "): " + written;
  if (!(*second == *first)) return "reads its own text back as another keystone: " + written;
  if (second->serialize() != written) return "writes a keystone read back differently";
  if (Finding f = detail::check_design(*first); !f.empty()) return f;

  // The same document written compactly and pretty by another writer (escapes, number forms and
  // white space of its own; a repeated undeclared key kept once) reads the same. The library's
  // writer recurses, so only for documents of modest depth.
  if (detail::nesting_depth(doc) <= 64) {
    try {
      const auto other = nlohmann::ordered_json::parse(doc);
      for (const std::string& form : {other.dump(), other.dump(1, '\t')}) {
        const auto again = keystone::Keystone::deserialize(form);
        if (!again || !(*again == *first)) {
          return "the same document written otherwise reads differently: " + detail::quoted(form);
        }
      }
    } catch (const nlohmann::json::exception&) {  // NOLINT(bugprone-empty-catch)
      // A document that writer's own reader refuses (a number too large for a double) is not
      // rewritten.
    }
  }

  if (!extra || !oracle::strict_json(*extra)) return {};
  const std::size_t brace = doc.find_first_not_of(" \t\n\r");
  if (brace == std::string_view::npos || doc[brace] != '{') return {};
  // Twice the same undeclared key: such keys may repeat.
  const std::string member = "\"x-undeclared\": " + std::string(*extra) + ",";
  const std::string widened =
      std::string(doc.substr(0, brace + 1)) + member + member + std::string(doc.substr(brace + 1));
  const auto third = keystone::Keystone::deserialize(widened);
  if (!third) {
    return "an undeclared member with the value " + detail::quoted(*extra) +
           " makes the read fail (" + third.error().message + ")";
  }
  if (!(*third == *first)) return "an undeclared member changes the keystone read";
  return {};
}

/// keystone.json writer: any keystone built in memory (texts of every character, lists of every
/// length) is written as strict JSON and read back equal.
inline Finding check_keystone_write(std::string_view data) {
  std::size_t pos = 0;
  auto byte = [&]() -> unsigned {
    return pos < data.size() ? static_cast<unsigned char>(data[pos++]) : 0u;
  };
  auto text_of = [&]() {
    const std::size_t want = byte() % 24;
    const std::size_t len = std::min(want, data.size() - pos);
    const std::string_view raw = data.substr(pos, len);
    pos += len;
    return text::lossy(raw);  // texts in memory are UTF-8
  };
  auto count = [&](unsigned most) { return byte() % (most + 1); };

  keystone::Keystone k;
  k.idea = text_of();
  if (byte() & 1) k.language = text_of();
  k.essential_complexity = text_of();
  for (unsigned m = count(8); m > 0; --m) {
    keystone::Module mod;
    mod.path = text_of();
    mod.secret = text_of();
    for (unsigned i = count(3); i > 0; --i) mod.owns.push_back({text_of(), text_of()});
    for (unsigned i = count(3); i > 0; --i) mod.exposes.push_back({text_of(), text_of()});
    for (unsigned i = count(3); i > 0; --i) {
      // Mostly a dependency on a module of the keystone (an earlier one, or this one), so the
      // graph has edges and cycles to draw.
      const unsigned target = byte();
      keystone::Dependency d{target < 192 && !k.modules.empty()
                                 ? k.modules[target % k.modules.size()].path
                             : target < 224 ? mod.path
                                            : text_of(),
                             text_of()};
      d.needs =
          (byte() & 1) ? keystone::DependencyNeeds::Contract : keystone::DependencyNeeds::Artifact;
      mod.depends_on.push_back(d);
    }
    for (unsigned i = count(3); i > 0; --i) mod.laws.push_back(text_of());
    k.modules.push_back(std::move(mod));
  }

  const std::string written = k.serialize();
  if (!oracle::strict_json(written)) return "wrote a text that is not strict JSON: " + written;
  if (written.ends_with('\n')) return "the written document ends with a line break";
  const auto back = keystone::Keystone::deserialize(written);
  if (!back) return "cannot read its own text (" + back.error().message + "): " + written;
  if (!(*back == k)) return "reads its own text back as another keystone: " + written;
  return detail::check_design(k);
}

/// The six line recognisers, the Python alias rule and the type-expression test, on every line
/// of the input: a declaration names a non-empty identifier found in the line, its kind agrees
/// with the line's indentation, and the same line always gives the same answer.
inline Finding check_decl(std::string_view data) {
  if (!text::is_utf8(data)) return {};  // source files are read as UTF-8 text
  auto sound = [](std::string_view who, std::string_view line,
                  const std::optional<port::Decl>& d) -> Finding {
    if (!d) return {};
    const std::string where = std::string(who) + " on " + detail::quoted(line);
    if (d->name.empty()) return where + ": empty name";
    if (line.find(d->name) == std::string_view::npos) {
      return where + ": name " + detail::quoted(d->name) + " is not in the line";
    }
    if (port::leading_ident(d->name) != d->name) {
      return where + ": name " + detail::quoted(d->name) + " is not an identifier";
    }
    if (static_cast<unsigned>(d->kind) > 2) return where + ": kind out of range";
    return {};
  };

  for (const std::string_view line : detail::lines_of(data)) {
    const bool indented = detail::first_is_whitespace(line);
    for (const languages::Language& lang : languages::all()) {
      if (lang.recognise == nullptr) continue;  // Rust files go to the parser
      const std::optional<port::Decl> d = lang.recognise(line);
      if (Finding f = sound(lang.name, line, d); !f.empty()) return f;
      if (lang.recognise(line) != d) return std::string(lang.name) + ": not a pure function";
      if (!d) continue;
      const std::string where = std::string(lang.name) + " on " + detail::quoted(line);
      // Indentation makes a member (a Go method has a receiver instead); types are declared at
      // the top level only; only a TypeScript `function` is a function at any indentation.
      if (d->kind == port::SymbolKind::Method && !indented && lang.lang != languages::Lang::Go) {
        return where + ": top-level method";  // Go methods are top-level, with a receiver
      }
      if (d->kind == port::SymbolKind::Type && indented) return where + ": indented type";
      if (d->kind == port::SymbolKind::Function && indented &&
          lang.lang != languages::Lang::TypeScript) {
        return where + ": indented function";
      }
      if (lang.lang == languages::Lang::Go) {
        std::size_t p = 0;
        if (d->exported != text::is_uppercase(text::decode(d->name, p))) {
          return where + ": exported flag disagrees with the name's case";
        }
      }
      if (lang.lang == languages::Lang::Python && d->exported == d->name.starts_with('_')) {
        return where + ": exported flag disagrees with the leading '_'";
      }
    }
    for (const port::AliasForm form :
         {port::AliasForm::Assignment, port::AliasForm::TypeStatement}) {
      const std::optional<port::Decl> d = port::python_alias(line, form);
      if (Finding f = sound("python_alias", line, d); !f.empty()) return f;
      if (d && d->kind != port::SymbolKind::Type) return "python_alias: not a type";
      if (port::python_alias(line, form) != d) return "python_alias: not a pure function";
    }
    if (port::aliases_a_type(line) != port::aliases_a_type(line)) {
      return "aliases_a_type: not a pure function";
    }
  }
  return {};
}

/// Name normalisation: the result is what the rule's steps give, UTF-8, lowercase, free of "__" and
/// of '_' at either end, empty only for a name made of '_' alone, and normalising it again changes
/// nothing (unless it keeps an uppercase character that has no lowercase form, where the rule
/// itself is not idempotent: "A\U0001D400" gives "a\U0001D400", which gives "a_\U0001D400").
inline Finding check_normalise(std::string_view data) {
  if (!text::is_utf8(data)) return {};  // names come from UTF-8 text
  const std::string norm = port::normalise_name(data);
  const std::string where =
      "normalise_name(" + detail::quoted(data) + ") = " + detail::quoted(norm);
  if (const std::string want = oracle::normalise_name(data); norm != want) {
    return where + " instead of " + detail::quoted(want);
  }
  if (!text::is_utf8(norm)) return where + ": not UTF-8";
  if (norm.find("__") != std::string::npos) return where + ": holds \"__\"";
  if (norm.starts_with('_') || norm.ends_with('_')) return where + ": '_' at an end";
  if (norm.empty() != (data.find_first_not_of('_') == std::string_view::npos)) {
    return where + ": empty for a name with more than '_' in it";
  }
  if (text::to_lower(norm) != norm) return where + ": not lowercase";
  bool keeps_uppercase = false;
  for (std::size_t pos = 0; pos < norm.size();) {
    if (text::is_uppercase(text::decode(norm, pos))) keeps_uppercase = true;
  }
  if (!keeps_uppercase && port::normalise_name(norm) != norm) {
    return where + ": normalising again gives " + detail::quoted(port::normalise_name(norm));
  }
  return {};
}

/// The parser and survey of one source text: never crashes, always gives the same record, parses
/// only what lexes, and fills the record consistently.
inline Finding check_survey(std::string_view data) {
  if (!text::is_utf8(data)) return {};  // survey_dir reads files as UTF-8 text
  const std::optional<dodureriradi::SurveyedFile> file =
      dodureriradi::survey_source("src/f.rs", data, {.body_text = true});
  if (dodureriradi::survey_source("src/f.rs", data, {.body_text = true}) != file)
    return "two surveys of one text differ";
  if (!file) return {};
  // A survey that keeps no body texts records the same otherwise.
  std::optional<dodureriradi::SurveyedFile> without_texts = file;
  for (auto& fn : without_texts->fns) fn.body_text = {};
  if (dodureriradi::survey_source("src/f.rs", data) != without_texts) {
    return "a survey without body texts records something else";
  }
  if (!rust::lex(rust::strip_file_prelude(data))) return "parsed a text that does not lex";
  if (file->path != "src/f.rs") return "the record lost its path";
  bool any_test = false;
  for (const auto& fn : file->fns) {
    const std::string where = "function " + detail::quoted(fn.name);
    if (fn.name.empty()) return "a function without a name";
    if (fn.signature.find("fn") == std::string::npos) return where + ": signature without fn";
    if (!fn.body_text.starts_with('{') || !fn.body_text.ends_with('}')) {
      return where + ": body not braced";
    }
    // Only the bodies that are compared, those of free functions outside tests, are digested.
    if (fn.body !=
        (fn.is_test || fn.is_method ? std::nullopt : std::optional(text::digest(fn.body_text)))) {
      return where + ": body digest of another text, or where none belongs";
    }
    if (fn.is_pub != (fn.vis == "pub")) return where + ": is_pub disagrees with vis";
    if (fn.exposed != (!fn.vis.empty() || fn.name == "main")) return where + ": wrong exposed";
    if (fn.cfg && fn.cfg->find("test") != std::string::npos) return where + ": cfg mentions test";
    for (const std::string_view* t : {&fn.name, &fn.signature, &fn.vis, &fn.body_text}) {
      if (!text::is_utf8(*t)) return where + ": text not UTF-8";
    }
    any_test = any_test || fn.is_test;
  }
  for (const std::string_view t : file->tests) {
    bool found = false;
    for (const auto& fn : file->fns) found = found || (fn.name == t && fn.is_test);
    if (!found) return "test " + detail::quoted(t) + " is no test function";
  }
  for (const auto& ty : file->types) {
    if (ty.name.empty()) return "a type without a name";
    if (ty.kind != "enum" && ty.kind != "struct" && ty.kind != "trait" && ty.kind != "type" &&
        ty.kind != "union") {
      return "type " + detail::quoted(ty.name) + " of kind " + detail::quoted(ty.kind);
    }
    if (ty.is_pub != (ty.vis == "pub")) {
      return "type " + std::string(ty.name) + ": is_pub disagrees with vis";
    }
  }
  for (const auto& m : file->mods) {
    if (m.name.empty()) return "a mod declaration without a name";
    if (m.is_pub && m.is_restricted) return "mod " + m.name + ": both pub and restricted";
  }
  for (const auto& c : file->calls) {
    if (c.name.empty()) return "a call without a name";
    if (c.in_test && !any_test) {
      return "call " + std::string(c.name) + " in a test body without a test";
    }
  }
  for (const std::string_view u : file->uses) {
    if (u.empty()) return "an empty use tree";
  }
  if (!text::is_utf8(file->attr_text)) return "attribute text not UTF-8";
  // Every kept text is token text, so it lexes again.
  auto lexes = [](std::string_view what, std::string_view t) -> Finding {
    if (const auto l = rust::lex(t); !l) {
      return std::string(what) + " " + detail::quoted(t) + " does not lex: " + l.error().message;
    }
    return {};
  };
  for (const auto& fn : file->fns) {
    for (const auto& [what, t] :
         {std::pair{"signature", &fn.signature}, std::pair{"body", &fn.body_text},
          std::pair{"visibility", &fn.vis}}) {
      if (Finding f = lexes(what, *t); !f.empty()) return f;
    }
    if (fn.cfg) {
      if (Finding f = lexes("cfg", *fn.cfg); !f.empty()) return f;
    }
  }
  for (const std::string_view u : file->uses) {
    if (Finding f = lexes("use tree", u); !f.empty()) return f;
  }
  if (Finding f = lexes("attribute text", file->attr_text); !f.empty()) return f;

  // What map, check and graph derive from a tree of two copies of the file, every function of
  // which is then duplicated.
  std::vector<dodureriradi::SurveyedFile> tree(2, *file);
  tree[0].path = "src/a.rs";
  tree[1].path = "src/b.rs";
  for (const std::string& report :
       {dodureriradi::render_duplicates(tree), dodureriradi::render_invisible(tree),
        dodureriradi::duplication_dot(tree)}) {
    if (!text::is_utf8(report)) return "a report of the file is not UTF-8";
  }
  const keystone::Keystone code = dodureriradi::to_keystone(tree, "surveyed: .");
  if (code.modules.size() != 2) return "the keystone of two files has other than two modules";
  const auto back = keystone::Keystone::deserialize(code.serialize());
  if (!back || !(*back == code)) return "the keystone of the code does not read back equal";
  if (Finding f = detail::check_design(code); !f.empty()) return "keystone of the code: " + f;
  std::size_t symbols = file->types.size();
  for (const auto& fn : file->fns) symbols += fn.is_test ? 0 : 1;
  if (port::Survey::from_rust(tree, ".").symbols.size() != 2 * symbols) {
    return "the symbol inventory lost or gained symbols";
  }
  return {};
}

namespace detail {

/// Whether the manifest walk reads a Cargo.toml at `path`: none of its directories is named
/// "target" or begins with '.'.
inline bool manifest_is_read(std::string_view path) {
  const auto [dir, name] = oracle::split_last(path);
  if (name != "Cargo.toml") return false;
  for (std::size_t start = 0; !dir.empty();) {
    const std::size_t slash = dir.find('/', start);
    const std::string_view part = dir.substr(start, slash - start);
    if (part == "target" || part.starts_with('.')) return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

/// The crate roots of the tree's manifests: one for each target path of each manifest the walk
/// reads, UTF-8 with '/' separators; and a target path that names a file of the tree (as the
/// system resolves it from the manifest's directory) gives that file's path.
inline Finding check_roots(const FixtureTree& tree, const std::vector<std::string>& roots) {
  for (const std::string& root : roots) {
    if (!text::is_utf8(root)) return "root " + detail::quoted(root) + " is not UTF-8";
    if (root.find('\\') != std::string::npos) {
      return "root " + detail::quoted(root) + " holds a '\\'";
    }
  }
  const auto real_root = fsys::real_path(tree.root());
  if (!real_root) return "cannot resolve " + tree.root() + ": " + real_root.error().message;
  std::size_t values = 0;
  for (const auto& [path, text] : tree.files()) {
    if (!manifest_is_read(path) || !text::is_utf8(text)) continue;
    const std::string dir = oracle::joined(tree.root(), oracle::split_last(path).first);
    for (const std::string& value : oracle::manifest_values(text)) {
      ++values;
      if (value.find('\0') != std::string::npos) continue;
      const auto real = fsys::real_path(value.starts_with('/') ? value : dir + "/" + value);
      std::error_code ec;
      if (!real || !real->starts_with(*real_root + "/") ||
          !std::filesystem::is_regular_file(*real, ec)) {
        continue;
      }
      const std::string named = real->substr(real_root->size() + 1);
      if (std::find(roots.begin(), roots.end(), named) == roots.end()) {
        return path + ": the target path " + detail::quoted(value) + " names " +
               detail::quoted(named) + ", which is not among the roots";
      }
    }
  }
  if (values != roots.size()) {
    return std::to_string(values) + " target paths in the manifests, " +
           std::to_string(roots.size()) + " roots";
  }
  return {};
}

/// The suggestion for one orphan of `files`: a declaration of the module its path names, and the
/// best parent (the first in survey order of those whose child-module directory is the module's
/// directory, mod.rs before main.rs and lib.rs before any other name), to which adding the
/// declaration reaches the file and orphans no other.
inline Finding check_suggestion(const std::vector<dodureriradi::SurveyedFile>& files,
                                const std::vector<std::string>& roots,
                                const std::vector<structure::Orphan>& orphans,
                                const structure::Orphan& orphan) {
  const std::string where = "orphan " + detail::quoted(orphan.path);
  auto [dir, name] = oracle::split_last(orphan.path);
  std::string_view module = name.ends_with(".rs") ? name.substr(0, name.size() - 3) : name;
  if (module == "mod") std::tie(dir, module) = oracle::split_last(dir);
  // No identifier names an empty module (a mod.rs at the top of the tree) or one that begins with
  // "r#" (the raw prefix): the declaration holds the name as it is, which names another module or
  // none, so no parent is offered for it.
  const bool nameable = !module.empty() && !module.starts_with("r#");
  std::string_view ident = orphan.declaration;
  const bool framed = ident.starts_with("mod ") && ident.ends_with(';');
  ident = framed ? ident.substr(4, ident.size() - 5) : std::string_view();
  if (!framed || !(ident == module || (nameable && ident == "r#" + std::string(module)))) {
    return where + ": the declaration " + detail::quoted(orphan.declaration) +
           " does not name its module";
  }
  const std::set<std::string> root_set = oracle::root_paths(roots);
  const auto preference = [](std::string_view path) {
    const std::string_view file = oracle::split_last(path).second;
    return file == "mod.rs" ? 0 : file == "main.rs" || file == "lib.rs" ? 1 : 2;
  };
  const dodureriradi::SurveyedFile* best = nullptr;
  for (const dodureriradi::SurveyedFile& file : files) {
    if (file.path == orphan.path ||
        oracle::child_dir(file.path, root_set.contains(file.path)) != dir) {
      continue;
    }
    if (best == nullptr || preference(file.path) < preference(best->path)) best = &file;
  }
  const std::string parent = best != nullptr && nameable ? best->path : "";
  if (orphan.parent != parent) {
    return where + ": parent " + detail::quoted(orphan.parent) + " instead of " +
           detail::quoted(parent);
  }
  if (best == nullptr || !nameable) return {};
  std::vector<dodureriradi::SurveyedFile> fixed = files;
  fixed[static_cast<std::size_t>(best - files.data())].mods.push_back({.name = std::string(ident)});
  for (const structure::Orphan& after : structure::find_orphans(fixed, roots)) {
    if (after.path == orphan.path) {
      return where + ": still an orphan with " + detail::quoted(orphan.declaration) + " in " +
             detail::quoted(parent);
    }
    if (std::find_if(orphans.begin(), orphans.end(), [&](const structure::Orphan& o) {
          return o.path == after.path;
        }) == orphans.end()) {
      return "adding " + detail::quoted(orphan.declaration) + " to " + detail::quoted(parent) +
             " orphans " + detail::quoted(after.path);
    }
  }
  return {};
}

/// The orphans of a survey: the same twice; surveyed files in survey order; none a crate root by
/// name or place, a root or a file a declaration reaches; every other file when nothing is
/// declared; each with a sound suggestion; a report of two lines an orphan (one for none), below
/// a heading and a blank line, without control characters.
inline Finding check_orphan_list(const std::vector<dodureriradi::SurveyedFile>& files,
                                 const std::vector<std::string>& roots) {
  const std::vector<structure::Orphan> orphans = structure::find_orphans(files, roots);
  if (structure::find_orphans(files, roots) != orphans) return "two searches for orphans differ";
  std::size_t next = 0;
  for (const structure::Orphan& orphan : orphans) {
    while (next < files.size() && files[next].path != orphan.path) ++next;
    if (next++ == files.size()) {
      return "orphan " + detail::quoted(orphan.path) +
             " is no surveyed file or out of survey order";
    }
  }
  const std::set<std::string> root_set = oracle::root_paths(roots);
  const std::set<std::string> reached = oracle::reached_paths(files, roots);
  for (const structure::Orphan& orphan : orphans) {
    const std::string where = "orphan " + detail::quoted(orphan.path);
    if (oracle::root_by_place(orphan.path)) return where + ": a crate root by name or place";
    if (root_set.contains(orphan.path)) return where + ": a root a manifest names";
    if (reached.contains(orphan.path)) return where + ": a declaration reaches it";
  }
  std::vector<dodureriradi::SurveyedFile> bare = files;
  std::vector<std::string> want;
  for (dodureriradi::SurveyedFile& file : bare) {
    file.mods.clear();
    if (!oracle::root_by_place(file.path) && !root_set.contains(file.path)) {
      want.push_back(file.path);
    }
  }
  std::vector<std::string> got;
  for (const structure::Orphan& orphan : structure::find_orphans(bare, roots)) {
    got.push_back(orphan.path);
  }
  if (got != want) {
    return "without declarations, " + std::to_string(got.size()) + " orphans of " +
           std::to_string(want.size()) + " files that are no root";
  }
  for (const structure::Orphan& orphan : orphans) {
    if (Finding f = check_suggestion(files, roots, orphans, orphan); !f.empty()) return f;
  }
  const std::string report = structure::render_orphans(orphans);
  if (!text::is_utf8(report)) return "the report is not UTF-8";
  std::size_t lines = 0;
  for (std::size_t start = 0; start < report.size(); ++lines) {
    const std::size_t nl = report.find('\n', start);
    if (nl == std::string::npos) return "the report does not end with a line break";
    if (text::has_control(std::string_view(report).substr(start, nl - start))) {
      return "a control character in the report line " +
             detail::quoted(report.substr(start, nl - start));
    }
    start = nl + 1;
  }
  if (lines != (orphans.empty() ? 1 : 2 + 2 * orphans.size())) {
    return "a report of " + std::to_string(lines) + " lines for " + std::to_string(orphans.size()) +
           " orphans";
  }
  return {};
}

}  // namespace detail

/// Crate roots and orphans, on a tree written from the input (fixture_tree.hpp gives its form):
/// the Cargo.toml reader and the search for orphans never crash and give the same answer twice;
/// the roots are one for each target path a manifest holds, and name the files of the tree those
/// paths name (check_roots); the orphans are the surveyed files that are no root and that no
/// declaration reaches, each with a suggestion that reaches it (check_orphan_list).
inline Finding check_orphans(std::string_view data) {
  const FixtureTree tree(data);
  if (!tree.error().empty()) return "cannot write the tree: " + tree.error();
  const std::vector<std::string> roots = structure::manifest_roots(tree.root());
  if (structure::manifest_roots(tree.root()) != roots) return "two reads of the manifests differ";
  if (Finding f = detail::check_roots(tree, roots); !f.empty()) return f;
  const auto files = dodureriradi::survey_dir(tree.root());
  if (!files) return "the survey failed: " + files.error().text();
  return detail::check_orphan_list(*files, roots);
}

/// A fuzz target: its name (fuzz/<name>_fuzz.cpp, fuzz/seeds/<name>/, fuzz/regressions/<name>/)
/// and its check.
struct Target {
  std::string_view name;
  Finding (*check)(std::string_view data);
};

inline constexpr Target kTargets[] = {
    {"lex", check_lex},
    {"tidy", check_tidy},
    {"survey", check_survey},
    {"keystone", check_keystone},
    {"keystone_write", check_keystone_write},
    {"decl", check_decl},
    {"normalise", check_normalise},
    {"orphans", check_orphans},
};

}  // namespace fuzz
