// The `check` verb: the declared keystone against the code, as a drift report.
#include "cli.hpp"
#include "common.hpp"
#include "drift.hpp"
#include "output.hpp"

namespace cli {

std::uint8_t cmd_check(const Args& args, Sink& sink) {
  const std::string path = path_arg(args);
  const std::string declared_file =
      option_value(args, "--declared").value_or(fsys::join(path, "keystone.json"));
  const auto declared = read_keystone(declared_file);
  if (!declared) {
    sink.err(cannot_read_keystone(declared_file));
    return 1;
  }
  keystone::Keystone code;
  {
    const auto files = surveyed(args, sink);
    if (!files) return files.error();
    code = dodureriradi::to_keystone(*files, declared->idea);
  }  // only the code's keystone is compared, so the survey is let go
  const drift::DriftReport report = drift::drift(*declared, code);
  const bool strict = has_flag(args, "--strict");
  sink.out(drift::render_drift(report, strict));
  return drift::is_drift(report, strict) ? 1 : 0;
}

}  // namespace cli
