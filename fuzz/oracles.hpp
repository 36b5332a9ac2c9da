// Oracles: plain, independent versions of rules the library implements for speed or in many
// steps, written apart from the code they judge. The fuzz checks (targets.hpp) and the tests set
// the library against them: the strict JSON syntax the keystone reader must keep to, name
// normalisation and token-text tidying.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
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

}  // namespace oracle
