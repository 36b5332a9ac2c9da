// The `orphans` verb: the .rs files that no `mod` declaration reaches.
#include "cli.hpp"
#include "common.hpp"
#include "output.hpp"
#include "structure.hpp"

namespace cli {

std::uint8_t cmd_orphans(const Args& args, Sink& sink) {
  const std::string path = path_arg(args);
  const auto files = surveyed(args, sink);
  if (!files) return files.error();
  const auto orphans = structure::find_orphans(*files, structure::manifest_roots(path));
  sink.out(structure::render_orphans(orphans));
  return orphans.empty() ? 0 : 1;
}

}  // namespace cli
