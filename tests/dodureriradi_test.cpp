/*
 * Checks the survey layer end to end on hand-built records: file stems, the tidy pass over
 * token-spaced text, how a conflict is classified, how liveness is judged from calls and attribute
 * texts, the two text reports, the DOT duplication graph and the keystone conversion. The records
 * are plain aggregates filled through the helpers below, and they view their texts, so every
 * literal or string handed to them must outlive them. find_conflicts gathers same-named free
 * functions of different sites into Conflicts in name order, kind() classifies each, and the
 * renderers and the graph are built on top of that. worked_survey is shared by several report
 * tests, so its expected outputs must change together.
 */
#include "dodureriradi.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support.hpp"

namespace {

using dodureriradi::Conflict;
using dodureriradi::ConflictKind;
using dodureriradi::ConflictSite;
using dodureriradi::Liveness;
using dodureriradi::RawCall;
using dodureriradi::SurveyedFile;
using dodureriradi::SurveyedFn;

// The records view their texts, so the helpers take texts that outlive them (literals here).
SurveyedFn free_fn(std::string_view name, std::string_view signature, std::string_view body = "{ }",
                   bool is_pub = true) {
  // A public function is also marked exposed and gets the "pub" visibility text; a private one
  // gets an empty visibility and is neither. The body is kept only as text::digest of its printed
  // text, so two bodies match only when their texts are byte-equal ("{ 1_000 }" and "{ 1000 }"
  // differ).
  return {.name = name,
          .signature = signature,
          .vis = is_pub ? "pub" : "",
          .body = text::digest(body),
          .is_pub = is_pub,
          .exposed = is_pub};
}

// A test function with a fixed signature, private and not exposed; find_conflicts leaves such
// functions out, and so does the grep-invisible report.
SurveyedFn test_fn(std::string_view name) {
  return {.name = name, .signature = "fn t()", .body = text::digest("{ }"), .is_test = true};
}

// A raw call by name only; `qualified` and `in_test` are the two facts the liveness rules read
// (see the liveness tests for their precedence).
RawCall call(std::string_view name, bool qualified = false, bool in_test = false) {
  return {.name = name, .qualified = qualified, .in_test = in_test};
}

// Every site shares one path, so the classification rows differ only in signature, body digest and
// optional cfg text.
ConflictSite site(std::string_view signature, std::string_view body = "{ }",
                  std::optional<std::string_view> cfg = std::nullopt) {
  return {.path = "src/x.rs", .signature = signature, .body = text::digest(body), .cfg = cfg};
}

// `count` copies of one site with an empty body; combined with operator+ to build mixes such as
// four of one signature and one of another.
std::vector<ConflictSite> repeated(int count, std::string_view signature) {
  return std::vector<ConflictSite>(count, site(signature));
}

// Takes the left operand by value and appends the right, so chains like repeated(8, f) +
// repeated(2, g) build a new vector without touching either argument.
std::vector<ConflictSite> operator+(std::vector<ConflictSite> a,
                                    const std::vector<ConflictSite>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The survey behind the worked reports: clamp identical in two files and called unqualified,
// outside tests, only inside src/a.rs; load with two signatures in three files, called only
// from a test; run in five files, four of them with one signature, never called.
std::vector<SurveyedFile> worked_survey() {
  // Shared constants make the two clamp copies byte-equal in signature and body, which is what
  // turns clamp into an Identical conflict.
  constexpr std::string_view clamp = "fn clamp(x: i32) -> i32";
  constexpr std::string_view clamp_body = "{ x . max (0) }";
  constexpr std::string_view run = "fn run(args: &[String]) -> i32";
  // Survey order here fixes the order of sites in the reports. run has five sites, four sharing
  // one signature (4 of 5), so it is a Convention; load has two signatures over three sites, so
  // its signatures disagree; its only call is a test call in src/io.rs, and liveness is judged per
  // name, so all three load sites, even the one with the other signature, come out tests-only.
  std::vector<SurveyedFile> files{
      {.path = "src/a.rs",
       .fns = {free_fn("clamp", clamp, clamp_body),
               free_fn("tick", "fn tick()", "{ clamp (1) ; }")},
       .calls = {call("clamp")}},
      {.path = "src/b.rs", .fns = {free_fn("clamp", clamp, clamp_body, false)}},
      {.path = "src/cache.rs",
       .fns = {free_fn("load", "fn load(key: u64) -> Option<String>", "{ None }", false)}},
      {.path = "src/cfg.rs",
       .fns = {free_fn("load", "fn load(p: &Path) -> String", "{ read (p) }", false)}},
      {.path = "src/cli.rs", .fns = {free_fn("run", run)}},
      {.path = "src/io.rs",
       .fns = {free_fn("load", "fn load(p: &Path) -> String", "{ fs :: read (p) }"),
               test_fn("loads")},
       .tests = {"loads"},
       .calls = {call("load", false, true)}},
      {.path = "src/main.rs", .fns = {free_fn("run", run), free_fn("main", "fn main()", "{ }")}},
      {.path = "src/serve.rs", .fns = {free_fn("run", run)}},
      {.path = "src/tool.rs", .fns = {free_fn("run", "fn run() -> i32")}},
      {.path = "src/worker.rs", .fns = {free_fn("run", run)}},
  };
  // tick and main are called from nowhere, so they stay out of the grep-invisible report.
  return files;
}

// ---------------------------------------------------------------------------------------------
// Stems

TEST(Stem, FileNameUpToLastDot) {
  // A path and the stem its SurveyedFile must report.
  struct Row {
    std::string path, stem;
  };
  // The stem is the last path component up to its last dot, with a lone leading dot kept
  // (".hidden.rs" gives ".hidden"), a trailing dot dropped ("foo." gives "foo"), a trailing
  // separator or "." ignored ("src/" and "a/." give "src" and "a"), and "..", "." and "/" giving
  // an empty stem; an invalid byte becomes U+FFFD, whose UTF-8 form is EF BF BD.
  const Row rows[] = {
      {"src/a.rs", "a"},
      {"lib.rs", "lib"},
      {"src/a.b.rs", "a.b"},
      {"src/.hidden.rs", ".hidden"},
      {"src/.hidden", ".hidden"},
      {"src/Makefile", "Makefile"},
      {"src/foo.", "foo"},
      {"src/..rs", "."},
      {"src/my-file.rs", "my-file"},
      {"src/é.rs", "é"},
      {"src/\xff.rs", "\xEF\xBF\xBD"},
      {"src/", "src"},
      {"a/./b.rs", "b"},
      {"a/.", "a"},
      {"", ""},
      {".", ""},
      {"src/..", ""},
      {"/", ""},
  };
  // Only the path is set, showing that the stem depends on nothing else in the record.
  for (const Row& row : rows) {
    const SurveyedFile file{.path = row.path};
    EXPECT_EQ(file.stem(), row.stem) << "path: " << row.path;
  }
}

// tidy turns the one-space-between-tokens form that print_syntax produces back into source-like
// spacing.
TEST(Tidy, EveryStepInTurn) {
  struct Row {
    std::string printed, tidied;
  };
  // The rows show each step: no spaces around `::` or inside generic angle brackets, none before
  // an opening parenthesis after a name, none before `,` or `;`, `& &` closed up, while "# [" and
  // the spaces inside braces stay. The "a  ,b" row shows that each step makes one pass: removing
  // the space before the comma leaves "a ,b", which is not looked at again.
  const Row rows[] = {
      {"fn f < T > ( a : & T ) -> Vec < u8 >", "fn f<T>(a: &T) -> Vec<u8>"},
      {"crate :: a :: { b , c }", "crate::a::{ b, c }"},
      {"x :: < T >", "x::<T>"},
      {"pub (crate)", "pub(crate)"},
      {"# [cfg (feature = \"x\")]", "# [cfg(feature = \"x\")]"},
      {"[u8 ; 4]", "[u8; 4]"},
      {"& & x", "&&x"},
      {"a  ,b", "a ,b"},  // one pass per step: what a replacement leaves is not looked at again
      {"", ""},
  };
  // Tidied into one reused string too, which held the longer text before.
  std::string reused(200, 'x');
  // Both overloads are checked; the reused string starts with 200 bytes of 'x', so the
  // output-parameter form must replace the old contents rather than append to them.
  for (const Row& row : rows) {
    EXPECT_EQ(dodureriradi::tidy(row.printed), row.tidied) << "tidy of \"" << row.printed << '"';
    dodureriradi::tidy(row.printed, reused);
    EXPECT_EQ(reused, row.tidied) << "tidy into a used string of \"" << row.printed << '"';
  }
}

// ---------------------------------------------------------------------------------------------
// Classification

TEST(ConflictKind, FirstHoldingTestDecides) {
  // A label, the sites of one conflict and the kind they must produce.
  struct Row {
    const char* name;
    std::vector<ConflictSite> sites;
    ConflictKind expected;
  };
  // The signature shared by most rows, so a row differs only in counts, bodies and cfgs.
  const std::string f = "fn f(x: u8)";
  // The rows fix the order of the tests. Convention needs at least five sites with at least four
  // fifths of them sharing one signature: 4 of 5, 8 of 10 and 12 of 15 pass; 7 of 9 and 7 of 10
  // fail, and four identical copies are too few. CfgAlternatives needs every site to carry a cfg
  // and all cfg texts to differ. Then signatures are compared as exact text, so leftover double
  // spaces count, and only then bodies, each against the first site.
  const Row rows[] = {
      {"4 of 5 share a signature", repeated(4, f) + repeated(1, "fn f()"),
       ConflictKind::Convention},
      {"8 of 10", repeated(8, f) + repeated(2, "fn f()"), ConflictKind::Convention},
      {"12 of 15", repeated(12, f) + repeated(3, "fn f()"), ConflictKind::Convention},
      {"7 of 10 is not a convention", repeated(7, f) + repeated(3, "fn f()"),
       ConflictKind::SignaturesDisagree},
      {"7 of 9 is not a convention", repeated(7, f) + repeated(2, "fn f()"),
       ConflictKind::SignaturesDisagree},
      {"5 identical copies are a convention", repeated(5, f), ConflictKind::Convention},
      {"4 identical copies", repeated(4, f), ConflictKind::Identical},
      {"3 of 4 never a convention", repeated(3, f) + repeated(1, "fn f()"),
       ConflictKind::SignaturesDisagree},
      {"convention before cfg alternatives",
       {site(f, "{ }", "a"), site(f, "{ }", "b"), site(f, "{ }", "c"), site(f, "{ }", "d"),
        site(f, "{ }", "e")},
       ConflictKind::Convention},
      {"distinct cfgs, signatures differ",
       {site(f, "{ }", "# [cfg(unix)]"), site("fn f()", "{ }", "# [cfg(windows)]")},
       ConflictKind::CfgAlternatives},
      {"same cfg text",
       {site(f, "{ a }", "# [cfg(unix)]"), site(f, "{ b }", "# [cfg(unix)]")},
       ConflictKind::SameSignatureDifferentBody},
      {"one site without cfg",
       {site(f, "{ }", "# [cfg(unix)]"), site(f, "{ }", "# [cfg(windows)]"), site(f)},
       ConflictKind::Identical},
      {"two of three cfgs alike",
       {site(f, "{ }", "a"), site(f, "{ }", "b"), site(f, "{ }", "a")},
       ConflictKind::Identical},
      {"spacing left by tidying differs",
       {site("fn f(x: u8)"), site("fn f(x:  u8)")},
       ConflictKind::SignaturesDisagree},
      {"signature decides before body",
       {site(f, "{ a }"), site("fn f()", "{ b }")},
       ConflictKind::SignaturesDisagree},
      {"bodies differ",
       {site(f, "{ 1_000 }"), site(f, "{ 1000 }")},
       ConflictKind::SameSignatureDifferentBody},
      {"compared with the first site",
       {site(f, "{ a }"), site(f, "{ a }"), site(f, "{ b }")},
       ConflictKind::SameSignatureDifferentBody},
      {"identical", {site(f, "{ a }"), site(f, "{ a }")}, ConflictKind::Identical},
  };
  // kind() reads only the sites; the name is fixed at "f".
  for (const Row& row : rows) {
    const Conflict conflict{.name = "f", .sites = row.sites};
    EXPECT_EQ(conflict.kind(), row.expected) << row.name;
  }
}

// Sites are given out of order so the test pins both the group order and the order inside a group.
TEST(Conflict, SignatureGroupsLargestFirstThenByteOrder) {
  // Two sites share nothing, three share "fn f()"; the largest group must come first and the
  // single ones in byte order.
  const Conflict conflict{.name = "f",
                          .sites = {site("fn f(z: u8)"), site("fn f()"), site("fn f(a: u8)"),
                                    site("fn f()"), site("fn f()")}};
  // Each group pairs a signature text with pointers into conflict.sites, so the groups are usable
  // only while this conflict lives.
  const auto groups = conflict.signature_groups();
  // Three distinct signature texts give three groups.
  ASSERT_EQ(groups.size(), 3u);
  // "fn f()" has three sites, so it leads despite not appearing first.
  EXPECT_EQ(groups[0].first, "fn f()");
  ASSERT_EQ(groups[0].second.size(), 3u);
  // Pointers stay in site order inside the group: sites 1, 3 and 4.
  EXPECT_EQ(groups[0].second[0], &conflict.sites[1]);
  EXPECT_EQ(groups[0].second[1], &conflict.sites[3]);
  EXPECT_EQ(groups[0].second[2], &conflict.sites[4]);
  // The two single-site groups tie on size and fall back to byte order, "a" before "z".
  EXPECT_EQ(groups[1].first, "fn f(a: u8)");
  EXPECT_EQ(groups[2].first, "fn f(z: u8)");
}

// dominant_signature picks the commonest signature text.
TEST(Conflict, DominantSignature) {
  struct Row {
    const char* name;
    std::vector<ConflictSite> sites;
    std::string expected;
  };
  // On a tie the byte-greater text wins whatever order the sites came in, and no sites give an
  // empty string; this is why the cfg pair of the report test names "-> Handle" as dominant and
  // "-> Fd" as outlier.
  const Row rows[] = {
      {"commonest", repeated(1, "fn b()") + repeated(2, "fn a()"), "fn a()"},
      {"tie goes to the greater", repeated(2, "fn a()") + repeated(2, "fn b()"), "fn b()"},
      {"tie, greater first", repeated(2, "fn b()") + repeated(2, "fn a()"), "fn b()"},
      {"no sites", {}, ""},
  };
  // Each row becomes a conflict named f holding only its sites.
  for (const Row& row : rows) {
    const Conflict conflict{.name = "f", .sites = row.sites};
    EXPECT_EQ(conflict.dominant_signature(), row.expected) << row.name;
  }
}

// ---------------------------------------------------------------------------------------------
// Finding conflicts

TEST(FindConflicts, TestsAndMethodsNeverTakePart) {
  // Methods are kept out even when the same name and signature sit in five files, which would
  // otherwise make a Convention.
  SurveyedFn method = free_fn("new", "fn new() -> Self");
  method.is_method = true;
  std::vector<SurveyedFile> files;
  // Five files each hold the method and a test named setup; neither name may form a conflict.
  for (const char* path : {"src/a.rs", "src/b.rs", "src/c.rs", "src/d.rs", "src/e.rs"}) {
    files.push_back({.path = path, .fns = {method, test_fn("setup")}});
  }
  EXPECT_TRUE(dodureriradi::find_conflicts(files).empty());
  // With no conflicts at all the duplication report is this single line, without header or
  // sections.
  EXPECT_EQ(dodureriradi::render_duplicates(files), "No duplicated function names across files.\n");
}

// Names come out sorted, sites stay in survey order, and two same-named functions in one file
// already form a conflict, while a name defined once ("only") does not.
TEST(FindConflicts, SitesInSurveyOrderNamesSorted) {
  // The second zeta is private and cfg-gated, to show that both facts are copied onto its site.
  SurveyedFn gated = free_fn("zeta", "fn zeta()", "{ 2 }", false);
  gated.cfg = "# [cfg(unix)]";
  const std::vector<SurveyedFile> files{
      {.path = "src/a.rs",
       .fns = {free_fn("zeta", "fn zeta()", "{ 1 }"), free_fn("clamp", "fn clamp()"),
               free_fn("clamp", "fn clamp()"), free_fn("main", "fn main()"),
               free_fn("only", "fn only()")}},
      {.path = "src/b.rs", .fns = {gated, free_fn("main", "fn main()")}},
  };
  // clamp, main and zeta; "only" is left out.
  const auto conflicts = dodureriradi::find_conflicts(files);
  ASSERT_EQ(conflicts.size(), 3u);
  EXPECT_EQ(conflicts[0].name, "clamp");
  ASSERT_EQ(conflicts[0].sites.size(), 2u);
  // Both clamp sites come from src/a.rs, in the order they were defined.
  EXPECT_EQ(conflicts[0].sites[0].path, "src/a.rs");
  EXPECT_EQ(conflicts[0].sites[1].path, "src/a.rs");
  EXPECT_EQ(conflicts[1].name, "main");
  EXPECT_EQ(conflicts[2].name, "zeta");
  // The b.rs zeta, second because src/b.rs follows src/a.rs in the survey.
  const ConflictSite& second = conflicts[2].sites[1];
  EXPECT_EQ(second.path, "src/b.rs");
  EXPECT_EQ(second.signature, "fn zeta()");
  // The site keeps the body digest, the cfg text and the visibility of the function it came from.
  EXPECT_EQ(second.body, text::digest("{ 2 }"));
  EXPECT_EQ(second.cfg, std::optional<std::string>("# [cfg(unix)]"));
  EXPECT_FALSE(second.is_pub);
  EXPECT_TRUE(conflicts[2].sites[0].is_pub);
  // No file calls zeta, so its liveness is NoCallers.
  EXPECT_EQ(second.liveness, Liveness::NoCallers);
}

// ---------------------------------------------------------------------------------------------
// Liveness

TEST(Liveness, FromEachKindOfCall) {
  // Calls made in the home file and in the other file, plus attribute text of the other file, and
  // the liveness they must produce for the home site.
  struct Row {
    const char* name;
    std::vector<RawCall> home_calls, other_calls;
    std::string other_attrs;
    Liveness expected;
  };
  // The rows fix the precedence: any call decides before attribute text; if every call is in a
  // test the result is TestsOnly; otherwise a qualified call anywhere or an unqualified call
  // outside the home file gives ExternalQualified; unqualified calls only in the home file give
  // SameFileUnqualified; only Self::-style qualified calls in the home file give
  // ExternalQualified. Attribute text counts only when a quoted text is exactly the name ("a::f"
  // is not), and names compare exactly, so "ff" and "F" never match f.
  const Row rows[] = {
      {"no call, no mention", {}, {}, "", Liveness::NoCallers},
      {"unqualified in home", {call("f")}, {}, "", Liveness::SameFileUnqualified},
      {"qualified elsewhere beats same-file",
       {call("f")},
       {call("f", true)},
       "",
       Liveness::ExternalQualified},
      {"unqualified elsewhere (after a use)", {}, {call("f")}, "", Liveness::ExternalQualified},
      {"only Self:: in home", {call("f", true)}, {}, "", Liveness::ExternalQualified},
      {"Self:: and unqualified in home",
       {call("f", true), call("f")},
       {},
       "",
       Liveness::SameFileUnqualified},
      {"qualified in home and elsewhere",
       {call("f", true), call("f")},
       {call("f", true)},
       "",
       Liveness::ExternalQualified},
      {"tests only", {call("f", false, true)}, {call("f", true, true)}, "", Liveness::TestsOnly},
      {"test call and unqualified elsewhere",
       {call("f", false, true)},
       {call("f")},
       "",
       Liveness::ExternalQualified},
      {"quoted in an attribute",
       {},
       {},
       " # [serde (default = \"f\")]",
       Liveness::NamedInAttribute},
      {"quoted path ending in the name",
       {},
       {},
       " # [serde (default = \"a::f\")]",
       Liveness::NoCallers},
      {"a call decides before the attribute",
       {call("f", false, true)},
       {},
       " # [serde (default = \"f\")]",
       Liveness::TestsOnly},
      {"other names never match",
       {call("ff"), call("F")},
       {call("g", true)},
       "\"ff\"",
       Liveness::NoCallers},
  };
  // f is defined in both files, so the conflict's sites show the judgement of both homes.
  for (const Row& row : rows) {
    // f is defined in both files, so the conflict's sites show the judgement of both homes.
    const std::vector<SurveyedFile> files{
        {.path = "src/home.rs", .fns = {free_fn("f", "fn f()")}, .calls = row.home_calls},
        {.path = "src/other.rs",
         .fns = {free_fn("f", "fn f()")},
         .attr_text = row.other_attrs,
         .calls = row.other_calls},
    };
    // liveness_of is judged from the home file's point of view, over the whole survey.
    EXPECT_EQ(dodureriradi::liveness_of("f", files[0], files), row.expected) << row.name;
    // Two definitions of f in two files give exactly one conflict.
    const auto conflicts = dodureriradi::find_conflicts(files);
    ASSERT_EQ(conflicts.size(), 1u) << row.name;
    // find_conflicts must store, for each site, the same liveness that liveness_of gives for that
    // site's own file.
    for (std::size_t i = 0; i < files.size(); ++i) {
      EXPECT_EQ(conflicts[0].sites[i].liveness, dodureriradi::liveness_of("f", files[i], files))
          << row.name << ", site " << i;
    }
  }
}

// The same unqualified call gives its own file SameFileUnqualified, but from src/b.rs it is a call
// made elsewhere, so b's f counts as ExternalQualified.
TEST(Liveness, SameFileUnqualifiedOnlyForThatFile) {
  const std::vector<SurveyedFile> files{
      {.path = "src/a.rs", .fns = {free_fn("f", "fn f()")}, .calls = {call("f")}},
      {.path = "src/b.rs", .fns = {free_fn("f", "fn f()")}},
  };
  // src/a.rs is the home that makes the call.
  EXPECT_EQ(dodureriradi::liveness_of("f", files[0], files), Liveness::SameFileUnqualified);
  // src/b.rs sees the same call from outside its file.
  EXPECT_EQ(dodureriradi::liveness_of("f", files[1], files), Liveness::ExternalQualified);
}

// Attribute text of the home file counts as well as that of other files.
TEST(Liveness, AttributeInHomeFileCounts) {
  const std::vector<SurveyedFile> files{
      {.path = "src/a.rs", .attr_text = " # [serde (skip_serializing_if = \"is_zero\")]"},
  };
  // The quoted text is exactly the name.
  EXPECT_EQ(dodureriradi::liveness_of("is_zero", files[0], files), Liveness::NamedInAttribute);
  // "zero" is only part of the quoted "is_zero", so it does not match.
  EXPECT_EQ(dodureriradi::liveness_of("zero", files[0], files), Liveness::NoCallers);
}

// The index judges a name by the quoted texts of the attributes as liveness_of does, whatever
// the name's characters: raw and non-ASCII names, and a name only within a longer quoted text.
TEST(Liveness, IndexReadsQuotedNamesLikeTheSearch) {
  // Quoted texts include a sentence, a raw name, non-ASCII letters, an empty string and a
  // hyphenated word.
  const std::vector<SurveyedFile> files{
      {.path = "src/a.rs",
       .attr_text = " # [doc = \"see helper here\"] # [serde (with = \"r#match\")]"
                    " # [x (\"ünï_2\", \"\", \"a-b\")]"},
  };
  // The index is built once from the files and answers by name and path; it must agree with
  // liveness_of for every name tried.
  const dodureriradi::LivenessIndex index(files);
  for (const std::string_view name : {"r#match", "ünï_2", "helper", "see", "a", "match", "b"}) {
    EXPECT_EQ(index.judge(name, "src/a.rs"), dodureriradi::liveness_of(name, files[0], files))
        << name;
  }
  // The raw spelling is matched as one whole quoted text.
  EXPECT_EQ(index.judge("r#match", "src/a.rs"), Liveness::NamedInAttribute);
  // A word inside the longer quoted sentence does not count as naming the function.
  EXPECT_EQ(index.judge("helper", "src/a.rs"), Liveness::NoCallers);
}

// ---------------------------------------------------------------------------------------------
// Reports

TEST(Reports, WorkedDuplicationReport) {
  // The header counts actionable conflicts (clamp, load), those with identical bodies (clamp) and
  // conventions filtered out (run). Each site prints its path padded to 38 characters and a space,
  // then the signature, then its liveness under the signature, with "⚠ grep-invisible" for
  // same-file unqualified and tests-only, and "[private]" for a site that is not pub. Disagreeing
  // signatures print in groups, largest first; a convention prints its dominant signature and each
  // outlier. tick and main are defined once, so they form no conflict.
  EXPECT_EQ(dodureriradi::render_duplicates(worked_survey()),
            R"(DUPLICATED NAMES — 2 actionable (1 provably identical), 1 convention(s) filtered out

  clamp (2 sites) — IDENTICAL bodies → safe mechanical dedupe
      src/a.rs                               fn clamp(x: i32) -> i32
                                             └─ live (same-file unqualified) ⚠ grep-invisible
      src/b.rs                               fn clamp(x: i32) -> i32
                                             └─ live (external, qualified)  [private]

  load (3 sites) — SIGNATURES DISAGREE → behaviour decision, not a move
      ── 2 site(s) sharing: fn load(p: &Path) -> String
      src/cfg.rs                             fn load(p: &Path) -> String
                                             └─ live (tests only) ⚠ grep-invisible  [private]
      src/io.rs                              fn load(p: &Path) -> String
                                             └─ live (tests only) ⚠ grep-invisible
      ── 1 site(s) sharing: fn load(key: u64) -> Option<String>
      src/cache.rs                           fn load(key: u64) -> Option<String>
                                             └─ live (tests only) ⚠ grep-invisible  [private]

NOT DUPLICATION (conventions and cfg-gated alternatives)

  run (5 sites) — fn run(args: &[String]) -> i32
      outlier: src/tool.rs                  fn run() -> i32

)");
}

// Lists each function whose liveness is same-file unqualified, tests-only or named in an
// attribute, with path padded to 38 and name to 28 characters; here clamp in a.rs and the three
// tests-only load sites make four.
TEST(Reports, WorkedGrepInvisibleReport) {
  EXPECT_EQ(dodureriradi::render_invisible(worked_survey()),
            R"(GREP-INVISIBLE (4 — look dead to `grep module::fn`, but are LIVE)

  src/a.rs                               clamp                        live (same-file unqualified) ⚠ grep-invisible
  src/cache.rs                           load                         live (tests only) ⚠ grep-invisible
  src/cfg.rs                             load                         live (tests only) ⚠ grep-invisible
  src/io.rs                              load                         live (tests only) ⚠ grep-invisible

)");
}

// The map report's survey part: counts (public functions outside tests, methods included; types
// of every kind), then the two reports as they are.
TEST(Reports, SurveyCountsThenBothReports) {
  // render_survey must be the count line followed by the two reports unchanged. Public functions
  // count 9 in the worked survey (clamp, tick, main and the six pub run and load functions outside
  // tests... counted as listed), plus the added method, giving 10; the pub test is not counted;
  // the types count is 2 + 1 = 3.
  std::vector<SurveyedFile> files = worked_survey();
  SurveyedFn method = free_fn("len", "fn len(&self) -> usize");
  method.is_method = true;
  SurveyedFn pub_test = test_fn("pub_test");
  pub_test.is_pub = true;
  files[0].fns.push_back(method);
  files[0].fns.push_back(pub_test);
  files[0].types = {{.name = "A", .kind = "struct"}, {.name = "B", .kind = "enum"}};
  files[1].types = {{.name = "C", .kind = "trait"}};
  EXPECT_EQ(dodureriradi::render_survey(files),
            "Surveyed 10 file(s) · 10 public fn(s) · 3 type(s)\n\n" +
                dodureriradi::render_duplicates(files) + dodureriradi::render_invisible(files));
  // With no files the counts are zero and the grep-invisible report adds nothing, since it renders
  // as an empty string when it has no rows.
  EXPECT_EQ(dodureriradi::render_survey({}),
            "Surveyed 0 file(s) · 0 public fn(s) · 0 type(s)\n\n"
            "No duplicated function names across files.\n");
}

// Actionable conflicts are ordered by kind, not by name, so gamma (identical) precedes beta
// (different body) precedes alpha (signatures disagree).
TEST(Reports, KindOrderAndSections) {
  // Two cfg-gated open functions with different cfg texts make CfgAlternatives, which the report
  // counts among the conventions.
  SurveyedFn unix_fn = free_fn("open", "fn open() -> Fd", "{ unix }");
  unix_fn.cfg = "# [cfg(unix)]";
  SurveyedFn win_fn = free_fn("open", "fn open() -> Handle", "{ win }");
  win_fn.cfg = "# [cfg(windows)]";
  // The file pair defines each name once in each file, so each name gives one two-site conflict.
  const std::vector<SurveyedFile> files{
      {.path = "src/a.rs",
       .fns = {free_fn("alpha", "fn alpha(x: u8)"), free_fn("beta", "fn beta()", "{ 1 }"),
               free_fn("gamma", "fn gamma()"), unix_fn}},
      {.path = "src/b.rs",
       .fns = {free_fn("alpha", "fn alpha()"), free_fn("beta", "fn beta()", "{ 2 }"),
               free_fn("gamma", "fn gamma()"), win_fn}},
  };
  // Identical first, then the different bodies, then the signatures that disagree; the cfg
  // alternatives are counted with the conventions and list every non-dominant signature.
  EXPECT_EQ(dodureriradi::render_duplicates(files),
            "DUPLICATED NAMES — 3 actionable (1 provably identical), 1 convention(s) filtered "
            "out\n\n"
            "  gamma (2 sites) — IDENTICAL bodies → safe mechanical dedupe\n"
            "      src/a.rs                               fn gamma()\n"
            "                                             └─ no callers found in survey\n"
            "      src/b.rs                               fn gamma()\n"
            "                                             └─ no callers found in survey\n"
            "\n"
            "  beta (2 sites) — same signature, DIFFERENT body → behaviour decision, not a move\n"
            "      src/a.rs                               fn beta()\n"
            "                                             └─ no callers found in survey\n"
            "      src/b.rs                               fn beta()\n"
            "                                             └─ no callers found in survey\n"
            "\n"
            "  alpha (2 sites) — SIGNATURES DISAGREE → behaviour decision, not a move\n"
            "      ── 1 site(s) sharing: fn alpha()\n"
            "      src/b.rs                               fn alpha()\n"
            "                                             └─ no callers found in survey\n"
            "      ── 1 site(s) sharing: fn alpha(x: u8)\n"
            "      src/a.rs                               fn alpha(x: u8)\n"
            "                                             └─ no callers found in survey\n"
            "\n"
            "NOT DUPLICATION (conventions and cfg-gated alternatives)\n"
            "\n"
            "  open (2 sites) — fn open() -> Handle\n"
            "      outlier: src/a.rs                     fn open() -> Fd\n"
            "\n");
}

// Padding counts scalar values: "src/é.rs" is 8 characters in 9 bytes.
TEST(Reports, ConventionsOnlyAndWideColumns) {
  // Padding counts scalar values: "src/é.rs" is 8 characters in 9 bytes.
  const std::string long_path(40, 'p');
  // Six files define run, five alike: 5 of 6 is above four fifths, so run is a Convention and
  // nothing is actionable.
  std::vector<SurveyedFile> files;
  for (const std::string& path :
       {std::string("src/a.rs"), std::string("src/b.rs"), std::string("src/c.rs"),
        std::string("src/d.rs"), std::string("src/é.rs"), long_path}) {
    // Each file gets its own copy of the same public run.
    files.push_back({.path = path, .fns = {free_fn("run", "fn run()")}});
  }
  // Only the 40-character path differs, so it becomes the outlier; a path longer than its column
  // is printed whole, followed by a single space.
  files.back().fns[0].signature = "fn run(x: u8)";
  // The header still prints with zero actionable conflicts, followed only by the conventions
  // section.
  EXPECT_EQ(dodureriradi::render_duplicates(files),
            "DUPLICATED NAMES — 0 actionable (0 provably identical), 1 convention(s) filtered "
            "out\n\n"
            "NOT DUPLICATION (conventions and cfg-gated alternatives)\n"
            "\n"
            "  run (6 sites) — fn run()\n"
            "      outlier: " +
                long_path + " fn run(x: u8)\n\n");

  // f is called unqualified in its own file; the 28-character name is quoted in the attribute text
  // of a third file, which is enough for NamedInAttribute.
  const std::vector<SurveyedFile> pair{
      {.path = "src/é.rs", .fns = {free_fn("f", "fn f()")}, .calls = {call("f")}},
      {.path = long_path, .fns = {free_fn("ünïcode_name_of_thirty_chars", "fn g()")}},
      {.path = "src/z.rs", .attr_text = "\"ünïcode_name_of_thirty_chars\""},
  };
  // The 28-character name fills its column exactly, so one space separates it from the liveness
  // text.
  EXPECT_EQ(dodureriradi::render_invisible(pair),
            "GREP-INVISIBLE (2 — look dead to `grep module::fn`, but are LIVE)\n\n"
            "  src/é.rs                               f                            live "
            "(same-file unqualified) ⚠ grep-invisible\n"
            "  " +
                long_path +
                " ünïcode_name_of_thirty_chars live (named in an attribute, e.g. serde) ⚠ "
                "grep-invisible\n\n");
}

// A file name or a signature holding terminal sequences is shown escaped, and the columns are
// padded by the characters of the escaped text.
TEST(Reports, ControlCharactersShownEscapedThenPadded) {
  // A file name or a signature holding terminal sequences is shown escaped, and the columns are
  // padded by the characters of the escaped text: "src/\u{1b}[2K.rs" is 16 of the 38.
  const std::string path = "src/\x1b[2K.rs";
  // The signature holds a raw ESC inside a string literal, so escaping must also apply to
  // signatures and their group headings.
  const std::string signature = "fn f(x: [u8; \"\x1b\".len()])";
  // The other f has a different signature, so the two sites disagree.
  SurveyedFn other = free_fn("f", "fn f()");
  // The escaped-path file calls f unqualified, making its own site same-file unqualified and the
  // b.rs site external.
  const std::vector<SurveyedFile> files{
      {.path = path, .fns = {free_fn("f", signature)}, .calls = {call("f")}},
      {.path = "src/b.rs", .fns = {other}},
  };
  // The groups tie at one site each; "fn f()" is byte-less than the escaped-path signature, so it
  // comes first.
  EXPECT_EQ(dodureriradi::render_duplicates(files),
            "DUPLICATED NAMES — 1 actionable (0 provably identical), 0 convention(s) filtered "
            "out\n\n"
            "  f (2 sites) — SIGNATURES DISAGREE → behaviour decision, not a move\n"
            "      ── 1 site(s) sharing: fn f()\n"
            "      src/b.rs                               fn f()\n"
            "                                             └─ live (external, qualified)\n"
            "      ── 1 site(s) sharing: fn f(x: [u8; \"\\u{1b}\".len()])\n"
            "      src/\\u{1b}[2K.rs                       fn f(x: [u8; \"\\u{1b}\".len()])\n"
            "                                             └─ live (same-file unqualified) ⚠ "
            "grep-invisible\n\n");
  // Only the escaped-path site is grep-invisible; its path is padded by the 16 characters of its
  // escaped form.
  EXPECT_EQ(dodureriradi::render_invisible(files),
            "GREP-INVISIBLE (1 — look dead to `grep module::fn`, but are LIVE)\n\n"
            "  src/\\u{1b}[2K.rs                       f                            live "
            "(same-file unqualified) ⚠ grep-invisible\n\n");

  // Conventions name their outliers the same way.
  std::vector<SurveyedFile> convention;
  // Four plain run functions and one outlier give 4 of 5, a Convention.
  for (const char* p : {"src/a.rs", "src/b.rs", "src/c.rs", "src/d.rs"}) {
    convention.push_back({.path = p, .fns = {free_fn("run", "fn run()")}});
  }
  convention.push_back({.path = path, .fns = {free_fn("run", "fn run(\x7f)")}});
  // Only the outlier line is checked; its escaped 16-character path is padded to the 28-character
  // outlier column.
  EXPECT_NE(dodureriradi::render_duplicates(convention)
                .find("      outlier: src/\\u{1b}[2K.rs             fn run(\\u{7f})\n"),
            std::string::npos);
}

// A method is listed in the grep-invisible report even though methods never form conflicts; a test
// function is not listed even when called.
TEST(Reports, GrepInvisibleRowsSkipTestsKeepMethods) {
  // Called only from a test, so it is tests-only and grep-invisible.
  SurveyedFn method = free_fn("helper", "fn helper(&self)");
  method.is_method = true;
  // Called unqualified outside tests, yet left out because it is a test function itself.
  SurveyedFn in_test = test_fn("fixture");
  const std::vector<SurveyedFile> files{
      {.path = "src/a.rs",
       .fns = {method, in_test},
       .calls = {call("helper", false, true), call("fixture")}},
  };
  // One row: helper only.
  EXPECT_EQ(dodureriradi::render_invisible(files),
            "GREP-INVISIBLE (1 — look dead to `grep module::fn`, but are LIVE)\n\n"
            "  src/a.rs                               helper                       live (tests "
            "only) ⚠ grep-invisible\n\n");
  // No rows means no output at all, not even the header.
  EXPECT_EQ(dodureriradi::render_invisible({}), "");
  // A function whose only call is qualified is ExternalQualified, which is not grep-invisible, so
  // again nothing is printed.
  EXPECT_EQ(
      dodureriradi::render_invisible(
          {{.path = "src/a.rs", .fns = {free_fn("f", "fn f()")}, .calls = {call("f", true)}}}),
      "");
}

// ---------------------------------------------------------------------------------------------
// Duplication graph

const std::string kGraphHead =
    "graph duplication {\n"
    "  layout=neato; overlap=false; splines=true;\n"
    "  graph [fontname=\"Helvetica\", fontsize=11, labelloc=\"t\"];\n"
    "  label=\"duplicated decisions — edge weight = shared names\\nred = at least one has "
    "diverged (a ruling) · green = all identical (safe to extract)\";\n"
    "  node [shape=box, style=\"rounded,filled\", fillcolor=\"#f6f8fa\", color=\"#c9d1d9\", "
    "fontname=\"Helvetica\", fontsize=10];\n"
    "\n";
// The whole output when no edge can be drawn: the header and one plaintext node saying so.
const std::string kNoDecisions =
    kGraphHead + "  \"no duplicated decisions\" [shape=plaintext, fillcolor=\"#ffffff\"];\n}\n";

// Adds two identical parse functions in two mod.rs files to the worked survey.
TEST(DuplicationGraph, WorkedGraph) {
  // Pins the byte length of the shared header, so any change to it fails here first.
  ASSERT_EQ(kGraphHead.size(), 392u);
  std::vector<SurveyedFile> files = worked_survey();
  files.push_back({.path = "src/x/mod.rs", .fns = {free_fn("parse", "fn parse()")}});
  files.push_back({.path = "src/y/mod.rs", .fns = {free_fn("parse", "fn parse()")}});
  // Nodes are only the files that share an actionable name with another file, sorted by path; the
  // run files (a convention) and the single-site names draw nothing. Labels here are the file name
  // alone when it is unique among the drawn nodes, and parent plus name for the two mod.rs files.
  // Each pair of files sharing a name gets one edge, so the three load files give three edges;
  // green when every shared conflict is identical, red otherwise.
  const std::string dot = dodureriradi::duplication_dot(files);
  EXPECT_EQ(dot, kGraphHead + R"(  "src/a.rs" [label="a.rs"];
  "src/b.rs" [label="b.rs"];
  "src/cache.rs" [label="cache.rs"];
  "src/cfg.rs" [label="cfg.rs"];
  "src/io.rs" [label="io.rs"];
  "src/x/mod.rs" [label="x/mod.rs"];
  "src/y/mod.rs" [label="y/mod.rs"];

  "src/a.rs" -- "src/b.rs" [penwidth=2.0, color="#2e7d32", label="clamp", fontcolor="#2e7d32"];
  "src/cache.rs" -- "src/cfg.rs" [penwidth=2.0, color="#c0392b", label="load", fontcolor="#c0392b"];
  "src/cache.rs" -- "src/io.rs" [penwidth=2.0, color="#c0392b", label="load", fontcolor="#c0392b"];
  "src/cfg.rs" -- "src/io.rs" [penwidth=2.0, color="#c0392b", label="load", fontcolor="#c0392b"];
  "src/x/mod.rs" -- "src/y/mod.rs" [penwidth=2.0, color="#2e7d32", label="parse", fontcolor="#2e7d32"];
}
)");
  // The output must be accepted by Graphviz's neato layout.
  support::graphviz_accepts(dot, "neato");
}

// Every row must give exactly the no-decisions graph.
TEST(DuplicationGraph, NothingToDraw) {
  // Five alike run functions form a Convention, which draws nothing.
  std::vector<SurveyedFile> conventions;
  for (const char* path : {"src/a.rs", "src/b.rs", "src/c.rs", "src/d.rs", "src/e.rs"}) {
    conventions.push_back({.path = path, .fns = {free_fn("run", "fn run()")}});
  }
  // Same signature and body, distinct cfg texts: CfgAlternatives, which draws nothing either.
  SurveyedFn unix_fn = free_fn("open", "fn open()");
  unix_fn.cfg = "# [cfg(unix)]";
  SurveyedFn win_fn = unix_fn;
  win_fn.cfg = "# [cfg(windows)]";
  struct Row {
    const char* name;
    std::vector<SurveyedFile> files;
  };
  // Duplicates inside one file form a conflict, but no edge joins two different files, so no node
  // is drawn.
  const Row rows[] = {
      {"empty survey", {}},
      {"only conventions", conventions},
      {"only cfg alternatives",
       {{.path = "a.rs", .fns = {unix_fn}}, {.path = "b.rs", .fns = {win_fn}}}},
      {"duplicates inside one file",
       {{.path = "src/a.rs", .fns = {free_fn("f", "fn f()"), free_fn("f", "fn f(x: u8)")}}}},
  };
  for (const Row& row : rows) {
    const std::string dot = dodureriradi::duplication_dot(row.files);
    EXPECT_EQ(dot, kNoDecisions) << row.name;
  }
  // The fixed fallback graph is valid for neato too.
  support::graphviz_accepts(kNoDecisions, "neato");
}

// run_b, then run_a twice (defined twice in one file): three names on one edge; four names on the
// other; an identical and a diverged name on the third, which makes it red.
TEST(DuplicationGraph, EdgeWeightsColoursAndLabels) {
  // run_b, then run_a twice (defined twice in one file): three names on one edge; four names on
  // the other; an identical and a diverged name on the third, which makes it red.
  const std::vector<SurveyedFile> files{
      {.path = "src/lib.rs",
       .fns = {free_fn("run_a", "fn run_a()"), free_fn("run_a", "fn run_a()"),
               free_fn("run_b", "fn run_b()"), free_fn("same", "fn same()"),
               free_fn("split", "fn split()", "{ 1 }")}},
      {.path = "tools/src/lib.rs",
       .fns = {free_fn("run_a", "fn run_a()"), free_fn("run_b", "fn run_b()"),
               free_fn("same", "fn same()"), free_fn("split", "fn split()", "{ 2 }")}},
      {.path = "w.rs",
       .fns = {free_fn("w1", "fn w1()"), free_fn("w2", "fn w2()"), free_fn("w3", "fn w3()"),
               free_fn("w4", "fn w4()")}},
      {.path = "x/w.rs",
       .fns = {free_fn("w1", "fn w1()"), free_fn("w2", "fn w2()"), free_fn("w3", "fn w3()"),
               free_fn("w4", "fn w4()")}},
  };
  // Edge weight is one more than the shared count: 5 shared gives 6.0 and 4 gives 5.0; above three
  // names the label gives the count, not the names. Both lib.rs files are labelled "src/lib.rs",
  // and "x/w.rs" keeps its parent while "w.rs" has none.
  const std::string dot = dodureriradi::duplication_dot(files);
  EXPECT_EQ(dot, kGraphHead +
                     "  \"src/lib.rs\" [label=\"src/lib.rs\"];\n"
                     "  \"tools/src/lib.rs\" [label=\"src/lib.rs\"];\n"
                     "  \"w.rs\" [label=\"w.rs\"];\n"
                     "  \"x/w.rs\" [label=\"x/w.rs\"];\n"
                     "\n"
                     "  \"src/lib.rs\" -- \"tools/src/lib.rs\" [penwidth=6.0, color=\"#c0392b\", "
                     "label=\"5 shared\", fontcolor=\"#c0392b\"];\n"
                     "  \"w.rs\" -- \"x/w.rs\" [penwidth=5.0, color=\"#2e7d32\", "
                     "label=\"4 shared\", fontcolor=\"#2e7d32\"];\n"
                     "}\n");
  // The heavier graph must lay out as well.
  support::graphviz_accepts(dot, "neato");

  // Survey order here is b.rs before a.rs, but nodes and edge ends come out sorted by path.
  const std::vector<SurveyedFile> small{
      {.path = "b.rs", .fns = {free_fn("run_b", "fn run_b()"), free_fn("run_a", "fn run_a()")}},
      {.path = "a.rs",
       .fns = {free_fn("run_a", "fn run_a()"), free_fn("run_a", "fn run_a()"),
               free_fn("run_b", "fn run_b()")}},
      {.path = "c.rs", .fns = {free_fn("run_c", "fn run_c(x: u8)")}},
      {.path = "d.rs", .fns = {free_fn("run_c", "fn run_c()")}},
      {.path = "e.rs", .fns = {free_fn("run_c", "fn run_c()")}},
  };
  // run_a counted once per pairing of its two a.rs sites with the b.rs one, plus run_b, gives
  // three names, listed in name order with weight 4.0; run_c has three sites and two signatures,
  // too few for a convention, so its three edges are red.
  EXPECT_EQ(dodureriradi::duplication_dot(small),
            kGraphHead +
                "  \"a.rs\" [label=\"a.rs\"];\n"
                "  \"b.rs\" [label=\"b.rs\"];\n"
                "  \"c.rs\" [label=\"c.rs\"];\n"
                "  \"d.rs\" [label=\"d.rs\"];\n"
                "  \"e.rs\" [label=\"e.rs\"];\n"
                "\n"
                "  \"a.rs\" -- \"b.rs\" [penwidth=4.0, color=\"#2e7d32\", label=\"run_a, run_a, "
                "run_b\", fontcolor=\"#2e7d32\"];\n"
                "  \"c.rs\" -- \"d.rs\" [penwidth=2.0, color=\"#c0392b\", label=\"run_c\", "
                "fontcolor=\"#c0392b\"];\n"
                "  \"c.rs\" -- \"e.rs\" [penwidth=2.0, color=\"#c0392b\", label=\"run_c\", "
                "fontcolor=\"#c0392b\"];\n"
                "  \"d.rs\" -- \"e.rs\" [penwidth=2.0, color=\"#c0392b\", label=\"run_c\", "
                "fontcolor=\"#c0392b\"];\n"
                "}\n");
}

TEST(DuplicationGraph, FileNamesStayInsideTheirStrings) {
  // Written raw, a double quote or a backslash in a file name would end the DOT string early and
  // a NUL would make Graphviz refuse the file, so node ids, labels and edge ends escape them;
  // a control character is drawn as its escape, "\u{1b}".
  struct Row {
    // Names the row in failure messages.
    const char* name;
    // The paths of two files sharing an identical fn f.
    std::string first, second;  // the paths of two files sharing an identical fn f
    // The expected nodes and single edge, between the shared header and the closing brace.
    std::string nodes_and_edge;
  };
  const Row rows[] = {
      {.name = "quote and backslash",
       .first = "src/a\"b.rs",
       .second = "src/c\\d.rs",
       .nodes_and_edge = "  \"src/a\\\"b.rs\" [label=\"a\\\"b.rs\"];\n"
                         "  \"src/c\\\\d.rs\" [label=\"c\\\\d.rs\"];\n"
                         "\n"
                         "  \"src/a\\\"b.rs\" -- \"src/c\\\\d.rs\" [penwidth=2.0, "
                         "color=\"#2e7d32\", label=\"f\", fontcolor=\"#2e7d32\"];\n"},
      {.name = "NUL and ESC",
       .first = std::string("src/a\0.rs", 9),
       .second = "src/\x1b[2K.rs",
       .nodes_and_edge = "  \"src/\\\\u{1b}[2K.rs\" [label=\"\\\\u{1b}[2K.rs\"];\n"
                         "  \"src/a\\\\u{0}.rs\" [label=\"a\\\\u{0}.rs\"];\n"
                         "\n"
                         "  \"src/\\\\u{1b}[2K.rs\" -- \"src/a\\\\u{0}.rs\" [penwidth=2.0, "
                         "color=\"#2e7d32\", label=\"f\", fontcolor=\"#2e7d32\"];\n"},
  };
  // Two files with an identical public f give one green edge of weight 2.0.
  for (const Row& row : rows) {
    const std::string dot = dodureriradi::duplication_dot({
        {.path = row.first, .fns = {free_fn("f", "fn f()")}},
        {.path = row.second, .fns = {free_fn("f", "fn f()")}},
    });
    // The node order follows the paths, so ESC's file precedes the NUL file in the second row.
    EXPECT_EQ(dot, kGraphHead + row.nodes_and_edge + "}\n") << row.name;
    // Checked as a boolean here, so a refusal by neato fails this row by name.
    EXPECT_TRUE(support::graphviz_accepts(dot, "neato")) << row.name;
  }
}

// ---------------------------------------------------------------------------------------------
// Keystone of the code

TEST(ToKeystone, EmptySurvey) {
  // An empty survey still gives a keystone: the idea is the given text, the language Rust, a
  // placeholder complexity and no modules.
  const keystone::Keystone k = dodureriradi::to_keystone({}, "surveyed: .");
  EXPECT_EQ(k.idea, "surveyed: .");
  EXPECT_EQ(k.language, std::optional<std::string>("Rust"));
  EXPECT_EQ(k.essential_complexity, "(unmapped — surveyed from existing source)");
  EXPECT_TRUE(k.modules.empty());
}

TEST(ToKeystone, SmallSurvey) {
  // Not pub but still exposed (free_fn marked it so before is_pub was cleared), so it must appear
  // among its module's exposed operations.
  SurveyedFn crate_fn = free_fn("helper", "fn helper() -> u8");
  crate_fn.vis = "pub(crate)";
  crate_fn.is_pub = false;
  // Private but exposed, so main appears in main.rs's exposes.
  SurveyedFn private_main = free_fn("main", "fn main()", "{ }", false);
  private_main.exposed = true;
  // Pub yet a test, so it must not be exposed.
  SurveyedFn pub_test = free_fn("pub_in_tests", "fn pub_in_tests()");
  pub_test.is_test = true;
  // A method, included in exposes like any other exposed function.
  SurveyedFn method = free_fn("len", "fn len(&self) -> usize");
  method.is_method = true;
  // Two files share the stem "types"; the stems "my-file", "a.b" and "ünï" test which characters
  // may form a stem that matches a use path.
  const std::vector<SurveyedFile> files{
      {.path = "src/a/types.rs",
       .fns = {free_fn("private", "fn private()", "{ }", false)},
       .types = {{.name = "Kind", .kind = "enum", .vis = "pub", .is_pub = true}},
       .uses = {"crate::types::Kind"}},
      {.path = "src/b/types.rs"},
      {.path = "src/graph.rs",
       .fns = {free_fn("to_dot", "fn to_dot(k: &Keystone) -> String"), crate_fn, method, pub_test},
       .types = {{.name = "Graph", .kind = "struct", .vis = "pub", .is_pub = true},
                 {.name = "Inner", .kind = "struct", .vis = "pub(crate)"},
                 {.name = "Id", .kind = "type", .vis = "pub", .is_pub = true}},
       .tests = {"parses_empty", "rejects_bad"},
       .reexports = {"Kind", "to_dot"}},
      {.path = "src/main.rs",
       .fns = {private_main},
       .uses = {"crate::graph::to_dot", "crate::types::{self, Kind}", "std::fs",
                "crate::graph::Graph", "my_file::x", "a.b::y", "ünï::z"}},
      {.path = "src/my-file.rs"},
      {.path = "src/a.b.rs"},
      {.path = "src/ünï.rs"},
      {.path = "src/to_dot.rs"},
  };
  // One module per file, in survey order, each with the placeholder secret.
  const keystone::Keystone k = dodureriradi::to_keystone(files, "surveyed: src");
  ASSERT_EQ(k.modules.size(), files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(k.modules[i].path, files[i].path);
    EXPECT_EQ(k.modules[i].secret, "(unmapped — run the semantic pass)");
  }
  using keystone::Dependency;
  using keystone::DependencyNeeds;
  using keystone::OperationSpec;
  using keystone::OwnedType;

  // A file's own stem never counts; the other file with that stem does.
  const keystone::Module& a_types = k.modules[0];
  // Only the public type is owned; the private function is not exposed. The use
  // "crate::types::Kind" names the stem types, which matches its own file and src/b/types.rs; the
  // own file is dropped, leaving one Contract dependency.
  EXPECT_EQ(a_types.owns, (std::vector<OwnedType>{{"Kind", "(unmapped — enum declared here)"}}));
  EXPECT_TRUE(a_types.exposes.empty());
  EXPECT_EQ(
      a_types.depends_on,
      (std::vector<Dependency>{{"src/b/types.rs", "imports `types`", DependencyNeeds::Contract}}));
  EXPECT_TRUE(a_types.laws.empty());

  // A file with no records gives an empty module.
  const keystone::Module& empty = k.modules[1];
  EXPECT_TRUE(empty.owns.empty() && empty.exposes.empty() && empty.depends_on.empty() &&
              empty.laws.empty());

  // Inner is pub(crate) and not is_pub, so only Graph and Id are owned.
  const keystone::Module& graph = k.modules[2];
  EXPECT_EQ(graph.owns, (std::vector<OwnedType>{{"Graph", "(unmapped — struct declared here)"},
                                                {"Id", "(unmapped — type declared here)"}}));
  // Exposed functions in file order, the test excluded, then each re-exported name.
  EXPECT_EQ(graph.exposes, (std::vector<OperationSpec>{
                               {"to_dot", "fn to_dot(k: &Keystone) -> String"},
                               {"helper", "fn helper() -> u8"},
                               {"len", "fn len(&self) -> usize"},
                               {"Kind", "re-exported by this module"},
                               {"to_dot", "re-exported by this module"},
                           }));
  // Each test name becomes one law with the "test asserts: " prefix.
  EXPECT_EQ(graph.laws,
            (std::vector<std::string>{"test asserts: parses_empty", "test asserts: rejects_bad"}));

  // In order of the first use text naming each file, survey order within one text; stems that
  // hold a character outside words never match; non-ASCII letters belong to words.
  const keystone::Module& main = k.modules[3];
  // Only the exposed main; nothing is owned.
  EXPECT_EQ(main.exposes, (std::vector<OperationSpec>{{"main", "fn main()"}}));
  // "crate::graph::to_dot" names graph and to_dot, giving graph.rs then to_dot.rs; the types text
  // adds both types files; std::fs matches no file and the second graph use adds nothing new;
  // "my_file" and "a.b" never match the hyphen and dot stems; "ünï" matches src/ünï.rs.
  EXPECT_EQ(main.depends_on, (std::vector<Dependency>{
                                 {"src/graph.rs", "imports `graph`", DependencyNeeds::Contract},
                                 {"src/to_dot.rs", "imports `to_dot`", DependencyNeeds::Contract},
                                 {"src/a/types.rs", "imports `types`", DependencyNeeds::Contract},
                                 {"src/b/types.rs", "imports `types`", DependencyNeeds::Contract},
                                 {"src/ünï.rs", "imports `ünï`", DependencyNeeds::Contract},
                             }));
}

}  // namespace
