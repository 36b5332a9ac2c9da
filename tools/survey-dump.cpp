// survey-dump [--why] ROOT: test support for the Rust survey. Walks ROOT the way the survey does
// and prints, for every accepted .rs file in byte order of its path, one JSON line with the file's
// record, or {"path":P,"parsed":false} when the file does not parse. With --why it also writes,
// for each file that does not parse, "ROOT/P:line:column: message" on standard error.
#include <cstdio>
#include <string>
#include <string_view>

#include "dodureriradi.hpp"
#include "fsys.hpp"
#include "json.hpp"
#include "parser.hpp"

namespace {

// Appends the quoted and escaped form of s to out. Every helper here writes into one shared buffer
// instead of returning strings.
void json_string(std::string_view s, std::string& out) { json::quote(s, out); }

void json_bool(bool b, std::string& out) { out += b ? "true" : "false"; }

// Templated so one helper serves any optional text type that json_string accepts. An absent value
// is written as JSON null.
template <class Text>
void json_optional(const std::optional<Text>& s, std::string& out) {
  if (s) {
    json_string(*s, out);
  } else {
    out += "null";
  }
}

// A comma goes before every element but the first, so an empty list gives "[]".
void json_strings(const std::vector<std::string_view>& list, std::string& out) {
  out += '[';
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) out += ',';
    json_string(list[i], out);
  }
  out += ']';
}

// Writes one file's record as a single JSON object with a fixed key order, ending in a newline.
// The "body" key is filled because main asks the survey to keep body text.
void record(const dodureriradi::SurveyedFile& f, std::string& out) {
  out += "{\"path\":";
  json_string(f.path, out);
  out += ",\"parsed\":true,\"fns\":[";
  for (std::size_t i = 0; i < f.fns.size(); ++i) {
    const auto& fn = f.fns[i];
    if (i) out += ',';
    out += "{\"name\":";
    json_string(fn.name, out);
    out += ",\"signature\":";
    json_string(fn.signature, out);
    out += ",\"vis\":";
    json_string(fn.vis, out);
    out += ",\"body\":";
    json_string(fn.body_text, out);
    out += ",\"cfg\":";
    json_optional(fn.cfg, out);
    out += ",\"is_pub\":";
    json_bool(fn.is_pub, out);
    out += ",\"exposed\":";
    json_bool(fn.exposed, out);
    out += ",\"is_test\":";
    json_bool(fn.is_test, out);
    out += ",\"is_method\":";
    json_bool(fn.is_method, out);
    out += '}';
  }
  out += "],\"types\":[";
  for (std::size_t i = 0; i < f.types.size(); ++i) {
    const auto& t = f.types[i];
    if (i) out += ',';
    out += "{\"name\":";
    json_string(t.name, out);
    out += ",\"kind\":";
    json_string(t.kind, out);
    out += ",\"vis\":";
    json_string(t.vis, out);
    out += ",\"is_pub\":";
    json_bool(t.is_pub, out);
    out += '}';
  }
  out += "],\"uses\":";
  json_strings(f.uses, out);
  out += ",\"tests\":";
  json_strings(f.tests, out);
  out += ",\"reexports\":";
  json_strings(f.reexports, out);
  out += ",\"attr_text\":";
  json_string(f.attr_text, out);
  out += ",\"mods\":[";
  for (std::size_t i = 0; i < f.mods.size(); ++i) {
    const auto& m = f.mods[i];
    if (i) out += ',';
    out += "{\"name\":";
    json_string(m.name, out);
    out += ",\"parent\":";
    json_string(m.parent, out);
    out += ",\"path_attr\":";
    json_optional(m.path_attr, out);
    out += ",\"is_pub\":";
    json_bool(m.is_pub, out);
    out += ",\"is_restricted\":";
    json_bool(m.is_restricted, out);
    out += '}';
  }
  out += "],\"calls\":[";
  for (std::size_t i = 0; i < f.calls.size(); ++i) {
    const auto& c = f.calls[i];
    if (i) out += ',';
    out += "{\"name\":";
    json_string(c.name, out);
    out += ",\"qualified\":";
    json_bool(c.qualified, out);
    out += ",\"in_test\":";
    json_bool(c.in_test, out);
    out += '}';
  }
  out += "]}\n";
}

// "path:line:column: message" for a file that does not parse, or why it cannot be read again.
std::string why(const std::string& path) {
  // The file is read and parsed again because the survey entry carries no parse error. A failed
  // read yields "path: message".
  auto source = fsys::read_text(path);
  if (!source) return path + ": " + source.error().message + "\n";
  auto parsed = rust::parse_file(*source);
  // The file may have changed since the walk, so a clean parse is reported rather than treated as
  // an error.
  if (parsed) return path + ": parses when read again\n";
  // Turns the parser's byte offset into the line and column shown in the message.
  const rust::SourcePosition at = rust::source_position(*source, parsed.error().offset);
  return path + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": " +
         parsed.error().message + "\n";
}

}  // namespace

int main(int argc, char** argv) {
  // The argc == 3 test comes first, so argv[1] is read only when it exists.
  const bool with_why = argc == 3 && std::string_view(argv[1]) == "--why";
  // A wrong argument count exits with 2, while a failed walk exits with 1.
  if (argc != 2 && !with_why) {
    std::fputs("usage: survey-dump [--why] ROOT\n", stderr);
    return 2;
  }
  // In both accepted forms ROOT is the last argument.
  const std::string root = argv[argc - 1];
  auto entries = dodureriradi::survey_entries(root, {.body_text = true});
  if (!entries) {
    std::fprintf(stderr, "%s\n", entries.error().text().c_str());
    return 1;
  }
  std::string out;
  for (const auto& e : *entries) {
    // One buffer is reused for every entry and cleared first, so each output line holds only its
    // own entry.
    out.clear();
    if (e.file) {
      record(*e.file, out);
    } else {
      out += "{\"path\":";
      json_string(e.path, out);
      out += ",\"parsed\":false}\n";
      // The entry path is joined with ROOT so the message names the file as ROOT/P.
      if (with_why) std::fputs(why(fsys::join(root, e.path)).c_str(), stderr);
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
  }
  return 0;
}
