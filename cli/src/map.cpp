// The `map` verb: the Rust map report, or the lexical map report for any other language.
#include "census.hpp"
#include "cli.hpp"
#include "common.hpp"
#include "dodureriradi.hpp"
#include "output.hpp"
#include "port.hpp"
#include "text.hpp"
#include "validation.hpp"

namespace cli {

namespace {

/// The lexical map report of the tree at `path`, surveyed in the dominant language of its census
/// `counts`.
std::uint8_t lexical_map(const std::string& path, const Census& counts, Sink& sink) {
  const std::optional<Lang> lang = dominant(counts);
  const auto survey = survey_in(path, path, lang);
  if (!survey) {
    sink.err(cannot_survey(path, survey.error()));
    return 1;
  }
  if (!*survey) {
    sink.err("no " + all_exts() + " sources under " + text::escape_controls(path) + "\n");
    return 1;
  }
  sink.out(port::render_lexical_map(**survey, *lang, counts));
  return 0;
}

/// The lexical map report; a keystone asked for with "--json OUT" cannot be derived from it, which
/// fails the run once the report is out.
std::uint8_t lexical_map_for(const std::string& path, const Census& counts,
                             const std::optional<std::string>& json_out, Sink& sink) {
  const std::uint8_t status = lexical_map(path, counts, sink);
  if (status != 0 || !json_out) return status;
  sink.err("no keystone written to " + text::escape_controls(*json_out) +
           ": a keystone is derived from Rust code only\n");
  return 1;
}

}  // namespace

std::uint8_t cmd_map(const Args& args, Sink& sink) {
  const std::string path = path_arg(args);
  const std::optional<std::string> json_out = option_value(args, "--json");
  const Census counts = source_counts(path);
  if (dominant(counts) != Lang::Rust) return lexical_map_for(path, counts, json_out, sink);

  keystone::Keystone keystone;
  {
    const auto files = dodureriradi::survey_dir(path);
    if (!files) {
      sink.err(cannot_survey(path, files.error()));
      return 1;
    }
    if (files->empty()) return lexical_map_for(path, counts, json_out, sink);
    sink.out(dodureriradi::render_survey(*files));
    keystone = dodureriradi::to_keystone(*files, "surveyed: " + path);
  }  // the rest reads only the keystone, so the survey is let go
  sink.out(validation::render_verdict(keystone));
  if (!json_out) return 0;

  // The report reaches standard output before the file is touched, so a run whose report cannot
  // be printed stops without writing anything. The keystone is written as it is laid out: that of
  // a large tree is never held as one text.
  const auto keystone_text = [&](const fsys::PieceWriter& write) { keystone.serialize(write); };
  if (const auto written = write_output(*json_out, keystone_text, sink); !written) {
    return written.error();
  }
  sink.out("map written → " + text::escape_controls(*json_out) + "\n");
  return 0;
}

}  // namespace cli
