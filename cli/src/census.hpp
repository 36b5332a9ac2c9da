// The language census: which of the seven source languages a tree is written in.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "languages.hpp"

namespace cli {

/// The seven source languages, in the order that breaks ties.
using Lang = languages::Lang;

/// ".rs/.go/.swift/.ts/.kt/.py/.zig"
std::string all_exts();

/// Files counted per language; a language has an entry only when one of its files was counted.
using Census = std::map<Lang, std::size_t>;

/// The language a file name counts for, if any.
std::optional<Lang> classify(std::string_view name);

/// Counts the source files below `root`, following symbolic links to directories; each real
/// directory is counted once, however many links lead to it. Never fails.
Census source_counts(const std::string& root);

/// The language with the most files; ties go to the earlier language.
std::optional<Lang> dominant(const Census& counts);

}  // namespace cli
