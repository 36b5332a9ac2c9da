/*
 * Reads the verbs' inputs and writes their output files. read_keystone folds failing to read and
 * failing to parse into none, which callers report with cannot_read_keystone. surveyed and
 * write_output print their own messages and hand back a status that the verb returns as is.
 * survey_in picks the Rust syntax survey or the lexical survey by language, and survey_any feeds
 * it the dominant language of the census.
 */
#include "common.hpp"

#include "output.hpp"
#include "text.hpp"

namespace cli {

std::optional<keystone::Keystone> read_keystone(const std::string& path) {
  auto content = fsys::read_text(path);
  if (!content) return std::nullopt;
  auto parsed = keystone::Keystone::deserialize(std::move(*content));
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

std::string cannot_read_keystone(std::string_view path) {
  return "cannot read a keystone from " + text::escape_controls(path) + "\n";
}

std::string cannot_survey(std::string_view path, const fsys::IoError& error) {
  return "cannot survey " + text::escape_controls(path) + ": " +
         text::escape_controls(error.text()) + "\n";
}

std::expected<std::vector<dodureriradi::SurveyedFile>, std::uint8_t> surveyed(const Args& args,
                                                                              Sink& sink) {
  const std::string path = path_arg(args);
  auto files = dodureriradi::survey_dir(path);
  if (!files) {
    sink.err(cannot_survey(path, files.error()));
    return std::unexpected(std::uint8_t{1});
  }
  // An empty survey is a failure too, so every verb using surveyed gets at least one file.
  if (files->empty()) {
    sink.err("no .rs files under " + text::escape_controls(path) + "\n");
    return std::unexpected(std::uint8_t{1});
  }
  return std::move(*files);
}

std::expected<std::optional<port::Survey>, fsys::IoError> survey_in(const std::string& dir,
                                                                    std::string_view label,
                                                                    std::optional<Lang> lang) {
  // With no language, listing the root tells a root that cannot be listed (an error) apart from a
  // tree with no sources (none).
  if (!lang) {
    // The census passes over what it cannot list, the root too; a root that cannot be listed
    // is a failure to say, not a tree without sources.
    if (auto listing = fsys::list_dir(dir); !listing) return std::unexpected(listing.error());
    return std::nullopt;
  }
  if (*lang == Lang::Rust) {
    const auto files = dodureriradi::survey_dir(dir);
    if (!files) return std::unexpected(files.error());
    return port::Survey::from_rust(*files, label);
  }
  // Any other language is surveyed lexically, driven by its row's reads, skips and recognise.
  const languages::Language& language = languages::of(*lang);
  auto survey =
      port::survey_lexical(dir, label, language.reads, language.skips, language.recognise);
  if (!survey) return std::unexpected(std::move(survey.error()));
  return std::move(*survey);
}

std::expected<std::optional<port::Survey>, fsys::IoError> survey_any(const std::string& dir,
                                                                     std::string_view label) {
  return survey_in(dir, label, dominant(source_counts(dir)));
}

std::expected<void, std::uint8_t> write_output(const std::string& path, std::string_view text,
                                               Sink& sink) {
  // The text is handed over as a single piece.
  return write_output(
      path, [&](const fsys::PieceWriter& write) { write(text); }, sink);
}

std::expected<void, std::uint8_t> write_output(
    const std::string& path, const std::function<void(const fsys::PieceWriter&)>& produce,
    Sink& sink) {
  // Printed output goes first; if it cannot be written, no file is touched and the run fails with
  // kFailed.
  if (!sink.flush()) return std::unexpected(Sink::kFailed);
  if (const auto written = fsys::write_file(path, produce); !written) {
    sink.err("writing " + text::escape_controls(path) + ": " +
             text::escape_controls(written.error().text()) + "\n");
    return std::unexpected(std::uint8_t{1});
  }
  return {};
}

}  // namespace cli
