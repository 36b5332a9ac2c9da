// The `port` verb: a tree set against its rewrite.
#include "census.hpp"
#include "cli.hpp"
#include "output.hpp"
#include "port.hpp"
#include "text.hpp"

namespace cli {

namespace {

// Labels, names and files come from the input: the report shows their control characters
// escaped.
using text::escape_controls;

// Each item is escaped and separated by ", "; an empty list gives an empty text, e.g. {"a.rs",
// "b.rs"} gives "a.rs, b.rs".
std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + escape_controls(items[i]);
  return out;
}

// The escaped name padded to 28 columns, so the figures after it line up.
std::string name_column(const port::PortItem& item) {
  return text::pad_right(escape_controls(item.name), 28);
}

// Five summary counts come first, then sections for inherited, introduced, missing and resolved
// names. A section with nothing to show is left out, and the closing note about name matching
// always ends the report.
std::string render_port(const port::Survey& old_survey, const port::Survey& new_survey,
                        const port::PortReport& report, bool all) {
  // Counts are padded on the left to four columns.
  const auto count = [](std::size_t n) { return text::pad_left(std::to_string(n), 4); };
  // Computed once: its size goes in the summary and, without --all, it is the list shown.
  const std::vector<const port::PortItem*> exported = report.missing_exported();
  std::string out;
  out += "OLD  " + escape_controls(report.old_label) + "  — " +
         std::to_string(old_survey.symbols.size()) + " symbol(s)\n";
  out += "NEW  " + escape_controls(report.new_label) + "  — " +
         std::to_string(new_survey.symbols.size()) + " symbol(s)\n\n";
  out += count(report.missing.size()) + "  not carried over (" + std::to_string(exported.size()) +
         " of them exported)\n";
  out += count(report.inherited.size()) + "  duplication INHERITED from the original\n";
  out += count(report.introduced.size()) + "  duplication INTRODUCED by the rewrite\n";
  out += count(report.resolved.size()) + "  duplication the rewrite already RESOLVED\n";
  out += count(report.added.size()) + "  new in the port\n\n";

  if (!report.inherited.empty()) {
    out += "INHERITED — the original hid it in several places and so does the port:\n";
    for (const port::PortItem& item : report.inherited) {
      out += "  " + name_column(item) + " " + std::to_string(item.old_files.size()) +
             " file(s) → " + std::to_string(item.new_files.size()) + " file(s)\n";
      out += "      now: " + joined(item.new_files) + "\n";
    }
    out += "\n";
  }
  if (!report.introduced.empty()) {
    out += "INTRODUCED — the rewrite made these duplicates, the original had one:\n";
    for (const port::PortItem& item : report.introduced) {
      out += "  " + name_column(item) + " " + std::to_string(item.new_files.size()) +
             " file(s): " + joined(item.new_files) + "\n";
    }
    out += "\n";
  }
  // Pointers into report.missing, which outlives this list, so no item is copied.
  std::vector<const port::PortItem*> listed;
  if (all) {
    for (const port::PortItem& item : report.missing) listed.push_back(&item);
  } else {
    listed = exported;
  }
  if (!listed.empty()) {
    out += "NOT CARRIED OVER — in the original, no counterpart in the port" +
           std::string(all ? "" : " (exported only; --all for the rest)") + ":\n";
    // At most 40 rows; e.g. 55 listed give 40 rows and "… and 15 more".
    for (std::size_t i = 0; i < listed.size() && i < 40; ++i) {
      out += "  " + name_column(*listed[i]) + " " + joined(listed[i]->old_files) + "\n";
    }
    if (listed.size() > 40) out += "  … and " + std::to_string(listed.size() - 40) + " more\n";
    out += "\n";
  }
  if (!report.resolved.empty()) {
    out += "RESOLVED — duplication the port already collapsed:\n";
    // At most 15 resolved names are shown, with no line counting the rest.
    for (std::size_t i = 0; i < report.resolved.size() && i < 15; ++i) {
      const port::PortItem& item = report.resolved[i];
      out +=
          "  " + name_column(item) + " " + std::to_string(item.old_files.size()) + " file(s) → 1\n";
    }
    out += "\n";
  }
  out += "A name match is a heuristic: a rename reads as one loss plus one addition.\n";
  return out;
}

}  // namespace

std::uint8_t cmd_port(const Args& args, Sink& sink) {
  std::vector<std::string> paths;
  // Every argument not starting with '-' is a path, an empty one included; only the first two are
  // read, as OLD and NEW.
  for (const std::string& arg : args) {
    if (arg.empty() || arg.front() != '-') paths.push_back(arg);
  }
  // Too few paths stop the run with status 2 before anything is surveyed.
  if (paths.size() < 2) {
    sink.err("usage: quillon keystone port OLD NEW [--all] [--json]\n");
    return 2;
  }
  const bool all = has_flag(args, "--all");
  const bool json = has_flag(args, "--json");
  // Both trees are surveyed before either result is judged, so a failure in each is reported.
  const auto old_survey = survey_any(paths[0], paths[0]);
  const auto new_survey = survey_any(paths[1], paths[1]);
  // A survey that failed says so; the message on missing sources is only for a tree without any.
  bool failed = false, without_sources = false;
  const auto look_at = [&](const std::string& path, const auto& survey) {
    // A failed survey reports its own error; one that succeeded with no value marks a tree without
    // sources.
    if (!survey) {
      sink.err(cannot_survey(path, survey.error()));
      failed = true;
    } else if (!*survey) {
      without_sources = true;
    }
  };
  look_at(paths[0], old_survey);
  look_at(paths[1], new_survey);
  // One message covers either or both trees without sources; any failure gives status 1 before
  // comparing.
  if (without_sources) sink.err("could not survey both trees (need " + all_exts() + " sources)\n");
  if (failed || without_sources) return 1;
  // Each survey is unwrapped twice, result then value, both checked above.
  const port::Survey& old_tree = **old_survey;
  const port::Survey& new_tree = **new_survey;
  const port::PortReport report = port::compare(old_tree, new_tree);
  // --json gives the comparison as JSON instead of the text report, and --all then has no effect.
  if (json) {
    sink.out(port::to_json(old_tree, new_tree, report) + "\n");
  } else {
    sink.out(render_port(old_tree, new_tree, report, all));
  }
  return 0;
}

}  // namespace cli
