// The `graph` verb: the module graph of a keystone file or of a source tree, or the duplication
// graph of a tree, as DOT or Mermaid.
#include "graph.hpp"

#include <string>

#include "cli.hpp"
#include "common.hpp"
#include "dodureriradi.hpp"
#include "fsys.hpp"
#include "keystone.hpp"
#include "output.hpp"
#include "structure.hpp"
#include "text.hpp"
#include "waves.hpp"

namespace cli {

namespace {

/// A drawing, and whether "--acyclic" found a cycle in what it draws.
struct Drawing {
  std::string text;
  bool cyclic = false;
};

/// The graph of the keystone file at `path`; none, after its message, when the file cannot be
/// used.
std::expected<Drawing, std::uint8_t> keystone_graph(const std::string& path, const Args& args,
                                                    Sink& sink) {
  if (has_flag(args, "--dup")) {
    sink.err("--dup reads duplicated code, so it needs a source tree, not a keystone file\n");
    return std::unexpected(std::uint8_t{2});
  }
  const auto keystone = read_keystone(path);
  if (!keystone) {
    sink.err(cannot_read_keystone(path));
    return std::unexpected(std::uint8_t{1});
  }
  const bool mermaid = has_flag(args, "--mermaid");
  return Drawing{.text = mermaid ? graph::to_mermaid(*keystone) : graph::to_dot(*keystone),
                 .cyclic = has_flag(args, "--acyclic") && !waves::wave_levels(*keystone)};
}

/// The graph of the source tree at PATH: its duplication graph with "--dup", else its module
/// graph with visibility fills.
std::expected<Drawing, std::uint8_t> tree_graph(const std::string& path, const Args& args,
                                                Sink& sink) {
  keystone::Keystone keystone;
  graph::Fills fills;
  {
    const auto files = surveyed(args, sink);
    if (!files) return std::unexpected(files.error());
    if (has_flag(args, "--dup")) return Drawing{.text = dodureriradi::duplication_dot(*files)};
    keystone = dodureriradi::to_keystone(*files, "surveyed: " + path);
    fills = structure::visibility_fills(*files);
  }  // the survey is let go before the drawing is made
  const bool mermaid = has_flag(args, "--mermaid");
  return Drawing{.text = mermaid ? graph::to_mermaid_with_fills(keystone, fills)
                                 : graph::to_dot_with_fills(keystone, fills),
                 .cyclic = has_flag(args, "--acyclic") && !waves::wave_levels(keystone)};
}

}  // namespace

std::uint8_t cmd_graph(const Args& args, Sink& sink) {
  const std::string path = path_arg(args);
  const auto drawing = fsys::extension(path) == "json" ? keystone_graph(path, args, sink)
                                                       : tree_graph(path, args, sink);
  if (!drawing) return drawing.error();

  if (const auto out = option_value(args, "--out")) {
    // Whatever was printed goes out before a file is touched.
    if (const auto written = write_output(*out, drawing->text, sink); !written) {
      return written.error();
    }
    sink.err("written → " + text::escape_controls(*out) + "\n");
  } else {
    sink.out(drawing->text);
  }
  if (drawing->cyclic) {
    sink.err("cycle: " + std::string(waves::FanOutError::kText) + "\n");
    return 1;
  }
  return 0;
}

}  // namespace cli
