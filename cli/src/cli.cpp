/*
 * Turns the process arguments into one verb run: run_main checks that each argument is UTF-8,
 * hands the list to run, and gives the status through the sink's finish, while run chooses the
 * verb and passes on the arguments after it. The helpers positional, path_arg, has_flag and
 * option_value are how the handlers read their own arguments. A std::bad_alloc thrown anywhere
 * under run_main is caught there and ends the run through the sink's abandon.
 */
#include "cli.hpp"

#include <new>

#include "output.hpp"
#include "text.hpp"

namespace cli {

// Shared by the top line of usage_text and the whole reply to "--describe".
const std::string_view kBanner =
    "keystone — map a program onto its module graph and check the declared keystone against the "
    "code";

std::string usage_text() {
  std::string text(kBanner);
  text +=
      "\n"
      "\n"
      "USAGE\n"
      "  quillon keystone map   [PATH] [--json OUT]     survey the code; report duplicated "
      "decisions\n"
      "  quillon keystone check [PATH] [--declared F]   compare keystone.json against the code\n"
      "  quillon keystone graph [PATH|FILE] [opts]      emit the DAG: --mermaid, --dup, --acyclic, "
      "--out F\n"
      "  quillon keystone tree  [PATH] [--items]        file hierarchy with visibility\n"
      "  quillon keystone orphans [PATH]                .rs files no `mod` declaration links — "
      "never compiled\n"
      "\n"
      "  quillon keystone port OLD NEW [--all] [--json]  compare a rewrite against its original\n"
      "\n"
      "  graph takes a keystone.json (the declared design) or a source tree (the real one).\n"
      "  Default output is Graphviz DOT on stdout:  quillon keystone graph . | dot -Tsvg -o "
      "arch.svg\n"
      "  --acyclic makes graph exit non-zero if the module graph has a cycle (gate-able).\n"
      "\n"
      "  map reads .rs (real ASTs) and .go .swift .ts .kt .py .zig (lexical: names, not\n"
      "  bodies). It surveys the tree's DOMINANT language and names the ones it skipped.\n"
      "  check, graph, tree and orphans are Rust-only — they need the AST.\n"
      "\n"
      "PATH defaults to the current directory; --declared defaults to PATH/keystone.json.\n"
      "`check` and `orphans` exit non-zero when they find a problem, so both can gate a commit.\n";
  return text;
}

std::optional<std::string> positional(const Args& args) {
  // Set after one of the three options that take a value, so that value is stepped over: in `--out
  // g.dot src` the result is "src", not "g.dot".
  bool skip = false;
  for (const std::string& arg : args) {
    if (skip) {
      skip = false;
      continue;
    }
    if (arg == "--declared" || arg == "--json" || arg == "--out") {
      skip = true;
      continue;
    }
    // Checked before front(), which an empty string does not have, so an empty argument counts as
    // positional.
    if (arg.empty()) return arg;
    if (arg.front() == '-') continue;
    return arg;
  }
  return std::nullopt;
}

std::string path_arg(const Args& args) { return positional(args).value_or("."); }

bool has_flag(const Args& args, std::string_view flag) {
  for (const std::string& arg : args) {
    if (arg == flag) return true;
  }
  return false;
}

// Only the first occurrence is looked at: `--out a --out b` gives "a", and `--out` as the last
// argument gives none even if it appeared before.
std::optional<std::string> option_value(const Args& args, std::string_view option) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == option) {
      if (i + 1 < args.size()) return args[i + 1];
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::uint8_t run_main(int argc, const char* const* argv, Sink& sink) {
  // Memory running out is the one failure thrown rather than returned (by the standard library's
  // allocation), so it is caught here, once, for the whole run.
  try {
    Args args;
    // argv[0] is the program name, hence argc - 1; an argc of 0 reserves nothing instead of
    // turning -1 into a huge size.
    args.reserve(argc > 0 ? static_cast<std::size_t>(argc - 1) : 0);
    for (int i = 1; i < argc; ++i) {
      std::string arg(argv[i]);
      // Stops at the first argument that is not UTF-8; its number counts from 1 after the program
      // name.
      if (!text::is_utf8(arg)) {
        sink.err("quillon keystone: argument " + std::to_string(i) +
                 " is not valid UTF-8: " + text::escape_controls(text::lossy(arg)) + "\n");
        return sink.finish(Sink::kFailed);
      }
      args.push_back(std::move(arg));
    }
    // The verb's status passes through finish, which writes out what was printed before the status
    // is returned.
    return sink.finish(run(args, sink));
  } catch (const std::bad_alloc&) {
    return sink.abandon("quillon keystone: out of memory\n");
  }
}

std::uint8_t run(const Args& args, Sink& sink) {
  // No arguments at all prints the usage and succeeds.
  if (args.empty()) {
    sink.out(usage_text());
    return 0;
  }
  const std::string& verb = args.front();
  // The verb is left out, so a handler's positional finds the PATH rather than the verb itself.
  const Args rest(args.begin() + 1, args.end());
  if (verb == "help" || verb == "-h" || verb == "--help") {
    sink.out(usage_text());
    return 0;
  }
  if (verb == "--describe") {
    sink.out(std::string(kBanner) + "\n");
    return 0;
  }
  if (verb == "map") return cmd_map(rest, sink);
  if (verb == "check") return cmd_check(rest, sink);
  if (verb == "graph") return cmd_graph(rest, sink);
  if (verb == "tree") return cmd_tree(rest, sink);
  if (verb == "orphans") return cmd_orphans(rest, sink);
  if (verb == "port") return cmd_port(rest, sink);
  // An unknown verb gets the usage on standard output after the error, and status 2.
  sink.err("quillon keystone: unknown verb `" + text::escape_controls(verb) + "`\n\n");
  sink.out(usage_text());
  return 2;
}

}  // namespace cli
