// The `tree` verb: the surveyed files as a tree, with what each declares.
#include <unistd.h>

#include <cstdlib>

#include "cli.hpp"
#include "common.hpp"
#include "output.hpp"
#include "structure.hpp"

namespace cli {

std::uint8_t cmd_tree(const Args& args, Sink& sink) {
  const auto files = surveyed(args, sink);
  if (!files) return files.error();
  const bool items = has_flag(args, "--items");
  const bool color =
      ::isatty(1) == 1 && std::getenv("NO_COLOR") == nullptr && !has_flag(args, "--no-color");
  sink.out(structure::render_tree(*files, items, color));
  return 0;
}

}  // namespace cli
