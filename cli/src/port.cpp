// The `port` verb: a tree set against its rewrite.
#include "port.hpp"

#include "census.hpp"
#include "cli.hpp"
#include "common.hpp"
#include "output.hpp"

namespace cli {

std::uint8_t cmd_port(const Args& args, Sink& sink) {
  std::vector<std::string> paths;
  for (const std::string& arg : args) {
    if (arg.empty() || arg.front() != '-') paths.push_back(arg);
  }
  if (paths.size() < 2) {
    sink.err("usage: quillon keystone port OLD NEW [--all] [--json]\n");
    return 2;
  }
  const auto old_survey = survey_any(paths[0], paths[0]);
  const auto new_survey = survey_any(paths[1], paths[1]);
  // A survey that failed says so; the message on missing sources is only for a tree without any.
  bool failed = false, without_sources = false;
  const auto look_at = [&](const std::string& path, const auto& survey) {
    if (!survey) {
      sink.err(cannot_survey(path, survey.error()));
      failed = true;
    } else if (!*survey) {
      without_sources = true;
    }
  };
  look_at(paths[0], old_survey);
  look_at(paths[1], new_survey);
  if (without_sources) sink.err("could not survey both trees (need " + all_exts() + " sources)\n");
  if (failed || without_sources) return 1;

  const port::Survey& old_tree = **old_survey;
  const port::Survey& new_tree = **new_survey;
  const port::PortReport report = port::compare(old_tree, new_tree);
  if (has_flag(args, "--json")) {
    sink.out(port::to_json(old_tree, new_tree, report) + "\n");
  } else {
    sink.out(port::render_port(old_tree, new_tree, report, has_flag(args, "--all")));
  }
  return 0;
}

}  // namespace cli
