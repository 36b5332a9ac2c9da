#include "dodureriradi.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <numeric>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "graph.hpp"
#include "languages.hpp"
#include "parser.hpp"
#include "text.hpp"

namespace dodureriradi {

namespace {

// Every tidying step removes one space beside a character: " :: " the spaces around a `::`, the
// others the space before a character (" :" to ":") or after one ("< " to "<"). The characters
// around a run of spaces never change, so whether a step removes a space from a run depends only
// on its neighbours and on the run still having one; a run of k spaces thus loses min(k, the
// steps that apply to it), and one pass over the runs does what the steps do in turn. This table
// is what the pass reads from kTidySteps.
struct TidyRules {
  std::array<bool, 256> before{};  // a space before this character goes
  std::array<bool, 256> after{};   // a space after this character goes
  bool readable = true;            // the steps have the shape the pass assumes
};
constexpr TidyRules kTidyRules = [] {
  TidyRules rules;
  for (std::size_t k = 0; k < kTidySteps.size(); ++k) {
    const auto [from, to] = kTidySteps[k];
    if (k == 0) {
      // First, so that it sees the text as given.
      rules.readable = rules.readable && from == " :: " && to == "::";
    } else if (from.size() == 2 && to.size() == 1 && from[0] == ' ' && from[1] == to[0] &&
               to[0] != ' ') {
      rules.before[static_cast<unsigned char>(to[0])] = true;
    } else if (from.size() == 2 && to.size() == 1 && from[1] == ' ' && from[0] == to[0] &&
               to[0] != ' ') {
      rules.after[static_cast<unsigned char>(to[0])] = true;
    } else {
      rules.readable = false;
    }
  }
  return rules;
}();
static_assert(kTidyRules.readable, "tidy's single pass reads every step");

}  // namespace

std::string tidy(std::string_view input) {
  std::string result;
  tidy(input, result);
  return result;
}

void tidy(std::string_view input, std::string& result) {
  result.resize_and_overwrite(input.size(), [input](char* out, std::size_t) {
    const std::size_t n = input.size();
    std::size_t written = 0;
    // " :: " matches do not overlap: one may not begin before the end of the last, whose space
    // after the `::` begins the next run.
    std::size_t joined_end = 0;
    std::size_t joined_space = std::string_view::npos;
    std::size_t i = 0;
    while (i < n) {
      if (input[i] != ' ') {
        out[written++] = input[i++];
        continue;
      }
      std::size_t j = i + 1;  // the run of spaces is [i, j)
      while (j < n && input[j] == ' ') ++j;
      std::size_t removed = i == joined_space ? 1 : 0;
      if (j + 2 < n && input[j] == ':' && input[j + 1] == ':' && input[j + 2] == ' ' &&
          j - 1 >= joined_end) {
        ++removed;
        joined_end = j + 3;
        joined_space = j + 2;
      }
      if (j < n && kTidyRules.before[static_cast<unsigned char>(input[j])]) ++removed;
      if (i > 0 && kTidyRules.after[static_cast<unsigned char>(input[i - 1])]) ++removed;
      for (std::size_t kept = j - i; kept > removed; --kept) out[written++] = ' ';
      i = j;
    }
    return written;
  });
}

// ---------------------------------------------------------------------------------------------
// File stems

std::string SurveyedFile::stem() const {
  const std::string_view stem = fsys::file_stem(path);
  return text::is_utf8(stem) ? std::string(stem) : text::lossy(stem);
}

bool SurveyedFile::operator==(const SurveyedFile& other) const {
  return path == other.path && fns == other.fns && types == other.types && uses == other.uses &&
         tests == other.tests && reexports == other.reexports && attr_text == other.attr_text &&
         mods == other.mods && calls == other.calls;
}

// ---------------------------------------------------------------------------------------------
// Labels

std::string_view label(ConflictKind kind) {
  switch (kind) {
    case ConflictKind::Identical:
      return "IDENTICAL bodies → safe mechanical dedupe";
    case ConflictKind::SameSignatureDifferentBody:
      return "same signature, DIFFERENT body → behaviour decision, not a move";
    case ConflictKind::SignaturesDisagree:
      return "SIGNATURES DISAGREE → behaviour decision, not a move";
    case ConflictKind::Convention:
      return "uniform interface (convention) — not duplication";
    case ConflictKind::CfgAlternatives:
      return "cfg-gated alternatives — only one exists per build, nothing to merge";
  }
  return {};
}

std::string_view label(Liveness liveness) {
  switch (liveness) {
    case Liveness::ExternalQualified:
      return "live (external, qualified)";
    case Liveness::SameFileUnqualified:
      return "live (same-file unqualified) ⚠ grep-invisible";
    case Liveness::TestsOnly:
      return "live (tests only) ⚠ grep-invisible";
    case Liveness::NamedInAttribute:
      return "live (named in an attribute, e.g. serde) ⚠ grep-invisible";
    case Liveness::NoCallers:
      return "no callers found in survey";
  }
  return {};
}

namespace {

bool is_actionable(ConflictKind kind) {
  return kind == ConflictKind::Identical || kind == ConflictKind::SameSignatureDifferentBody ||
         kind == ConflictKind::SignaturesDisagree;
}

std::string quoted(std::string_view name) {
  std::string needle;
  needle.reserve(name.size() + 2);
  needle += '"';
  needle += name;
  needle += '"';
  return needle;
}

bool quoted_in_attributes(std::string_view name, const std::vector<SurveyedFile>& files) {
  const std::string needle = quoted(name);
  for (const SurveyedFile& file : files) {
    if (file.attr_text.find(needle) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Liveness facts

void LivenessIndex::CallFacts::add(const RawCall& call, const std::string& path) {
  any = true;
  if (call.in_test) return;
  outside_tests = true;
  if (call.qualified) {
    if (qualified_in == nullptr) {
      qualified_in = &path;
    } else if (*qualified_in != path) {
      qualified_in_two = true;
    }
  } else if (unqualified_in.empty() || unqualified_in.back() != path) {
    unqualified_in.push_back(path);
  }
}

void LivenessIndex::CallFacts::finish() {
  std::sort(unqualified_in.begin(), unqualified_in.end());
  unqualified_in.erase(std::unique(unqualified_in.begin(), unqualified_in.end()),
                       unqualified_in.end());
}

Liveness LivenessIndex::CallFacts::judge(std::string_view home) const {
  if (qualified_in != nullptr && (qualified_in_two || *qualified_in != home)) {
    return Liveness::ExternalQualified;
  }
  if (!outside_tests) return Liveness::TestsOnly;
  if (std::binary_search(unqualified_in.begin(), unqualified_in.end(), home)) {
    return Liveness::SameFileUnqualified;
  }
  return Liveness::ExternalQualified;
}

LivenessIndex::LivenessIndex(const std::vector<SurveyedFile>& files) : files_(files) {
  std::size_t calls = 0;
  for (const SurveyedFile& file : files) calls += file.calls.size();
  facts_.reserve(calls);
  for (const SurveyedFile& file : files) {
    for (const RawCall& call : file.calls) facts_[call.name].add(call, file.path);
  }
  for (auto& [name, facts] : facts_) facts.finish();
}

Liveness LivenessIndex::judge(std::string_view name, std::string_view home) const {
  if (const auto it = facts_.find(name); it != facts_.end()) return it->second.judge(home);
  return named_in_attribute(name) ? Liveness::NamedInAttribute : Liveness::NoCallers;
}

namespace {

// Whether `text` may be a function's name as the survey displays it: an identifier, "r#" before
// a raw one. Its ASCII characters are letters, digits, '_' and that '#'; the test passes any
// other character, so it only sets aside texts that no name equals (documentation, mostly).
bool may_be_name(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || c == '_' || c == '#' || (c >= '0' && c <= '9') ||
           ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'z');
  });
}

}  // namespace

bool LivenessIndex::named_in_attribute(std::string_view name) const {
  // A quoted name without a quote of its own is exactly a text between neighbouring quotes.
  if (name.find('"') != std::string_view::npos) return quoted_in_attributes(name, files_);
  if (!quoted_ready_) {
    for (const SurveyedFile& file : files_) {
      const std::string_view attrs = file.attr_text;
      std::size_t open = attrs.find('"');
      while (open != std::string_view::npos) {
        const std::size_t close = attrs.find('"', open + 1);
        if (close == std::string_view::npos) break;
        const std::string_view between = attrs.substr(open + 1, close - open - 1);
        if (may_be_name(between)) quoted_.push_back(between);
        open = close;
      }
    }
    std::sort(quoted_.begin(), quoted_.end());
    quoted_.erase(std::unique(quoted_.begin(), quoted_.end()), quoted_.end());
    quoted_ready_ = true;
  }
  return std::binary_search(quoted_.begin(), quoted_.end(), name);
}

Liveness liveness_of(std::string_view name, const SurveyedFile& home,
                     const std::vector<SurveyedFile>& files) {
  LivenessIndex::CallFacts facts;
  for (const SurveyedFile& file : files) {
    for (const RawCall& call : file.calls) {
      if (call.name == name) facts.add(call, file.path);
    }
  }
  if (facts.any) {
    facts.finish();
    return facts.judge(home.path);
  }
  return quoted_in_attributes(name, files) ? Liveness::NamedInAttribute : Liveness::NoCallers;
}

// ---------------------------------------------------------------------------------------------
// Duplicated names

namespace {

// The conflicts of a survey, their sites judged by `liveness` when there is one.
std::vector<Conflict> conflicts_of(const std::vector<SurveyedFile>& files,
                                   const LivenessIndex* liveness) {
  // Every candidate definition, by name and then in survey order: each name's definitions stand
  // together, so the names defined twice or more are read off in one pass.
  struct Def {
    std::string_view name;
    const SurveyedFile* file;
    const SurveyedFn* fn;
  };
  std::vector<Def> defs;
  for (const SurveyedFile& file : files) {
    for (const SurveyedFn& fn : file.fns) {
      if (!fn.is_test && !fn.is_method) defs.push_back({fn.name, &file, &fn});
    }
  }
  std::stable_sort(defs.begin(), defs.end(),
                   [](const Def& a, const Def& b) { return a.name < b.name; });

  std::vector<Conflict> conflicts;
  for (std::size_t first = 0, last = 0; first < defs.size(); first = last) {
    const std::string_view name = defs[first].name;
    while (last < defs.size() && defs[last].name == name) ++last;
    if (last - first < 2) continue;
    Conflict& conflict = conflicts.emplace_back();
    conflict.name = name;
    conflict.sites.reserve(last - first);
    for (std::size_t i = first; i < last; ++i) {
      const SurveyedFn& fn = *defs[i].fn;
      const std::string_view path = defs[i].file->path;
      conflict.sites.push_back({path, fn.signature, fn.body, fn.cfg, fn.is_pub,
                                liveness ? liveness->judge(name, path) : Liveness::NoCallers});
    }
  }
  return conflicts;
}

}  // namespace

std::vector<Conflict> find_conflicts(const std::vector<SurveyedFile>& files,
                                     const LivenessIndex& liveness) {
  return conflicts_of(files, &liveness);
}

std::vector<Conflict> find_conflicts(const std::vector<SurveyedFile>& files) {
  return find_conflicts(files, LivenessIndex(files));
}

ConflictKind Conflict::kind() const {
  const std::size_t n = sites.size();
  if (n >= 5) {
    std::unordered_map<std::string_view, std::size_t> counts;
    std::size_t commonest = 0;
    for (const ConflictSite& site : sites)
      commonest = std::max(commonest, ++counts[site.signature]);
    if (static_cast<double>(commonest) / static_cast<double>(n) >= 0.8) {
      return ConflictKind::Convention;
    }
  }
  if (n >= 2 && std::all_of(sites.begin(), sites.end(),
                            [](const ConflictSite& site) { return site.cfg.has_value(); })) {
    std::unordered_set<std::string_view> predicates;
    for (const ConflictSite& site : sites) predicates.insert(*site.cfg);
    if (predicates.size() == n) return ConflictKind::CfgAlternatives;
  }
  if (n == 0) return ConflictKind::Identical;
  const ConflictSite& first = sites.front();
  const auto differs = [&](auto field) {
    return std::any_of(sites.begin(), sites.end(),
                       [&](const ConflictSite& site) { return site.*field != first.*field; });
  };
  if (differs(&ConflictSite::signature)) return ConflictKind::SignaturesDisagree;
  if (differs(&ConflictSite::body)) return ConflictKind::SameSignatureDifferentBody;
  return ConflictKind::Identical;
}

std::vector<std::pair<std::string_view, std::vector<const ConflictSite*>>>
Conflict::signature_groups() const& {
  std::map<std::string_view, std::vector<const ConflictSite*>> by_signature;
  for (const ConflictSite& site : sites) by_signature[site.signature].push_back(&site);
  std::vector<std::pair<std::string_view, std::vector<const ConflictSite*>>> groups;
  groups.reserve(by_signature.size());
  for (auto& [signature, members] : by_signature)
    groups.emplace_back(signature, std::move(members));
  std::stable_sort(groups.begin(), groups.end(),
                   [](const auto& a, const auto& b) { return a.second.size() > b.second.size(); });
  return groups;
}

std::string_view Conflict::dominant_signature() const& {
  std::map<std::string_view, std::size_t> counts;
  for (const ConflictSite& site : sites) ++counts[site.signature];
  std::string_view best;
  std::size_t best_count = 0;
  // Key order is ascending, so `>=` leaves the greatest signature among the commonest.
  for (const auto& [signature, count] : counts) {
    if (count >= best_count) {
      best = signature;
      best_count = count;
    }
  }
  return best;
}

// ---------------------------------------------------------------------------------------------
// Reports

std::string render_survey(const std::vector<SurveyedFile>& files) {
  std::size_t public_fns = 0, types = 0;
  for (const SurveyedFile& file : files) {
    for (const SurveyedFn& fn : file.fns) public_fns += fn.is_pub && !fn.is_test;
    types += file.types.size();
  }
  // The two reports judge the same functions' liveness: they share one index.
  const LivenessIndex liveness(files);
  return "Surveyed " + std::to_string(files.size()) + " file(s) · " + std::to_string(public_fns) +
         " public fn(s) · " + std::to_string(types) + " type(s)\n\n" +
         render_duplicates(files, liveness) + render_invisible(files, liveness);
}

std::string render_duplicates(const std::vector<SurveyedFile>& files) {
  return render_duplicates(files, LivenessIndex(files));
}

std::string render_duplicates(const std::vector<SurveyedFile>& files,
                              const LivenessIndex& liveness) {
  const std::vector<Conflict> conflicts = find_conflicts(files, liveness);
  if (conflicts.empty()) return "No duplicated function names across files.\n";

  struct Judged {
    const Conflict* conflict;
    ConflictKind kind;
  };
  std::vector<Judged> actionable;
  std::vector<const Conflict*> filtered;
  std::size_t identical = 0;
  for (const Conflict& conflict : conflicts) {
    const ConflictKind kind = conflict.kind();
    if (is_actionable(kind)) {
      actionable.push_back({&conflict, kind});
      if (kind == ConflictKind::Identical) ++identical;
    } else {
      filtered.push_back(&conflict);
    }
  }

  std::string out = "DUPLICATED NAMES — " + std::to_string(actionable.size()) + " actionable (" +
                    std::to_string(identical) + " provably identical), " +
                    std::to_string(filtered.size()) + " convention(s) filtered out\n\n";

  std::stable_sort(actionable.begin(), actionable.end(), [](const Judged& a, const Judged& b) {
    return static_cast<int>(a.kind) < static_cast<int>(b.kind);
  });
  // Names, paths and signatures come from the input: their control characters are shown escaped.
  using text::escape_controls;
  const std::string indent(6, ' ');
  const std::string under = indent + text::pad_right("", 38) + " └─ ";
  for (const Judged& judged : actionable) {
    const Conflict& conflict = *judged.conflict;
    out += "  " + escape_controls(conflict.name) + " (" + std::to_string(conflict.sites.size()) +
           " sites) — ";
    out += label(judged.kind);
    out += '\n';
    const auto groups = conflict.signature_groups();
    for (const auto& [signature, members] : groups) {
      if (groups.size() >= 2) {
        out += indent + "── " + std::to_string(members.size()) +
               " site(s) sharing: " + escape_controls(signature) + '\n';
      }
      for (const ConflictSite* site : members) {
        out += indent + text::pad_right(escape_controls(site->path), 38) + ' ' +
               escape_controls(site->signature) + '\n';
        out += under;
        out += label(site->liveness);
        if (!site->is_pub) out += "  [private]";
        out += '\n';
      }
    }
    out += '\n';
  }

  if (!filtered.empty()) {
    out += "NOT DUPLICATION (conventions and cfg-gated alternatives)\n\n";
    for (const Conflict* conflict : filtered) {
      const std::string_view dominant = conflict->dominant_signature();
      out += "  " + escape_controls(conflict->name) + " (" +
             std::to_string(conflict->sites.size()) + " sites) — ";
      out += escape_controls(dominant);
      out += '\n';
      for (const ConflictSite& site : conflict->sites) {
        if (site.signature == dominant) continue;
        out += indent + "outlier: " + text::pad_right(escape_controls(site.path), 28) + ' ' +
               escape_controls(site.signature) + '\n';
      }
    }
    out += '\n';
  }
  return out;
}

std::string render_invisible(const std::vector<SurveyedFile>& files) {
  return render_invisible(files, LivenessIndex(files));
}

std::string render_invisible(const std::vector<SurveyedFile>& files,
                             const LivenessIndex& liveness) {
  std::string rows;
  std::size_t count = 0;
  for (const SurveyedFile& file : files) {
    for (const SurveyedFn& fn : file.fns) {
      if (fn.is_test) continue;
      const Liveness judged = liveness.judge(fn.name, file.path);
      if (judged != Liveness::SameFileUnqualified && judged != Liveness::TestsOnly &&
          judged != Liveness::NamedInAttribute) {
        continue;
      }
      ++count;
      rows += "  " + text::pad_right(text::escape_controls(file.path), 38) + ' ' +
              text::pad_right(text::escape_controls(fn.name), 28) + ' ';
      rows += label(judged);
      rows += '\n';
    }
  }
  if (count == 0) return {};
  return "GREP-INVISIBLE (" + std::to_string(count) +
         " — look dead to `grep module::fn`, but are LIVE)\n\n" + rows + '\n';
}

// ---------------------------------------------------------------------------------------------
// Duplication graph

namespace {

/// The edge between two files: the names of the actionable conflicts with a site in each (the
/// first three kept, all a label shows), how many there are, and whether any has diverged.
struct Pairing {
  std::array<std::string_view, 3> names;
  std::size_t count = 0;
  bool diverged = false;
};

/// Every edge of the duplication graph, keyed by its two file numbers (the lower one in the high
/// half). The files are numbered as they are met, so a pair of sites costs one look-up by two
/// numbers.
struct Pairings {
  std::vector<std::string_view> path_of;  // by file number
  std::unordered_map<std::uint64_t, Pairing> by_files;
};

std::uint32_t first_file(std::uint64_t key) { return static_cast<std::uint32_t>(key >> 32); }
std::uint32_t second_file(std::uint64_t key) { return static_cast<std::uint32_t>(key); }

/// Every pair of sites of an actionable conflict in two different files adds the conflict's name
/// to the edge between those files. The texts stay in `conflicts`.
Pairings pair_sites(const std::vector<Conflict>& conflicts) {
  Pairings pairings;
  std::unordered_map<std::string_view, std::uint32_t> number_of;
  std::vector<std::uint32_t> site_numbers;
  for (const Conflict& conflict : conflicts) {
    const ConflictKind kind = conflict.kind();
    if (!is_actionable(kind)) continue;
    const std::vector<ConflictSite>& sites = conflict.sites;
    site_numbers.clear();
    for (const ConflictSite& site : sites) {
      const auto [it, added] =
          number_of.try_emplace(site.path, static_cast<std::uint32_t>(pairings.path_of.size()));
      if (added) pairings.path_of.push_back(site.path);
      site_numbers.push_back(it->second);
    }
    for (std::size_t i = 0; i < sites.size(); ++i) {
      for (std::size_t j = i + 1; j < sites.size(); ++j) {
        const std::uint32_t a = site_numbers[i];
        const std::uint32_t b = site_numbers[j];
        if (a == b) continue;
        const auto [lo, hi] = std::minmax(a, b);
        Pairing& pairing = pairings.by_files[(static_cast<std::uint64_t>(lo) << 32) | hi];
        if (pairing.count < pairing.names.size()) pairing.names[pairing.count] = conflict.name;
        ++pairing.count;
        if (kind != ConflictKind::Identical) pairing.diverged = true;
      }
    }
  }
  return pairings;
}

/// The duplication graph in drawing order: the files on some edge in byte order of their paths,
/// and the edges in order of their two files' places in that list.
struct DuplicationGraph {
  struct Edge {
    std::uint32_t first, second;  // places in `paths`, first < second
    const Pairing* pairing;
  };
  std::vector<std::string_view> paths;
  std::vector<Edge> edges;
};

DuplicationGraph drawing_order(const Pairings& pairings) {
  const std::vector<std::string_view>& path_of = pairings.path_of;
  std::vector<bool> on_edge(path_of.size(), false);
  for (const auto& [key, pairing] : pairings.by_files) {
    on_edge[first_file(key)] = true;
    on_edge[second_file(key)] = true;
  }
  std::vector<std::uint32_t> drawn;  // numbers of the files on some edge, by path
  for (std::uint32_t n = 0; n < path_of.size(); ++n) {
    if (on_edge[n]) drawn.push_back(n);
  }
  std::sort(drawn.begin(), drawn.end(),
            [&](std::uint32_t x, std::uint32_t y) { return path_of[x] < path_of[y]; });
  std::vector<std::uint32_t> place(path_of.size());
  DuplicationGraph drawing;
  drawing.paths.reserve(drawn.size());
  for (std::uint32_t r = 0; r < drawn.size(); ++r) {
    place[drawn[r]] = r;
    drawing.paths.push_back(path_of[drawn[r]]);
  }
  drawing.edges.reserve(pairings.by_files.size());
  for (const auto& [key, pairing] : pairings.by_files) {
    const auto [first, second] = std::minmax(place[first_file(key)], place[second_file(key)]);
    drawing.edges.push_back({first, second, &pairing});
  }
  std::sort(drawing.edges.begin(), drawing.edges.end(),
            [](const DuplicationGraph::Edge& x, const DuplicationGraph::Edge& y) {
              return x.first != y.first ? x.first < y.first : x.second < y.second;
            });
  return drawing;
}

std::string pen_width(std::size_t shared) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(shared) + 1.0);
  return buffer;
}

/// An edge's label: its names in byte order, or "{} shared" for four or more.
std::string shared_label(const Pairing& pairing) {
  const std::size_t n = pairing.count;
  if (n >= 4) return std::to_string(n) + " shared";
  std::array<std::string_view, 3> sorted = pairing.names;
  std::sort(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(n));
  std::string shared;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) shared += ", ";
    shared += sorted[i];
  }
  return shared;
}

std::string write_duplication_dot(const DuplicationGraph& drawing) {
  std::string out =
      "graph duplication {\n"
      "  layout=neato; overlap=false; splines=true;\n"
      "  graph [fontname=\"Helvetica\", fontsize=11, labelloc=\"t\"];\n"
      "  label=\"duplicated decisions — edge weight = shared names\\nred = at least one has "
      "diverged (a ruling) · green = all identical (safe to extract)\";\n"
      "  node [shape=box, style=\"rounded,filled\", fillcolor=\"#f6f8fa\", color=\"#c9d1d9\", "
      "fontname=\"Helvetica\", fontsize=10];\n"
      "\n";
  if (drawing.edges.empty()) {
    out += "  \"no duplicated decisions\" [shape=plaintext, fillcolor=\"#ffffff\"];\n}\n";
    return out;
  }

  // Paths are escaped for DOT so that a file name with a quote or backslash cannot end the
  // string early, nor a control character reach Graphviz raw; ordinary paths are written
  // unchanged.
  const graph::Labeller labeller(drawing.paths);
  for (const std::string_view path : drawing.paths) {
    out += "  \"" + graph::escape(path) + "\" [label=\"" + graph::escape(labeller.label(path)) +
           "\"];\n";
  }
  out += '\n';
  for (const DuplicationGraph::Edge& edge : drawing.edges) {
    const Pairing& pairing = *edge.pairing;
    const char* colour = pairing.diverged ? "#c0392b" : "#2e7d32";
    out += "  \"";
    out += graph::escape(drawing.paths[edge.first]);
    out += "\" -- \"";
    out += graph::escape(drawing.paths[edge.second]);
    out += "\" [penwidth=";
    out += pen_width(pairing.count);
    out += ", color=\"";
    out += colour;
    out += "\", label=\"";
    out += shared_label(pairing);
    out += "\", fontcolor=\"";
    out += colour;
    out += "\"];\n";
  }
  out += "}\n";
  return out;
}

}  // namespace

std::string duplication_dot(const std::vector<SurveyedFile>& files) {
  // The drawing points into the pairings, and they into the conflicts. It shows no liveness, so
  // none is judged.
  const std::vector<Conflict> conflicts = conflicts_of(files, nullptr);
  const Pairings pairings = pair_sites(conflicts);
  return write_duplication_dot(drawing_order(pairings));
}

// ---------------------------------------------------------------------------------------------
// Keystone of the code

namespace {

/// The texts one after another, made in one allocation.
std::string joined(std::initializer_list<std::string_view> parts) {
  std::size_t size = 0;
  for (const std::string_view part : parts) size += part.size();
  std::string out;
  out.reserve(size);
  for (const std::string_view part : parts) out += part;
  return out;
}

/// The distinct words of a use text, into `words`: maximal runs of Unicode alphanumerics and '_'.
void words_of(std::string_view use, std::vector<std::string_view>& words) {
  words.clear();
  std::size_t start = 0;
  std::size_t pos = 0;
  while (pos < use.size()) {
    const std::size_t at = pos;
    const auto byte = static_cast<unsigned char>(use[pos]);
    if (byte < 0x80) {  // ASCII needs no decoding
      ++pos;
      if (byte == '_' || (byte >= '0' && byte <= '9') ||
          ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'z')) {
        continue;
      }
    } else {
      const char32_t c = text::decode(use, pos);
      if (text::is_alphanumeric(c)) continue;
    }
    if (at > start) words.push_back(use.substr(start, at - start));
    start = pos;
  }
  if (use.size() > start) words.push_back(use.substr(start));
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
}

// A module's path, secret, owned types, operations and laws: what its file alone tells.
keystone::Module module_of(const SurveyedFile& file) {
  keystone::Module module;
  module.path = file.path;
  module.secret = "(unmapped — run the semantic pass)";
  module.owns.reserve(static_cast<std::size_t>(std::count_if(
      file.types.begin(), file.types.end(), [](const SurveyedType& t) { return t.is_pub; })));
  module.exposes.reserve(file.reexports.size() +
                         static_cast<std::size_t>(std::count_if(
                             file.fns.begin(), file.fns.end(),
                             [](const SurveyedFn& fn) { return fn.exposed && !fn.is_test; })));
  module.laws.reserve(file.tests.size());
  for (const SurveyedType& type : file.types) {
    if (type.is_pub) {
      module.owns.push_back(
          {std::string(type.name), joined({"(unmapped — ", type.kind, " declared here)"})});
    }
  }
  for (const SurveyedFn& fn : file.fns) {
    if (fn.exposed && !fn.is_test) {
      module.exposes.push_back({std::string(fn.name), std::string(fn.signature)});
    }
  }
  for (const std::string_view name : file.reexports) {
    module.exposes.push_back({std::string(name), "re-exported by this module"});
  }
  for (const std::string_view test : file.tests) {
    module.laws.push_back(joined({"test asserts: ", test}));
  }
  return module;
}

// The files a use text's words name, by stem, and the dependencies they give each module. The
// dependencies name their targets and reasons by number in one table for all modules: a file's
// path and its "imports `stem`" are added the first time some module depends on it.
class StemIndex {
 public:
  explicit StemIndex(const std::vector<SurveyedFile>& files)
      : files_(files),
        path_id_(files.size()),
        depended_by_(files.size(), files.size()),
        on_number_(files.size(), kNone),
        because_number_(files.size(), kNone) {
    // Files by stem, in survey order, so that a use text is matched against the stems its words
    // name instead of against every file.
    stems_.reserve(files.size());
    for (const SurveyedFile& file : files) stems_.push_back(file.stem());
    for (std::size_t g = 0; g < files.size(); ++g) {
      if (!stems_[g].empty()) by_stem_[stems_[g]].push_back(g);
    }
    // Each file's path by the index of the first file with that path, so that paths compare as
    // numbers; a module depends on each path once.
    std::unordered_map<std::string_view, std::size_t> first;
    first.reserve(files.size());
    for (std::size_t g = 0; g < files.size(); ++g) {
      path_id_[g] = first.try_emplace(files[g].path, g).first->second;
    }
  }

  // The dependencies of the module of file `self`, in order of the first use text that names
  // each file, files named by one use text in survey order.
  keystone::DependencyList dependencies_of(std::size_t self) {
    targets_.clear();
    for (const std::string_view use : files_[self].uses) {
      named_.clear();
      words_of(use, words_);
      for (const std::string_view word : words_) {
        if (const auto it = by_stem_.find(word); it != by_stem_.end()) {
          named_.insert(named_.end(), it->second.begin(), it->second.end());
        }
      }
      // Distinct words name disjoint sets of files; survey order within one use text.
      std::sort(named_.begin(), named_.end());
      for (const std::size_t g : named_) {
        const std::size_t id = path_id_[g];
        if (id == path_id_[self] || depended_by_[id] == self) continue;
        depended_by_[id] = self;
        targets_.push_back(g);
      }
    }
    keystone::DependencyList list(texts_);
    list.reserve(targets_.size());
    for (const std::size_t g : targets_) {
      if (on_number_[g] == kNone) on_number_[g] = texts_->add(files_[g].path);
      if (because_number_[g] == kNone) {
        because_number_[g] = texts_->add(joined({"imports `", stems_[g], "`"}));
      }
      list.append(on_number_[g], because_number_[g], keystone::DependencyNeeds::Contract);
    }
    return list;
  }

 private:
  static constexpr auto kNone = static_cast<std::uint32_t>(-1);

  const std::vector<SurveyedFile>& files_;
  std::vector<std::string> stems_;
  std::unordered_map<std::string_view, std::vector<std::size_t>> by_stem_;
  std::vector<std::size_t> path_id_;
  std::vector<std::size_t> depended_by_;  // per path: the last module to depend on it
  const std::shared_ptr<keystone::TextTable> texts_ = std::make_shared<keystone::TextTable>();
  std::vector<std::uint32_t> on_number_;       // per file: its path's number in `texts_`
  std::vector<std::uint32_t> because_number_;  // per file: its reason's number in `texts_`
  // Reused from module to module.
  std::vector<std::string_view> words_;
  std::vector<std::size_t> named_;
  std::vector<std::size_t> targets_;
};

}  // namespace

keystone::Keystone to_keystone(const std::vector<SurveyedFile>& files, std::string_view idea) {
  keystone::Keystone result;
  result.idea = std::string(idea);
  result.language = "Rust";
  result.essential_complexity = "(unmapped — surveyed from existing source)";
  StemIndex stems(files);
  result.modules.reserve(files.size());
  for (std::size_t self = 0; self < files.size(); ++self) {
    keystone::Module module = module_of(files[self]);
    module.depends_on = stems.dependencies_of(self);
    result.modules.push_back(std::move(module));
  }
  return result;
}

}  // namespace dodureriradi

// ---------------------------------------------------------------------------------------------
// The survey: the walk over a tree's .rs files and the record of each parsed file.

namespace dodureriradi {
namespace {

std::string syntax_text(const rust::File& syntax, rust::TokenRange range) {
  std::string out;
  out.reserve(static_cast<std::size_t>(range.last - range.first) * 4);
  rust::print_syntax(syntax, range, out);
  return out;
}

// What a survey carries from one file's record to the next: the arena the records' texts go to,
// what it was asked to keep, and buffers that grow once for the whole survey, not once per file.
struct SurveyWork {
  rust::File& syntax;  // each file is parsed into it, its storage reused from file to file
  std::shared_ptr<text::Arena> texts;
  SurveyOptions options;
  std::string printed;    // the token text being printed
  std::string tidied;     // and tidied
  std::string attr_text;  // of the file being walked
  // The lists of the file being walked, copied into its record at their final size.
  std::vector<SurveyedFn> fns;
  std::vector<SurveyedType> types;
  std::vector<std::string_view> uses;
  std::vector<RawCall> calls;
};

// The record of one parsed file in the making: the syntax it is read from, the record, and what
// the survey carries.
struct Recorder {
  const rust::File& syntax;
  SurveyedFile& file;
  SurveyWork& work;

  std::string_view keep(std::string_view text) { return work.texts->keep(text); }
  std::string_view display(std::uint32_t token) { return keep(syntax.display(token)); }
  // The token text of `range`, valid until the next print.
  std::string_view print(rust::TokenRange range) {
    work.printed.clear();
    rust::print_syntax(syntax, range, work.printed);
    return work.printed;
  }
  // The tidied token text of `range`, valid until the next one.
  std::string_view print_tidied(rust::TokenRange range) {
    tidy(print(range), work.tidied);
    return work.tidied;
  }
};

std::span<const rust::Attribute> attrs_of(const rust::File& syntax, std::uint32_t first,
                                          std::uint32_t count) {
  return std::span<const rust::Attribute>(syntax.attrs).subspan(first, count);
}

std::span<const rust::Attribute> attrs_of(const rust::File& syntax, const rust::Item& item) {
  return attrs_of(syntax, item.attr_first, item.attr_count);
}

std::span<const std::uint32_t> children_of(const rust::File& syntax, const rust::Item& item) {
  return std::span<const std::uint32_t>(syntax.item_lists)
      .subspan(item.child_first, item.child_count);
}

bool has_test_attr(const rust::File& syntax, std::span<const rust::Attribute> attrs) {
  return std::any_of(attrs.begin(), attrs.end(), [&](const rust::Attribute& a) {
    return syntax.path_is_ident(a.path, "test");
  });
}

// A module is a test module when one of its cfg attributes mentions test anywhere.
bool cfg_mentions_test(const rust::File& syntax, std::span<const rust::Attribute> attrs) {
  return std::any_of(attrs.begin(), attrs.end(), [&](const rust::Attribute& a) {
    return syntax.path_is_ident(a.path, "cfg") &&
           syntax_text(syntax, a.tokens).find("test") != std::string::npos;
  });
}

// The unescaped value of a string literal standing alone in `value`; absent for any other value.
std::optional<std::string> string_value(const rust::File& syntax, rust::TokenRange value) {
  if (value.last != value.first + 1) return std::nullopt;
  const rust::Token& t = syntax.tokens[value.first];
  if (t.kind != rust::TokenKind::Literal ||
      (t.lit() != rust::LitKind::Str && t.lit() != rust::LitKind::RawStr)) {
    return std::nullopt;
  }
  std::string text;
  if (!rust::string_literal_value(syntax.tokens.text(value.first), text)) return std::nullopt;
  return text;
}

// The value of the first `path` attribute when it reads `path = "..."`.
std::optional<std::string> path_attr(const rust::File& syntax,
                                     std::span<const rust::Attribute> attrs) {
  for (const rust::Attribute& a : attrs) {
    if (!syntax.path_is_ident(a.path, "path")) continue;
    if (a.form != rust::MetaForm::NameValue) return std::nullopt;
    return string_value(syntax, a.value);
  }
  return std::nullopt;
}

// Appends the value of every `path = "..."` among the attributes that a `cfg_attr` adds, given
// the tokens [first, last) inside its parentheses, going into nested `cfg_attr`s. The first
// argument is the predicate; the others are attributes, separated by commas. The nesting is
// followed with a stack of its own, since the lexer sets no bound on it.
void cfg_attr_paths(const rust::File& syntax, std::uint32_t first, std::uint32_t last,
                    std::vector<std::string>& paths) {
  const auto is_punct = [&](std::uint32_t i, char c) {
    return syntax.tokens[i].kind == rust::TokenKind::Punct && syntax.tokens[i].punct() == c;
  };
  struct Arguments {
    std::uint32_t next, last;  // the arguments left: [next, last)
    bool predicate;            // `next` starts the predicate
  };
  std::vector<Arguments> stack{{first, last, true}};
  while (!stack.empty()) {
    Arguments& args = stack.back();
    if (args.next >= args.last) {
      stack.pop_back();
      continue;
    }
    const std::uint32_t start = args.next;
    std::uint32_t end = start;  // the comma after this argument, or the end of the arguments
    while (end < args.last && !is_punct(end, ',')) {
      end = syntax.tokens[end].kind == rust::TokenKind::Open ? syntax.tokens[end].partner + 1
                                                             : end + 1;
    }
    const bool predicate = args.predicate;
    args.next = end + 1;
    args.predicate = false;
    if (predicate || end - start < 2) continue;
    const rust::TokenRange name{start, start + 1};
    const rust::Token& second = syntax.tokens[start + 1];
    if (syntax.path_is_ident(name, "path") && is_punct(start + 1, '=')) {
      if (auto value = string_value(syntax, {start + 2, end})) paths.push_back(std::move(*value));
    } else if (syntax.path_is_ident(name, "cfg_attr") && second.kind == rust::TokenKind::Open &&
               second.delim() == rust::Delim::Paren && second.partner + 1 == end) {
      stack.push_back({start + 2, second.partner, true});  // `args` is not used after this
    }
  }
}

// The values of the `path = "..."` attributes that `cfg_attr` attributes add, nested ones
// included, in source order.
std::vector<std::string> cfg_attr_paths(const rust::File& syntax,
                                        std::span<const rust::Attribute> attrs) {
  std::vector<std::string> paths;
  for (const rust::Attribute& a : attrs) {
    if (!syntax.path_is_ident(a.path, "cfg_attr") || a.form != rust::MetaForm::List) continue;
    const rust::Token& open = syntax.tokens[a.value.first];
    if (open.delim() != rust::Delim::Paren) continue;
    cfg_attr_paths(syntax, a.value.first + 1, open.partner, paths);
  }
  return paths;
}

// Appends " " and the token text of each attribute to `attr_text`.
void push_attrs(const rust::File& syntax, std::span<const rust::Attribute> attrs,
                std::string& attr_text) {
  for (const rust::Attribute& a : attrs) {
    attr_text += ' ';
    rust::print_syntax(syntax, a.tokens, attr_text);
  }
}

// "pub", the tidied text of a restricted visibility, or empty for a private item.
std::string_view vis_string(Recorder& r, const rust::Visibility& vis) {
  switch (vis.kind) {
    case rust::VisKind::Public:
      return "pub";
    case rust::VisKind::Restricted:
      return r.keep(r.print_tidied(vis.tokens));
    case rust::VisKind::Inherited:
      break;
  }
  return {};
}

// The tidied text of the first `cfg` attribute, absent when there is none or it mentions test.
std::optional<std::string_view> cfg_predicate(Recorder& r, std::span<const rust::Attribute> attrs) {
  for (const rust::Attribute& a : attrs) {
    if (!r.syntax.path_is_ident(a.path, "cfg")) continue;
    const std::string_view text = r.print_tidied(a.tokens);
    if (text.find("test") != std::string_view::npos) return std::nullopt;
    return r.keep(text);
  }
  return std::nullopt;
}

// Appends the names the use tree rooted at `tree` (an index into `syntax.use_nodes`) makes
// visible.
void collect_reexports(Recorder& r, std::uint32_t tree) {
  const rust::UseTree& t = r.syntax.use_nodes[tree];
  switch (t.kind) {
    case rust::UseKind::Path:
      collect_reexports(r, t.child);
      return;
    case rust::UseKind::Name:
      r.file.reexports.push_back(r.display(t.ident));
      return;
    case rust::UseKind::Rename:
      r.file.reexports.push_back(r.display(t.rename));
      return;
    case rust::UseKind::Glob:
      return;
    case rust::UseKind::Group:
      for (std::uint32_t k = 0; k < t.count; ++k) {
        collect_reexports(r, r.syntax.use_lists[t.child + k]);
      }
      return;
  }
}

// Gathers the call sites of one function body. The parser has already walked every expression
// of the body (closures, nested blocks and items, initialisers, array lengths, attribute values;
// never the tokens of a macro invocation) and listed the file's calls with a path callee in walk
// order, sorted by their `position`: the callee's first token, or where attributes stand before
// the call the first of them, or for the calls of a where clause the end of the generics it
// belongs to.
struct CallCollector {
  Recorder& r;  // the calls go to its file
  bool in_test = false;

  // Walks the statements of a function body.
  void visit_block(const rust::File& syntax, const rust::Item& fn);
  // Records one call site.
  void visit_expr_call(const rust::File& syntax, const rust::CallSite& call);
};

void CallCollector::visit_block(const rust::File& syntax, const rust::Item& fn) {
  // The calls of the body's statements: those whose position lies between its first statement and
  // its closing brace.
  const auto by_position = [](const rust::CallSite& c, std::uint32_t p) { return c.position < p; };
  auto it = std::lower_bound(syntax.calls.begin(), syntax.calls.end(), fn.body_stmts, by_position);
  for (; it != syntax.calls.end() && it->position < fn.body_close; ++it) {
    visit_expr_call(syntax, *it);
  }
}

void CallCollector::visit_expr_call(const rust::File& /*syntax*/, const rust::CallSite& call) {
  r.work.calls.push_back(RawCall{r.display(call.name), call.qualified, in_test});
}

// Whether a function stands on its own or in an impl or trait block.
enum class FnPlace : std::uint8_t { Free, Method };

void record_fn(Recorder& r, const rust::Item& item, bool in_test, FnPlace place) {
  const bool is_method = place == FnPlace::Method;
  const rust::File& syntax = r.syntax;
  SurveyedFile& file = r.file;
  const auto attrs = attrs_of(syntax, item);
  if (!is_method) push_attrs(syntax, attrs, r.work.attr_text);
  SurveyedFn fn;
  fn.name = r.display(item.ident);
  const bool test_attr = has_test_attr(syntax, attrs);
  if (test_attr) file.tests.push_back(fn.name);
  fn.signature = r.keep(r.print_tidied(item.signature));
  fn.vis = vis_string(r, item.vis);
  fn.cfg = cfg_predicate(r, attrs);
  fn.is_pub = item.vis.kind == rust::VisKind::Public;
  fn.exposed = item.vis.kind != rust::VisKind::Inherited || fn.name == "main";
  fn.is_test = in_test || test_attr;
  fn.is_method = is_method;
  // A body is only ever compared, and only for a free function outside tests: only those bodies
  // are digested, and the others printed only when the texts are asked for.
  const bool compared = !fn.is_test && !fn.is_method;
  if (compared || r.work.options.body_text) {
    std::string& body = r.work.printed;
    body.clear();
    rust::print_body(syntax, item, body);
    if (compared) fn.body = text::digest(body);
    if (r.work.options.body_text) fn.body_text = r.keep(body);
  }
  CallCollector collector{r, fn.is_test};
  collector.visit_block(syntax, item);
  r.work.fns.push_back(fn);
}

void record_type(Recorder& r, const rust::Item& item, std::string_view kind) {
  r.work.types.push_back(SurveyedType{r.display(item.ident), kind, vis_string(r, item.vis),
                                      item.vis.kind == rust::VisKind::Public});
}

// Records the items `items` (indices into `syntax.items`) of one list into `file`; recursive for
// inline modules. `prefix` names the enclosing inline modules joined with '/'.
void walk_items(Recorder& r, std::span<const std::uint32_t> items, bool in_test,
                const std::string& prefix) {
  const rust::File& syntax = r.syntax;
  SurveyedFile& file = r.file;
  for (const std::uint32_t index : items) {
    const rust::Item& item = syntax.items[index];
    switch (item.kind) {
      case rust::ItemKind::Enum:
        push_attrs(syntax, attrs_of(syntax, item), r.work.attr_text);
        push_attrs(syntax, attrs_of(syntax, item.member_attr_first, item.member_attr_count),
                   r.work.attr_text);
        record_type(r, item, "enum");
        break;
      case rust::ItemKind::Fn:
        record_fn(r, item, in_test, FnPlace::Free);
        break;
      case rust::ItemKind::Impl:
        for (const std::uint32_t child : children_of(syntax, item)) {
          record_fn(r, syntax.items[child], in_test, FnPlace::Method);
        }
        break;
      case rust::ItemKind::Mod: {
        const auto attrs = attrs_of(syntax, item);
        if (!item.has_body) {
          file.mods.push_back(ModDecl{syntax.display(item.ident), prefix, path_attr(syntax, attrs),
                                      item.vis.kind == rust::VisKind::Public,
                                      item.vis.kind == rust::VisKind::Restricted,
                                      cfg_attr_paths(syntax, attrs)});
          break;
        }
        const bool test = in_test || cfg_mentions_test(syntax, attrs);
        const std::string name = syntax.display(item.ident);
        const std::string inner = prefix.empty() ? name : prefix + "/" + name;
        walk_items(r, children_of(syntax, item), test, inner);
        break;
      }
      case rust::ItemKind::Struct:
        push_attrs(syntax, attrs_of(syntax, item), r.work.attr_text);
        push_attrs(syntax, attrs_of(syntax, item.member_attr_first, item.member_attr_count),
                   r.work.attr_text);
        record_type(r, item, "struct");
        break;
      case rust::ItemKind::Trait:
        record_type(r, item, "trait");
        break;
      case rust::ItemKind::Type:
        record_type(r, item, "type");
        break;
      case rust::ItemKind::Union:
        push_attrs(syntax, attrs_of(syntax, item), r.work.attr_text);
        record_type(r, item, "union");
        break;
      case rust::ItemKind::Use:
        r.work.uses.push_back(r.keep(r.print_tidied(item.use_tokens)));
        if (item.vis.kind == rust::VisKind::Public) collect_reexports(r, item.use_tree);
        break;
      case rust::ItemKind::Const:
      case rust::ItemKind::ExternCrate:
      case rust::ItemKind::ForeignMod:
      case rust::ItemKind::Macro:
      case rust::ItemKind::Static:
      case rust::ItemKind::TraitAlias:
      case rust::ItemKind::Verbatim:
        break;
    }
  }
}

// The record of one source text, made with what the survey carries; absent when the text does
// not parse.
std::optional<SurveyedFile> survey_into(std::string_view path, std::string_view source,
                                        SurveyWork& work) {
  const rust::File& syntax = work.syntax;
  if (!rust::parse_file(source, work.syntax)) return std::nullopt;
  SurveyedFile file;
  file.path = std::string(path);
  file.texts = work.texts;
  Recorder recorder{syntax, file, work};
  walk_items(recorder,
             std::span<const std::uint32_t>(syntax.item_lists)
                 .subspan(syntax.root_first, syntax.root_count),
             false, std::string());
  file.attr_text = recorder.keep(work.attr_text);
  work.attr_text.clear();
  const auto take = [](auto& from, auto& to) {
    to.assign(from.begin(), from.end());
    from.clear();
  };
  take(work.fns, file.fns);
  take(work.types, file.types);
  take(work.uses, file.uses);
  take(work.calls, file.calls);
  return file;
}

}  // namespace

std::optional<SurveyedFile> survey_source(std::string_view path, std::string_view source,
                                          rust::File& syntax, SurveyOptions options) {
  SurveyWork work{.syntax = syntax, .texts = std::make_shared<text::Arena>(), .options = options};
  return survey_into(path, source, work);
}

std::optional<SurveyedFile> survey_source(std::string_view path, std::string_view source,
                                          SurveyOptions options) {
  rust::File syntax;
  return survey_source(path, source, syntax, options);
}

std::expected<void, fsys::IoError> for_each_source(const std::string& root,
                                                   const SourceVisitor& visit) {
  const languages::Language& rust = languages::of(languages::Lang::Rust);
  // The file rule, on the extension, gives the same answer on the name's bytes as on its text.
  return fsys::walk(root, {.skip = rust.skips},
                    [&](const fsys::WalkEntry& entry) -> std::expected<void, fsys::IoError> {
                      if (!rust.reads(entry.name)) return {};
                      auto source = fsys::read_source(entry);
                      if (!source) return std::unexpected(std::move(source.error()));
                      if (!*source) return {};  // no regular file: no source
                      if (!text::is_utf8(**source)) {
                        visit(entry.relative(), std::nullopt);
                      } else {
                        visit(entry.relative(), **source);
                      }
                      return {};
                    });
}

std::expected<std::vector<SurveyEntry>, fsys::IoError> survey_entries(const std::string& root,
                                                                      SurveyOptions options) {
  std::vector<SurveyEntry> entries;
  // One file's tokens and syntax at a time, their storage reused; the records of the survey
  // keep their texts in one arena.
  rust::File syntax;
  SurveyWork work{.syntax = syntax, .texts = std::make_shared<text::Arena>(), .options = options};
  auto walked =
      for_each_source(root, [&](std::string path, std::optional<std::string_view> source) {
        auto file = source ? survey_into(path, *source, work) : std::nullopt;
        entries.push_back(SurveyEntry{std::move(path), std::move(file)});
      });
  syntax = rust::File();  // its storage is not needed past the walk
  if (!walked) return std::unexpected(walked.error());
  // Sorted by path through their numbers, so that each entry, a whole record, moves once.
  std::vector<std::uint32_t> order(entries.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return entries[a].path < entries[b].path;
  });
  std::vector<SurveyEntry> sorted;
  sorted.reserve(entries.size());
  for (const std::uint32_t i : order) sorted.push_back(std::move(entries[i]));
  return sorted;
}

std::expected<std::vector<SurveyedFile>, fsys::IoError> survey_dir(const std::string& root) {
  auto entries = survey_entries(root);
  if (!entries) return std::unexpected(entries.error());
  std::vector<SurveyedFile> files;
  files.reserve(entries->size());
  for (SurveyEntry& e : *entries) {
    if (e.file) files.push_back(std::move(*e.file));
  }
  return files;
}

}  // namespace dodureriradi
