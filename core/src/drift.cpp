#include "drift.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "text.hpp"

namespace drift {

namespace {

void remove_leading(std::string& s, std::string_view prefix) {
  std::size_t start = 0;
  while (s.compare(start, prefix.size(), prefix) == 0) start += prefix.size();
  s.erase(0, start);
}

/// The code modules by their matching keys, so that pairing one declared module costs a few
/// look-ups instead of a pass over every code module.
class CodeIndex {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  explicit CodeIndex(const keystone::Keystone& code) {
    keys_.reserve(code.modules.size());
    for (const keystone::Module& module : code.modules) keys_.push_back(normalise(module.path));
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      by_path_.try_emplace(code.modules[i].path, i);
      by_key_.try_emplace(keys_[i], i);
    }
  }

  /// The code module `declared` pairs with exactly: the first, in keystone order, with the same
  /// path, else the first with the same key; kNone when there is none.
  std::size_t exact(const keystone::Module& declared) const {
    const std::size_t by_path = first(by_path_, declared.path);
    return by_path != kNone ? by_path : first(by_key_, normalise(declared.path));
  }

  /// Leaves the modules marked in `taken` out of `by_ending` from now on.
  void restrict_endings(const std::vector<bool>& taken) {
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      if (taken[i]) continue;
      free_key_.try_emplace(keys_[i], i);
      // Every ending of the key that follows a '/'.
      const std::string_view key = keys_[i];
      for (std::size_t slash = key.find('/'); slash != std::string_view::npos;
           slash = key.find('/', slash + 1)) {
        free_ending_.try_emplace(key.substr(slash + 1), i);
      }
    }
  }

  /// The first code module, among those `restrict_endings` left, whose key and the key of
  /// `declared` are one a '/'-bounded ending of the other; kNone when there is none.
  std::size_t by_ending(const keystone::Module& declared) const {
    const std::string key = normalise(declared.path);
    std::size_t best = first(free_ending_, key);  // the code key ends with "/" + key
    const std::string_view declared_key = key;
    for (std::size_t slash = declared_key.find('/'); slash != std::string_view::npos;
         slash = declared_key.find('/', slash + 1)) {
      // the declared key ends with "/" + code key
      best = std::min(best, first(free_key_, declared_key.substr(slash + 1)));
    }
    return best;
  }

 private:
  using Lookup = std::unordered_map<std::string_view, std::size_t>;

  static std::size_t first(const Lookup& map, std::string_view probe) {
    const auto it = map.find(probe);
    return it == map.end() ? kNone : it->second;
  }

  std::vector<std::string> keys_;  // normalised path of each code module
  Lookup by_path_;                 // path -> first module with it
  Lookup by_key_;                  // key -> first module with it
  Lookup free_key_;                // key -> first module left to the ending rules
  Lookup free_ending_;             // '/'-bounded ending of a key -> first such module left
};

/// The code module each declared module pairs with, by index; CodeIndex::kNone for none. Equal
/// paths and equal keys pair first; a code module that some declared module pairs with that way
/// is its file and no other's, so the ending rules choose only among the rest: a deleted file is
/// never re-paired with a namesake that its own declaration already holds (src/util.rs with
/// src/net/util.rs). Declared paths that repeat pair alike, and a code module that only ending
/// rules reach may pair with several declared modules.
std::vector<std::size_t> pairings(const keystone::Keystone& declared,
                                  const keystone::Keystone& code) {
  CodeIndex index(code);
  std::vector<std::size_t> paired(declared.modules.size());
  std::vector<bool> taken(code.modules.size(), false);
  bool any_left = false;
  for (std::size_t d = 0; d < declared.modules.size(); ++d) {
    paired[d] = index.exact(declared.modules[d]);
    if (paired[d] != CodeIndex::kNone) {
      taken[paired[d]] = true;
    } else {
      any_left = true;
    }
  }
  if (!any_left) return paired;
  index.restrict_endings(taken);
  for (std::size_t d = 0; d < declared.modules.size(); ++d) {
    if (paired[d] == CodeIndex::kNone) paired[d] = index.by_ending(declared.modules[d]);
  }
  return paired;
}

/// What the check report shows of each kind, in the order of its count lines.
struct KindRow {
  DriftKind kind;
  std::string_view label;
  bool serious;  // drift without --strict
};
constexpr std::array<KindRow, 5> kKinds = {{
    {DriftKind::MissingFile, "declared, but no such file", true},
    {DriftKind::NotPublic, "declared in `exposes`, not public in the code", true},
    {DriftKind::NoLaws, "declared with no laws", true},
    {DriftKind::Undeclared, "in the code, declared nowhere", false},
    {DriftKind::UndeclaredExposure, "public, but not declared in `exposes`", false},
}};

const KindRow& row_of(DriftKind kind) {
  for (const KindRow& row : kKinds) {
    if (row.kind == kind) return row;
  }
  return kKinds.front();  // not reached: every kind has its row
}

std::set<std::string_view> names_of(const keystone::Module& module) {
  std::set<std::string_view> names;
  for (const keystone::OperationSpec& op : module.exposes) names.insert(op.name);
  return names;
}

}  // namespace

std::size_t DriftReport::count(DriftKind kind) const {
  return static_cast<std::size_t>(std::count_if(
      items.begin(), items.end(), [kind](const DriftItem& item) { return item.kind == kind; }));
}

std::string normalise(std::string_view path) {
  std::string key(path);
  remove_leading(key, "./");
  key = text::replace_all(key, "/src/", "/");
  remove_leading(key, "src/");
  return key;
}

DriftReport drift(const keystone::Keystone& declared, const keystone::Keystone& code) {
  DriftReport report;
  report.declared = declared.modules.size();
  report.surveyed = code.modules.size();
  std::unordered_set<std::string_view> paired;
  const std::vector<std::size_t> pairs = pairings(declared, code);

  for (std::size_t i = 0; i < declared.modules.size(); ++i) {
    const keystone::Module& d = declared.modules[i];
    if (pairs[i] == CodeIndex::kNone) {
      report.items.push_back({d.path, std::nullopt, DriftKind::MissingFile});
      continue;
    }
    const keystone::Module* c = &code.modules[pairs[i]];
    paired.insert(c->path);
    ++report.matched;
    if (d.laws.empty()) report.items.push_back({d.path, std::nullopt, DriftKind::NoLaws});

    const std::set<std::string_view> wanted = names_of(d);
    const std::set<std::string_view> found = names_of(*c);
    for (const std::string_view name : found) {
      if (!wanted.contains(name)) {
        report.items.push_back({d.path, std::string(name), DriftKind::UndeclaredExposure});
      }
    }
    for (const std::string_view name : wanted) {
      if (!found.contains(name)) {
        report.items.push_back({d.path, std::string(name), DriftKind::NotPublic});
      }
    }
  }

  for (const keystone::Module& c : code.modules) {
    if (!paired.contains(c.path)) {
      report.items.push_back({c.path, std::nullopt, DriftKind::Undeclared});
    }
  }
  return report;
}

std::map<std::string, std::vector<const DriftItem*>> by_module(const DriftReport& report) {
  std::map<std::string, std::vector<const DriftItem*>> groups;
  for (const DriftItem& item : report.items) groups[item.module].push_back(&item);
  return groups;
}

bool is_serious(DriftKind kind) { return row_of(kind).serious; }

std::string_view label(DriftKind kind) { return row_of(kind).label; }

bool is_drift(const DriftReport& report, bool strict) {
  if (strict) return !report.items.empty();
  return std::any_of(report.items.begin(), report.items.end(),
                     [](const DriftItem& item) { return is_serious(item.kind); });
}

std::string render_drift(const DriftReport& report, bool strict) {
  std::string out = "Declared " + std::to_string(report.declared) + " module(s) · surveyed " +
                    std::to_string(report.surveyed) + " file(s) · " +
                    std::to_string(report.matched) + " matched\n\n";
  if (!is_drift(report, strict)) {
    out += "No drift — every declared module still matches the code.\n";
    if (!report.items.empty()) {
      out += "(" + std::to_string(report.items.size()) +
             " extra item(s) in the code, not declared — run with --strict to list them.)\n";
    }
    return out;
  }

  std::size_t shown = 0;
  for (const KindRow& row : kKinds) {
    const std::size_t n = report.count(row.kind);
    if (n != 0) out += text::pad_left(std::to_string(n), 4) + "  " + std::string(row.label) + "\n";
    if (strict || row.serious) shown += n;
  }
  out += "\n";
  for (const auto& [module, items] : by_module(report)) {
    std::string lines;
    for (const DriftItem* item : items) {
      if (!strict && !is_serious(item->kind)) continue;
      lines += "      " + text::pad_right(text::escape_controls(item->name.value_or("")), 44) +
               " " + std::string(label(item->kind)) + "\n";
    }
    if (!lines.empty()) out += "  " + text::escape_controls(module) + "\n" + lines;
  }
  out += "\n" + std::to_string(shown) + " drift item(s) — the declaration and the code disagree.\n";
  if (!strict) {
    out += "(+" + std::to_string(report.items.size() - shown) +
           " undeclared extras hidden; --strict shows them.)\n";
  }
  return out;
}

}  // namespace drift
