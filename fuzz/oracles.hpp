// Oracles: plain, independent versions of rules the library implements for speed or in many
// steps, written apart from the code they judge. The fuzz checks (targets.hpp) and the tests set
// the library against them: the strict JSON syntax the keystone reader must keep to, name
// normalisation, token-text tidying, and which files a crate's roots and `mod` declarations
// reach.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dodureriradi.hpp"
#include "text.hpp"
#include "utf8.hpp"

namespace oracle {

// ---------------------------------------------------------------------------------------------
// keystone.json

/// Whether `s` is exactly one JSON value in the strict syntax of RFC 8259, with optional white
/// space around it. Iterative, so nesting depth costs heap only. Written apart from the reader
/// under test, to judge what it accepts.
inline bool strict_json(std::string_view s) {
  if (!text::is_utf8(s)) return false;
  std::size_t i = 0;
  const std::size_t n = s.size();
  auto at = [&](std::size_t k) -> int { return k < n ? static_cast<unsigned char>(s[k]) : -1; };
  auto ws = [&] {
    while (i < n && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
  };
  auto hex4 = [&](std::size_t k, unsigned& v) {
    v = 0;
    for (std::size_t d = 0; d < 4; ++d) {
      const int c = at(k + d);
      const int digit = c < 0 ? -1 : utf8::hex_digit(static_cast<char>(c));
      if (digit < 0) return false;
      v = (v << 4) | static_cast<unsigned>(digit);
    }
    return true;
  };
  auto string = [&] {
    if (at(i) != '"') return false;
    ++i;
    while (true) {
      const int c = at(i);
      if (c < 0x20) return false;  // end of text or an unescaped control character
      ++i;
      if (c == '"') return true;
      if (c != '\\') continue;
      const int e = at(i++);
      if (e == 'u') {
        unsigned v = 0;
        if (!hex4(i, v)) return false;
        i += 4;
        if (v >= 0xDC00 && v <= 0xDFFF) return false;
        if (v >= 0xD800 && v <= 0xDBFF) {
          unsigned low = 0;
          if (at(i) != '\\' || at(i + 1) != 'u' || !hex4(i + 2, low)) return false;
          if (low < 0xDC00 || low > 0xDFFF) return false;
          i += 6;
        }
      } else if (e != '"' && e != '\\' && e != '/' && e != 'b' && e != 'f' && e != 'n' &&
                 e != 'r' && e != 't') {
        return false;
      }
    }
  };
  auto digits = [&] {
    const std::size_t from = i;
    while (at(i) >= '0' && at(i) <= '9') ++i;
    return i > from;
  };
  auto number = [&] {
    if (at(i) == '-') ++i;
    if (at(i) == '0') {
      ++i;
    } else if (at(i) >= '1' && at(i) <= '9') {
      digits();
    } else {
      return false;
    }
    if (at(i) == '.') {
      ++i;
      if (!digits()) return false;
    }
    if (at(i) == 'e' || at(i) == 'E') {
      ++i;
      if (at(i) == '+' || at(i) == '-') ++i;
      if (!digits()) return false;
    }
    return true;
  };
  auto word = [&](std::string_view w) {
    if (s.substr(i, w.size()) != w) return false;
    i += w.size();
    return true;
  };

  std::vector<char> open;  // '{' or '[' per open container
  enum class Want { Value, Key, After } want = Want::Value;
  while (true) {
    ws();
    switch (want) {
      case Want::Value: {
        const int c = at(i);
        if (c == '{' || c == '[') {
          ++i;
          ws();
          if (at(i) == (c == '{' ? '}' : ']')) {
            ++i;
            want = Want::After;
          } else {
            open.push_back(static_cast<char>(c));
            want = c == '{' ? Want::Key : Want::Value;
          }
          break;
        }
        bool ok = false;
        if (c == '"') {
          ok = string();
        } else if (c == '-' || (c >= '0' && c <= '9')) {
          ok = number();
        } else if (c == 't') {
          ok = word("true");
        } else if (c == 'f') {
          ok = word("false");
        } else if (c == 'n') {
          ok = word("null");
        }
        if (!ok) return false;
        want = Want::After;
        break;
      }
      case Want::Key:
        if (!string()) return false;
        ws();
        if (at(i) != ':') return false;
        ++i;
        want = Want::Value;
        break;
      case Want::After: {
        if (open.empty()) return i == n;
        const int c = at(i);
        if (c == ',') {
          ++i;
          want = open.back() == '{' ? Want::Key : Want::Value;
        } else if (c == (open.back() == '{' ? '}' : ']')) {
          ++i;
          open.pop_back();
        } else {
          return false;
        }
        break;
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Names and token text

/// Name normalisation done by the rule's four steps, one after the other, on Unicode scalar
/// values throughout (no shortcut for ASCII names).
inline std::string normalise_name(std::string_view name) {
  std::vector<char32_t> chars;
  for (std::size_t pos = 0; pos < name.size();) chars.push_back(text::decode(name, pos));
  std::string out;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    if (!text::is_uppercase(c)) {
      utf8::append(out, c);
      continue;
    }
    if (i > 0) {
      const char32_t prev = chars[i - 1];
      const bool next_lower = i + 1 < chars.size() && text::is_lowercase(chars[i + 1]);
      if (text::is_lowercase(prev) || (prev >= '0' && prev <= '9') ||
          (text::is_uppercase(prev) && next_lower)) {
        out += '_';
      }
    }
    out += text::to_lower(c);
  }
  while (out.find("__") != std::string::npos) out = text::replace_all(out, "__", "_");
  const std::size_t first = out.find_first_not_of('_');
  out = first == std::string::npos ? "" : out.substr(first, out.find_last_not_of('_') - first + 1);
  return text::to_lower(out);
}

/// Token-text tidying done the plain way: every non-overlapping occurrence from the left, one
/// replacement after the other.
inline std::string tidy(std::string_view input) {
  std::string s(input);
  for (const auto& [from, to] : dodureriradi::kTidySteps) {
    std::string out;
    std::size_t pos = 0;
    for (std::size_t hit; (hit = s.find(from, pos)) != std::string::npos;) {
      out.append(s, pos, hit - pos);
      out += to;
      pos = hit + from.size();
    }
    out.append(s, pos);
    s = std::move(out);
  }
  return s;
}

// ---------------------------------------------------------------------------------------------
// Crate roots and orphans

/// A path split at its last '/': (directory, file name); the directory is empty without a '/'.
inline std::pair<std::string_view, std::string_view> split_last(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {{}, path};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

/// "a/b", or either alone when the other is empty.
inline std::string joined(std::string_view a, std::string_view b) {
  if (a.empty()) return std::string(b);
  if (b.empty()) return std::string(a);
  return std::string(a) + "/" + std::string(b);
}

/// A module identifier as a file or directory name: a raw identifier without its "r#".
inline std::string_view unraw(std::string_view ident) {
  return ident.starts_with("r#") ? ident.substr(2) : ident;
}

/// A crate root by its name or place: lib.rs, main.rs or build.rs, or a file directly inside a
/// directory named examples, benches, tests or bin.
inline bool root_by_place(std::string_view path) {
  const auto [dir, name] = split_last(path);
  const std::string_view holder = split_last(dir).second;
  return name == "lib.rs" || name == "main.rs" || name == "build.rs" || holder == "examples" ||
         holder == "benches" || holder == "tests" || holder == "bin";
}

/// The directory of the child modules a file declares: the file's own directory for mod.rs,
/// lib.rs, main.rs and build.rs, for a crate root by place and for a root a manifest names;
/// otherwise the directory named after the file ("src/foo.rs" gives "src/foo").
inline std::string child_dir(std::string_view path, bool manifest_root) {
  const auto [dir, name] = split_last(path);
  const std::string_view stem = name.ends_with(".rs") ? name.substr(0, name.size() - 3) : name;
  if (stem == "mod" || stem == "lib" || stem == "main" || stem == "build" || manifest_root ||
      root_by_place(path)) {
    return std::string(dir);
  }
  return joined(dir, stem);
}

/// A root text as it names a surveyed file: without its leading "./".
inline std::string root_path(std::string_view root) {
  while (root.starts_with("./")) root.remove_prefix(2);
  return std::string(root);
}

/// The roots as the surveyed paths they name.
inline std::set<std::string> root_paths(const std::vector<std::string>& roots) {
  std::set<std::string> paths;
  for (const std::string& root : roots) paths.insert(root_path(root));
  return paths;
}

/// The file a path attribute's value reaches from the directory `from` (a path without empty
/// components) when the value is a plain relative path: "." components dropped and each ".."
/// taking back the component before it. None when it climbs above the tree, and for a value that
/// is absolute or has an empty component, which this oracle does not judge.
inline std::optional<std::string> path_attribute_target(std::string_view from,
                                                        std::string_view value) {
  while (value.starts_with("./")) value.remove_prefix(2);
  if (value.empty() || value.starts_with('/') || value.ends_with('/') ||
      value.find("//") != std::string_view::npos) {
    return std::nullopt;
  }
  std::vector<std::string_view> kept;
  const std::string whole = joined(from, value);
  const std::string_view path = whole;
  for (std::size_t start = 0;;) {
    const std::size_t slash = path.find('/', start);
    const std::string_view part = path.substr(start, slash - start);
    if (part == "..") {
      if (kept.empty()) return std::nullopt;
      kept.pop_back();
    } else if (part != ".") {
      kept.push_back(part);
    }
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  std::string out;
  for (const std::string_view part : kept) out = joined(out, part);
  return out;
}

/// Paths the `mod` declarations of a survey reach, whichever file declares them (an orphan's
/// declarations count too). A declaration without a path attribute reaches "<name>.rs" and
/// "<name>/mod.rs" (a raw name without its "r#") in its file's child-module directory and the
/// directories of the inline modules around it; a path attribute, and every `cfg_attr` path,
/// reaches its value from the declaring file's own directory at file level, from that
/// child-module directory and the inline modules inside them (the values this oracle does not
/// judge left out).
inline std::set<std::string> reached_paths(const std::vector<dodureriradi::SurveyedFile>& files,
                                           const std::vector<std::string>& roots) {
  const std::set<std::string> manifest = root_paths(roots);
  std::set<std::string> reached;
  for (const dodureriradi::SurveyedFile& file : files) {
    const std::string dir = child_dir(file.path, manifest.contains(file.path));
    for (const dodureriradi::ModDecl& decl : file.mods) {
      std::string inline_dirs;
      for (std::size_t start = 0; !decl.parent.empty();) {
        const std::size_t slash = decl.parent.find('/', start);
        inline_dirs =
            joined(inline_dirs, unraw(std::string_view(decl.parent).substr(start, slash - start)));
        if (slash == std::string::npos) break;
        start = slash + 1;
      }
      const std::string base = joined(dir, inline_dirs);
      if (!decl.path_attr) {
        const std::string name(unraw(decl.name));
        reached.insert(joined(base, name + ".rs"));
        reached.insert(joined(base, name + "/mod.rs"));
      }
      const std::string from =
          inline_dirs.empty() ? std::string(split_last(file.path).first) : base;
      std::vector<std::string> values = decl.cfg_paths;
      if (decl.path_attr) values.push_back(*decl.path_attr);
      for (const std::string& value : values) {
        if (auto target = path_attribute_target(from, value)) reached.insert(std::move(*target));
      }
    }
  }
  return reached;
}

/// The values of the `path` keys in the target sections ([lib], [[bin]], [[test]], [[bench]],
/// [[example]]) of a Cargo.toml text, in order, read line by line as the tool reads them: the
/// text between a line's first two double quotes, or after its only one.
inline std::vector<std::string> manifest_values(std::string_view manifest) {
  std::vector<std::string> values;
  bool in_target = false;
  for (std::size_t start = 0; start <= manifest.size();) {
    std::size_t end = manifest.find('\n', start);
    if (end == std::string_view::npos) end = manifest.size();
    const std::string_view line = text::trim(manifest.substr(start, end - start));
    start = end + 1;
    if (line.starts_with('[')) {
      std::string_view name = line;
      while (!name.empty() && (name.front() == '[' || name.front() == ']')) name.remove_prefix(1);
      while (!name.empty() && (name.back() == '[' || name.back() == ']')) name.remove_suffix(1);
      in_target =
          name == "lib" || name == "bin" || name == "test" || name == "bench" || name == "example";
    } else if (in_target && line.starts_with("path")) {
      const std::size_t open = line.find('"');
      if (open == std::string_view::npos) continue;
      const std::size_t close = line.find('"', open + 1);
      values.emplace_back(line.substr(
          open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1));
    }
  }
  return values;
}

}  // namespace oracle
