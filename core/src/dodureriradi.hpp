// The Rust survey: one record per .rs file of a tree, built from its syntax tree, and what is
// derived from those records alone: duplicated function names and their liveness, the
// duplication and grep-invisible reports, the duplication graph and the keystone of the code.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fsys.hpp"
#include "keystone.hpp"
#include "text.hpp"

namespace rust {
struct File;
}

namespace dodureriradi {

// ---------------------------------------------------------------------------------------------
// Survey records
//
// The texts of the records are views: a survey keeps them in one arena shared by all its records
// (`SurveyedFile::texts`), so that they cost no allocation each and go all at once. A record made
// by hand may view any text that outlives it.

/// One function or method.
struct SurveyedFn {
  std::string_view name;       // as displayed; a raw identifier keeps its "r#"
  std::string_view signature;  // tidied token text: fn f(a: u32) -> String
  std::string_view vis;        // "pub", a restricted form such as "pub(crate)", or empty
  // The digest of the token text of the block, braces included, untidied. Only the bodies of
  // free functions outside tests are ever compared (`find_conflicts`), so only theirs are
  // digested; the others have none.
  std::optional<text::Digest> body;
  std::string_view body_text;  // the text itself, kept only by a survey asked to (`SurveyOptions`)
  std::optional<std::string_view> cfg;
  bool is_pub = false;     // visibility exactly `pub`
  bool exposed = false;    // visibility not private, or named main
  bool is_test = false;    // in a test module, or carries the test attribute
  bool is_method = false;  // an item of an impl block
  bool operator==(const SurveyedFn&) const = default;
};

/// One enum, struct, trait, type alias or union.
struct SurveyedType {
  std::string_view name;
  std::string_view kind;  // "enum", "struct", "trait", "type" or "union"
  std::string_view vis;
  bool is_pub = false;
  bool operator==(const SurveyedType&) const = default;
};

/// One body-less `mod name;` declaration.
struct ModDecl {
  std::string name;    // as displayed; a raw identifier keeps its "r#"
  std::string parent;  // enclosing inline modules, outermost first, joined with '/'
  std::optional<std::string> path_attr;  // the first `path` attribute, when it is `path = "..."`
  bool is_pub = false;
  bool is_restricted = false;
  /// Beside `path_attr`: the value of every `path = "..."` that a `cfg_attr` on the declaration
  /// would add (nested `cfg_attr`s included), in source order. Each is the file the compiler
  /// reads when its predicate holds, which cannot be known here.
  std::vector<std::string> cfg_paths;
  bool operator==(const ModDecl&) const = default;
};

/// One call expression whose callee is a path.
struct RawCall {
  std::string_view name;   // the last segment's identifier
  bool qualified = false;  // the path has more than one segment
  bool in_test = false;    // stands in the body of a test function
  bool operator==(const RawCall&) const = default;
};

/// One parsed .rs file.
struct SurveyedFile {
  std::string path;  // relative to the surveyed root, '/' separators
  std::vector<SurveyedFn> fns;
  std::vector<SurveyedType> types;
  std::vector<std::string_view> uses;       // tidied token text of every use tree
  std::vector<std::string_view> tests;      // names of functions carrying the test attribute
  std::vector<std::string_view> reexports;  // names made visible by `pub use`
  std::string_view attr_text;               // " " + token text of each recorded attribute
  std::vector<ModDecl> mods;
  std::vector<RawCall> calls;
  /// Where a survey keeps the texts the record views, shared with the other records of the
  /// survey and with copies; none for a record made by hand.
  std::shared_ptr<const text::Arena> texts;

  /// The file name up to its last '.', or the whole name when it has no '.' or only a first one.
  std::string stem() const;

  /// Whether the records say the same, wherever their texts are kept.
  bool operator==(const SurveyedFile& other) const;
};

// ---------------------------------------------------------------------------------------------
// Survey

/// What a survey keeps besides what the verbs read.
struct SurveyOptions {
  bool body_text = false;  // every function's body text, besides its digest
};

/// Walks the tree below `root` and surveys every accepted .rs file; sorted by path. A file that is
/// not valid UTF-8 is left out as one that does not parse is, and an accepted name that is no
/// regular file once links are followed (a dangling link, a FIFO, a socket) or that is gone by
/// the time it is read is passed over. A directory that cannot be listed or a file that cannot
/// be read fails the survey, with that directory or file as the error's path.
std::expected<std::vector<SurveyedFile>, fsys::IoError> survey_dir(const std::string& root);

/// Parses one source text and records it under `path`; absent when the text does not parse.
std::optional<SurveyedFile> survey_source(std::string_view path, std::string_view source,
                                          SurveyOptions options = {});
/// The same, parsing into `syntax`, whose storage is reused from one file to the next.
std::optional<SurveyedFile> survey_source(std::string_view path, std::string_view source,
                                          rust::File& syntax, SurveyOptions options = {});

/// One accepted .rs file of a survey walk: its path, and its record unless it does not parse.
struct SurveyEntry {
  std::string path;
  std::optional<SurveyedFile> file;
};

/// Called with each accepted .rs file's root-relative path and its text, which is none when it is
/// not valid UTF-8 (it cannot be Rust source).
using SourceVisitor = std::function<void(std::string path, std::optional<std::string_view> source)>;

/// The walk of the survey: hands every accepted .rs file below `root` that is a regular file to
/// `visit`, in the file system's order, passing over the rest as `survey_dir` does; the first
/// directory that cannot be listed or file that cannot be read ends the walk with that error.
std::expected<void, fsys::IoError> for_each_source(const std::string& root,
                                                   const SourceVisitor& visit);

/// The walk behind `survey_dir`, keeping the files that do not parse (or are not UTF-8) as entries
/// without a record; sorted by path.
std::expected<std::vector<SurveyEntry>, fsys::IoError> survey_entries(const std::string& root,
                                                                      SurveyOptions options = {});

/// The fixed replacements of tidying, (text, replacement), in the order they are applied: each
/// joins a punctuation mark to its neighbour by removing the space between them.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kTidySteps{{
    {" :: ", "::"},
    {" :", ":"},
    {" <", "<"},
    {"< ", "<"},
    {" >", ">"},
    {" ,", ","},
    {" (", "("},
    {"( ", "("},
    {" )", ")"},
    {" ;", ";"},
    {"& ", "&"},
}};

/// Signatures, restricted visibilities, use trees and cfg texts tidied: each of `kTidySteps` in
/// turn replaces every occurrence of its text, scanning from the left without overlap.
std::string tidy(std::string_view text);
/// The same into `out`, whose storage is reused; `text` must not lie in it.
void tidy(std::string_view text, std::string& out);

// ---------------------------------------------------------------------------------------------
// Duplicated names and liveness

enum class ConflictKind : std::uint8_t {
  Identical = 0,
  SameSignatureDifferentBody = 1,
  SignaturesDisagree = 2,
  Convention = 3,
  CfgAlternatives = 4,
};
std::string_view label(ConflictKind kind);

enum class Liveness : std::uint8_t {
  ExternalQualified = 0,
  SameFileUnqualified = 1,
  TestsOnly = 2,
  NamedInAttribute = 3,
  NoCallers = 4,
};
std::string_view label(Liveness liveness);

/// One definition of a conflicting name; its texts are views into the survey.
struct ConflictSite {
  std::string_view path;
  std::string_view signature;
  std::optional<text::Digest> body;
  std::optional<std::string_view> cfg;
  bool is_pub = false;
  Liveness liveness = Liveness::NoCallers;
};

/// A function name defined at two or more sites (test functions and impl methods left out).
struct Conflict {
  std::string_view name;
  std::vector<ConflictSite> sites;  // survey order

  ConflictKind kind() const;
  /// (signature, sites) groups, largest first, ties in signature byte order.
  std::vector<std::pair<std::string_view, std::vector<const ConflictSite*>>> signature_groups()
      const&;
  void signature_groups() const&& = delete;  // the groups point into `sites`
  /// The most frequent signature (the greatest in byte order among equals); empty without sites.
  std::string_view dominant_signature() const&;
  void dominant_signature() const&& = delete;  // the view points into `sites`
};

/// What the call sites and attribute texts of one survey say about function names, gathered once
/// for every name judged (the duplication and grep-invisible reports of one `map` share it):
/// for a function's name `judge` gives what `liveness_of` gives. It views the survey, which must
/// outlive it.
class LivenessIndex {
 public:
  explicit LivenessIndex(const std::vector<SurveyedFile>& files);
  LivenessIndex(std::vector<SurveyedFile>&&) = delete;

  /// The liveness of the function `name` defined in the file at `home`.
  Liveness judge(std::string_view name, std::string_view home) const;

  /// What the call sites of a survey say about one name.
  struct CallFacts {
    bool any = false;            // some call matched
    bool outside_tests = false;  // some matching call stands outside tests
    // Files whose non-test calls are qualified: the first such path, and whether another path
    // differs from it (then some file other than any home has one).
    const std::string* qualified_in = nullptr;
    bool qualified_in_two = false;
    // Paths of the files with an unqualified non-test call; sorted and unique once finished.
    std::vector<std::string_view> unqualified_in;

    void add(const RawCall& call, const std::string& path);
    void finish();
    /// The verdict for a definition in the file at `home`, when some call matched.
    Liveness judge(std::string_view home) const;
  };

 private:
  // Whether `name` stands between double quotes in some attribute text. The quoted texts are
  // gathered on first need, since a survey where every function is called needs none.
  bool named_in_attribute(std::string_view name) const;

  const std::vector<SurveyedFile>& files_;
  std::unordered_map<std::string_view, CallFacts> facts_;
  mutable std::vector<std::string_view> quoted_;  // those that may be names; sorted, unique
  mutable bool quoted_ready_ = false;
};

/// The conflicts of a survey, by name; they view the survey's texts, so the survey outlives them.
std::vector<Conflict> find_conflicts(const std::vector<SurveyedFile>& files);
std::vector<Conflict> find_conflicts(const std::vector<SurveyedFile>& files,
                                     const LivenessIndex& liveness);
std::vector<Conflict> find_conflicts(std::vector<SurveyedFile>&& files) = delete;

Liveness liveness_of(std::string_view name, const SurveyedFile& home,
                     const std::vector<SurveyedFile>& files);

// ---------------------------------------------------------------------------------------------
// Reports, duplication graph, keystone of the code

/// The survey's part of the map report: the counts of files, public functions (tests left out)
/// and types, then the duplication report and the grep-invisible report.
std::string render_survey(const std::vector<SurveyedFile>& files);

/// The two reports of the survey; a caller that renders both gives them one liveness index.
std::string render_duplicates(const std::vector<SurveyedFile>& files);
std::string render_duplicates(const std::vector<SurveyedFile>& files,
                              const LivenessIndex& liveness);
std::string render_invisible(const std::vector<SurveyedFile>& files);
std::string render_invisible(const std::vector<SurveyedFile>& files, const LivenessIndex& liveness);

std::string duplication_dot(const std::vector<SurveyedFile>& files);

keystone::Keystone to_keystone(const std::vector<SurveyedFile>& files, std::string_view idea);

}  // namespace dodureriradi
