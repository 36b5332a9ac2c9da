#include "census.hpp"

#include "fsys.hpp"
#include "text.hpp"

namespace cli {

std::string all_exts() {
  std::string out;
  for (const languages::Language& language : languages::all()) {
    if (!out.empty()) out += '/';
    out += language.ext;
  }
  return out;
}

std::optional<Lang> classify(std::string_view name) {
  // The first row whose rule counts the name decides; none counts a name under three bytes.
  for (const languages::Language& language : languages::all()) {
    if (language.counts(name)) return language.lang;
  }
  return std::nullopt;
}

Census source_counts(const std::string& root) {
  Census counts;
  // Nothing the census meets fails it: unlistable directories are passed over.
  (void)fsys::walk(
      root, {.skip = languages::census_skips, .follow_links = true, .pass_over_unlistable = true},
      [&](const fsys::WalkEntry& entry) -> std::expected<void, fsys::IoError> {
        if (const auto lang = classify(text::lossy(entry.name))) ++counts[*lang];
        return {};
      });
  return counts;
}

std::optional<Lang> dominant(const Census& counts) {
  std::optional<Lang> best;
  std::size_t best_count = 0;
  for (const auto& [lang, count] : counts) {  // in language order, so ties keep the earlier
    if (count > best_count) {
      best = lang;
      best_count = count;
    }
  }
  return best;
}

}  // namespace cli
