// What the verbs share: reading their inputs (a keystone file, a surveyed tree), writing an
// output file, and the messages about both.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "census.hpp"
#include "cli.hpp"
#include "dodureriradi.hpp"
#include "fsys.hpp"
#include "keystone.hpp"
#include "port.hpp"

namespace cli {

class Sink;

/// The keystone.json at `path`, or none when it cannot be read or parsed.
std::optional<keystone::Keystone> read_keystone(const std::string& path);

/// "cannot read a keystone from {path}\n": the reader's own error is never shown.
std::string cannot_read_keystone(std::string_view path);

/// "cannot survey {path}: {error}\n", the error naming the file or directory it is about when that
/// is not `path` itself.
std::string cannot_survey(std::string_view path, const fsys::IoError& error);

/// The Rust survey of the verb's PATH. Prints its own message through `sink` and fails with
/// status 1 when the survey fails (`cannot_survey`) or finds no file ("no .rs files under
/// ...").
std::expected<std::vector<dodureriradi::SurveyedFile>, std::uint8_t> surveyed(const Args& args,
                                                                              Sink& sink);

/// The symbol inventory of the tree at `dir` in `lang`, its dominant language as the census found
/// it; none when it has none (no source file of the seven languages). The error when the survey
/// fails, or when there is no language because the root itself cannot be listed.
std::expected<std::optional<port::Survey>, fsys::IoError> survey_in(const std::string& dir,
                                                                    std::string_view label,
                                                                    std::optional<Lang> lang);

/// `survey_in` the dominant language of the census of `dir`.
std::expected<std::optional<port::Survey>, fsys::IoError> survey_any(const std::string& dir,
                                                                     std::string_view label);

/// Writes `text` whole to the file at `path`, once what the run printed so far is out, so that a
/// run whose report could not be printed touches no file. Fails with `Sink::kFailed` when the
/// printed output could not be written, and with status 1, after "writing {path}: {error}\n", when
/// the file could not.
std::expected<void, std::uint8_t> write_output(const std::string& path, std::string_view text,
                                               Sink& sink);
/// The same for a text that `produce` hands over in pieces (see `fsys::write_file`).
std::expected<void, std::uint8_t> write_output(
    const std::string& path, const std::function<void(const fsys::PieceWriter&)>& produce,
    Sink& sink);

}  // namespace cli
