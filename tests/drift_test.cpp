/*
 * Tests the drift check, which compares a declared keystone against one surveyed from the code. It
 * covers how paths normalise into keys, which code module each declared module pairs with, what
 * findings a pairing gives and in what order, the report's counts and grouping, and how the report
 * is judged and rendered. Small builders make inputs and expected items short, and each test runs
 * a table of rows through drift::drift or render_drift. Each failure is tagged with the row's name
 * or path.
 */
#include "drift.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using drift::DriftItem;
using drift::DriftKind;

/// A module with the given exposed operation names; `laws` decides whether it has one law.
keystone::Module mod(std::string path, std::initializer_list<std::string> exposes = {},
                     bool laws = true) {
  // Gives a module with only a path, exposed names and at most one law, so that these are the only
  // things a row can vary.
  keystone::Module m;
  m.path = std::move(path);
  // Every name gets a made-up contract; IgnoresEverythingElse shows contracts never affect the
  // findings.
  for (const std::string& name : exposes) m.exposes.push_back({name, "contract of " + name});
  // With laws false the law list stays empty, so a paired declared module of this kind yields a
  // NoLaws finding.
  if (laws) m.laws.push_back("law");
  return m;
}

// The idea text is fixed; only the module list differs between the keystones the tests compare.
keystone::Keystone keystone_of(std::vector<keystone::Module> modules) {
  keystone::Keystone k;
  k.idea = "idea";
  k.modules = std::move(modules);
  return k;
}

// Findings about a whole module carry no operation name, so name is nullopt and equality compares
// path and kind only.
DriftItem missing(std::string m) { return {std::move(m), std::nullopt, DriftKind::MissingFile}; }
DriftItem undeclared(std::string m) { return {std::move(m), std::nullopt, DriftKind::Undeclared}; }
DriftItem no_laws(std::string m) { return {std::move(m), std::nullopt, DriftKind::NoLaws}; }
// Code exposes the name, but the declaration does not list it; rendered as "public, but not
// declared in `exposes`".
DriftItem extra(std::string m, std::string n) {
  return {std::move(m), std::move(n), DriftKind::UndeclaredExposure};
}
// The declaration lists the name, but the code does not expose it; the reverse of extra.
DriftItem not_public(std::string m, std::string n) {
  return {std::move(m), std::move(n), DriftKind::NotPublic};
}

// The rows show that leading "./" pieces are stripped, a middle "/src/" becomes "/" and a leading
// "src/" is dropped. "../" and "srcx/" stay because only whole "src" segments go;
// "lib/src/src/x.rs" loses just one segment.
TEST(Normalise, Keys) {
  struct Row {
    std::string path, key;
  };
  const Row rows[] = {
      {"./src/drift.rs", "drift.rs"},
      {"src/drift.rs", "drift.rs"},
      {"././a.rs", "a.rs"},
      {"../a.rs", "../a.rs"},
      {"core/src/drift.rs", "core/drift.rs"},
      {"src/a/src/b.rs", "a/b.rs"},
      {"lib/src/src/x.rs", "lib/src/x.rs"},
      {"src/src/x.rs", "x.rs"},  // "/src/" made "/", then "src/" removed from the front
      {"src/drift", "drift"},
      {"./", ""},
      {"", ""},
      {"srcx/a.rs", "srcx/a.rs"},
  };
  // The raw path is streamed into each failure so the failing row can be told apart.
  for (const Row& row : rows) EXPECT_EQ(drift::normalise(row.path), row.key) << row.path;
}

// Which code module (if any) one declared module pairs with.
TEST(Drift, Pairing) {
  // Each row holds one declared path, the code paths in keystone order and the code path it should
  // pair with.
  struct Row {
    std::string declared;
    std::vector<std::string> code;
    std::string paired;  // empty: no pairing
  };
  // Tracing the priority: "rift.rs" fails against "drift.rs" because the ending is not at a '/',
  // and "src/drift" keys to "drift", which is not "drift.rs". "x/a.rs" and "y/a.rs" fail because
  // neither key ends the other.
  const Row rows[] = {
      {"./src/lib.rs", {"src/lib.rs"}, "src/lib.rs"},
      {"drift.rs", {"core/src/drift.rs"}, "core/src/drift.rs"},
      {"rift.rs", {"core/src/drift.rs"}, ""},
      {"src/drift", {"src/drift.rs"}, ""},
      {"core/src/drift.rs", {"drift.rs"}, "drift.rs"},  // the code key is a '/'-bounded ending
      {"lib.rs", {"a/src/lib.rs", "b/src/lib.rs"}, "a/src/lib.rs"},
      // The same path beats the same key, which beats a '/'-bounded ending, whatever the order.
      {"src/client.rs", {"examples/client.rs", "src/client.rs"}, "src/client.rs"},
      {"a/lib.rs", {"lib.rs", "a/lib.rs"}, "a/lib.rs"},
      {"src/a.rs", {"a.rs", "src/a.rs"}, "src/a.rs"},
      {"./src/a.rs", {"lib/a.rs", "src/a.rs"}, "src/a.rs"},
      {"a.rs", {"x/a.rs", "src/a.rs"}, "src/a.rs"},
      // Among endings alone, code order decides, whichever key ends the other.
      {"client.rs", {"examples/client.rs", "tools/client.rs"}, "examples/client.rs"},
      {"x/client.rs", {"client.rs", "y/x/client.rs"}, "client.rs"},
      {"x/client.rs", {"y/x/client.rs", "client.rs"}, "y/x/client.rs"},
      {"x/a.rs", {"y/a.rs"}, ""},
      {"a.rs", {}, ""},
  };
  // All modules here have a law and expose nothing, so missing and undeclared are the only
  // findings a row can produce.
  for (const Row& row : rows) {
    std::vector<keystone::Module> code;
    for (const std::string& path : row.code) code.push_back(mod(path));
    const drift::DriftReport report =
        drift::drift(keystone_of({mod(row.declared)}), keystone_of(code));
    std::vector<DriftItem> expected;
    // An unpaired declared module comes first, as missing, and then every code module left
    // unpaired follows as undeclared, in code order.
    if (row.paired.empty()) expected.push_back(missing(row.declared));
    for (const std::string& path : row.code) {
      if (path != row.paired) expected.push_back(undeclared(path));
    }
    EXPECT_EQ(report.items, expected) << row.declared;
    // matched counts declared modules that found a partner, not code modules taken.
    EXPECT_EQ(report.matched, row.paired.empty() ? 0u : 1u) << row.declared;
    EXPECT_EQ(report.declared, 1u) << row.declared;
    EXPECT_EQ(report.surveyed, row.code.size()) << row.declared;
  }
}

TEST(Drift, Findings) {
  struct Row {
    const char* name;
    std::vector<keystone::Module> declared, code;
    std::vector<DriftItem> items;
    std::size_t matched;
  };
  // Within a module, "order within a module" shows the order: NoLaws, then extras sorted by name,
  // then not-public names sorted by name. Names common to both sides, like "zeta", give nothing.
  const Row rows[] = {
      {"agreement", {mod("src/a.rs", {"f", "g"})}, {mod("src/a.rs", {"g", "f"})}, {}, 1},
      {"no laws only", {mod("a.rs", {"f"}, false)}, {mod("a.rs", {"f"})}, {no_laws("a.rs")}, 1},
      {"order within a module",
       {mod("src/a.rs", {"zeta", "old", "alpha"}, false)},
       {mod("src/a.rs", {"zeta", "new2", "new1"})},
       {no_laws("src/a.rs"), extra("src/a.rs", "new1"), extra("src/a.rs", "new2"),
        not_public("src/a.rs", "alpha"), not_public("src/a.rs", "old")},
       1},
      {"repeated names count once",
       {mod("a.rs", {"gone", "gone"})},
       {mod("a.rs", {"x", "x"})},
       {extra("a.rs", "x"), not_public("a.rs", "gone")},
       1},
      {"two declared modules share one code module",
       {mod("src/a.rs", {"f"}), mod("a.rs", {}, false)},
       {mod("src/a.rs", {"f"})},
       {no_laws("a.rs"), extra("a.rs", "f")},
       2},
      {"missing then undeclared in code order",
       {mod("gone.rs"), mod("src/b.rs")},
       {mod("src/z.rs"), mod("src/b.rs"), mod("src/a.rs")},
       {missing("gone.rs"), undeclared("src/z.rs"), undeclared("src/a.rs")},
       1},
      {"a keystone made from the code checks clean against it",
       {mod("examples/client.rs", {"main"}), mod("src/client.rs", {"handshake"})},
       {mod("examples/client.rs", {"main"}), mod("src/client.rs", {"handshake"})},
       {},
       2},
      {"repeated declared paths pair independently",
       {mod("a.rs", {"f"}), mod("a.rs")},
       {mod("a.rs")},
       {not_public("a.rs", "f")},
       2},
      {"empty declared keystone",
       {},
       {mod("a.rs"), mod("b.rs")},
       {undeclared("a.rs"), undeclared("b.rs")},
       0},
      {"empty code keystone",
       {mod("a.rs"), mod("b.rs")},
       {},
       {missing("a.rs"), missing("b.rs")},
       0},
      {"both empty", {}, {}, {}, 0},
  };
  // declared and surveyed count modules as listed, repeats included, while matched counts declared
  // modules that paired.
  for (const Row& row : rows) {
    const drift::DriftReport report =
        drift::drift(keystone_of(row.declared), keystone_of(row.code));
    EXPECT_EQ(report.items, row.items) << row.name;
    EXPECT_EQ(report.matched, row.matched) << row.name;
    EXPECT_EQ(report.declared, row.declared.size()) << row.name;
    EXPECT_EQ(report.surveyed, row.code.size()) << row.name;
  }
}

// A code module that a declared module pairs with by path or key belongs to it: no other declared
// module pairs with it by an ending, so a deleted file is missing, never re-paired with a
// namesake. Modules that only endings reach still pair as before.
TEST(Drift, ExactPairsAreNotTakenByEndings) {
  struct Row {
    const char* name;
    std::vector<std::string> declared, code;
    std::vector<DriftItem> items;
    std::size_t matched;
  };
  // In the first row "src/util.rs" keys to "util.rs", a '/'-bounded ending of "net/util.rs". That
  // code module is already held by its exact declaration, so "src/util.rs" is missing and matched
  // is 2 (lib and net/util).
  const Row rows[] = {
      {"a deleted file whose namesake its own declaration holds",
       {"src/util.rs", "src/net/util.rs", "src/lib.rs"},
       {"src/lib.rs", "src/net/util.rs"},
       {missing("src/util.rs")},
       2},
      {"the same, declared in the other order",
       {"src/net/util.rs", "src/util.rs"},
       {"src/net/util.rs"},
       {missing("src/util.rs")},
       1},
      {"held by an equal key, not an equal path",
       {"util.rs", "./src/net/util.rs"},
       {"src/net/util.rs"},
       {missing("util.rs")},
       1},
      {"the declared key ending with a held code key",
       {"a/b/util.rs", "util.rs"},
       {"util.rs"},
       {missing("a/b/util.rs")},
       1},
      {"a namesake that no declaration holds is still taken",
       {"src/util.rs", "src/net/util.rs"},
       {"src/net/util.rs", "src/x/util.rs"},
       {},
       2},
      {"repeated declared paths pair independently",
       {"src/a.rs", "src/a.rs", "a.rs"},
       {"src/a.rs"},
       {},
       3},
      {"a code module reached only by endings pairs with several declared modules",
       {"x/client.rs", "client.rs", "client.rs"},
       {"y/x/client.rs"},
       {},
       3},
  };
  // Every module has a law and no exposes, so items show only pairing failures; surveyed and
  // declared are not checked here.
  for (const Row& row : rows) {
    std::vector<keystone::Module> declared, code;
    for (const std::string& path : row.declared) declared.push_back(mod(path));
    for (const std::string& path : row.code) code.push_back(mod(path));
    const drift::DriftReport report = drift::drift(keystone_of(declared), keystone_of(code));
    EXPECT_EQ(report.items, row.items) << row.name;
    EXPECT_EQ(report.matched, row.matched) << row.name;
  }
}

// Only paths, operation names and whether laws exist take part; contracts and the rest do not.
TEST(Drift, IgnoresEverythingElse) {
  // The declared module keeps its one law, so only the contract, secret, owned types and
  // dependencies differ from a plain module.
  keystone::Module declared = mod("a.rs", {"f"});
  declared.secret = "one secret";
  declared.exposes[0].contract = "declared contract";
  declared.owns.push_back({"T", "inv"});
  declared.depends_on.push_back({"b.rs", "why", keystone::DependencyNeeds::Artifact});
  keystone::Module code = mod("a.rs", {"f"});
  // The code side's law text differs entirely, yet no finding results.
  code.laws = {"another law entirely"};
  keystone::Keystone d = keystone_of({declared});
  d.essential_complexity = "much";
  d.language = "rust";
  EXPECT_TRUE(drift::drift(d, keystone_of({code})).items.empty());
}

// Items are deliberately out of path order, with the src/b.rs ones split by a src/a.rs item, to
// test both sorting and stability.
TEST(Drift, CountAndByModule) {
  drift::DriftReport report;
  report.items = {no_laws("src/b.rs"), not_public("src/b.rs", "f"), missing("src/a.rs"),
                  not_public("src/b.rs", "g"), undeclared("src/c.rs")};
  EXPECT_EQ(report.count(DriftKind::NotPublic), 2u);
  EXPECT_EQ(report.count(DriftKind::MissingFile), 1u);
  EXPECT_EQ(report.count(DriftKind::UndeclaredExposure), 0u);

  // Keys come out sorted by path, whatever the item order in the report.
  const auto groups = drift::by_module(report);
  std::vector<std::string> keys;
  for (const auto& [path, items] : groups) keys.push_back(path);
  EXPECT_EQ(keys, (std::vector<std::string>{"src/a.rs", "src/b.rs", "src/c.rs"}));
  const auto& b = groups.at("src/b.rs");
  ASSERT_EQ(b.size(), 3u);
  // Groups hold pointers into report.items in report order, so they stay valid only while the
  // report and its item vector are unchanged.
  EXPECT_EQ(b[0], &report.items[0]);
  EXPECT_EQ(b[1], &report.items[1]);
  EXPECT_EQ(b[2], &report.items[3]);
  // A default report has no items, so grouping gives an empty map.
  EXPECT_TRUE(drift::by_module(drift::DriftReport{}).empty());
}

// ---------------------------------------------------------------------------------------------
// The check report

drift::DriftReport report_of(std::vector<DriftItem> items, std::size_t declared = 2,
                             std::size_t surveyed = 3, std::size_t matched = 1) {
  // Aggregate order is items, declared, surveyed, matched; the defaults 2, 3 and 1 are what the
  // Text header expects.
  return {std::move(items), declared, surveyed, matched};
}

// Missing files, names not public and modules without laws fail the run by themselves; code that
// is merely not declared fails it only when the check is strict.
TEST(CheckReport, WhichKindsFailTheRun) {
  struct Row {
    DriftItem item;
    bool serious;
  };
  const Row rows[] = {
      {missing("a.rs"), true},     {not_public("a.rs", "f"), true}, {no_laws("a.rs"), true},
      {undeclared("a.rs"), false}, {extra("a.rs", "f"), false},
  };
  for (const Row& row : rows) {
    // The kind is printed as its integer value, since the enum has no shown text form.
    const auto kind = std::to_string(static_cast<int>(row.item.kind));
    EXPECT_EQ(drift::is_serious(row.item.kind), row.serious) << kind;
    const drift::DriftReport report = report_of({row.item});
    // Without strict only serious kinds fail the run; with strict any item does, extras included.
    EXPECT_EQ(drift::is_drift(report, false), row.serious) << kind;
    EXPECT_TRUE(drift::is_drift(report, true)) << kind;
  }
  // An empty report never fails, strict or not.
  EXPECT_FALSE(drift::is_drift(report_of({}), true));
  EXPECT_FALSE(drift::is_drift(report_of({}), false));
}

TEST(CheckReport, Text) {
  // The header shows the report's three counters, independent of the items.
  const std::string header = "Declared 2 module(s) · surveyed 3 file(s) · 1 matched\n\n";
  const std::string no_drift = "No drift — every declared module still matches the code.\n";
  struct Row {
    const char* name;
    std::vector<DriftItem> items;
    bool strict;
    std::string text;  // after the header line
  };
  // Without strict and with no serious item, the no-drift line is printed with a note counting the
  // hidden extras. Once a serious item exists, the "+N hidden" line follows even when N is 0.
  // Strict output never has either note.
  const Row rows[] = {
      {.name = "no finding", .items = {}, .strict = false, .text = no_drift},
      {.name = "no finding, strict", .items = {}, .strict = true, .text = no_drift},
      {.name = "only extras",
       .items = {undeclared("src/c.rs"), extra("src/a.rs", "f")},
       .strict = false,
       .text = no_drift +
               "(2 extra item(s) in the code, not declared — run with --strict to list them.)\n"},
      {.name = "only extras, strict",
       .items = {undeclared("src/c.rs"), extra("src/a.rs", "f")},
       .strict = true,
       .text = R"(   1  in the code, declared nowhere
   1  public, but not declared in `exposes`

  src/a.rs
      f                                            public, but not declared in `exposes`
  src/c.rs
                                                   in the code, declared nowhere

2 drift item(s) — the declaration and the code disagree.
)"},
      // Extras are counted, not listed; a module left with nothing to show is not named.
      {.name = "serious and extras",
       .items = {no_laws("src/b.rs"), undeclared("src/c.rs"), undeclared("src/d.rs")},
       .strict = false,
       .text = R"(   1  declared with no laws
   2  in the code, declared nowhere

  src/b.rs
                                                   declared with no laws

1 drift item(s) — the declaration and the code disagree.
(+2 undeclared extras hidden; --strict shows them.)
)"},
      {.name = "only serious",
       .items = {not_public("src/a.rs", "f")},
       .strict = false,
       .text = R"(   1  declared in `exposes`, not public in the code

  src/a.rs
      f                                            declared in `exposes`, not public in the code

1 drift item(s) — the declaration and the code disagree.
(+0 undeclared extras hidden; --strict shows them.)
)"},
      // Count lines in their fixed order of kinds; modules by path; a module's items in report
      // order.
      {.name = "every kind",
       .items = {undeclared("src/z.rs"), extra("src/b.rs", "new"), no_laws("src/b.rs"),
                 missing("src/a.rs"), not_public("src/b.rs", "gone"),
                 not_public("src/b.rs", "old")},
       .strict = true,
       .text = R"(   1  declared, but no such file
   2  declared in `exposes`, not public in the code
   1  declared with no laws
   1  in the code, declared nowhere
   1  public, but not declared in `exposes`

  src/a.rs
                                                   declared, but no such file
  src/b.rs
      new                                          public, but not declared in `exposes`
                                                   declared with no laws
      gone                                         declared in `exposes`, not public in the code
      old                                          declared in `exposes`, not public in the code
  src/z.rs
                                                   in the code, declared nowhere

6 drift item(s) — the declaration and the code disagree.
)"},
      // Names are padded by characters, and a longer one is written whole with one space.
      {.name = "name widths",
       .items = {not_public("a.rs", "é"), not_public("a.rs", std::string(50, 'n'))},
       .strict = false,
       .text = R"(   2  declared in `exposes`, not public in the code

  a.rs
      é                                            declared in `exposes`, not public in the code
      nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn declared in `exposes`, not public in the code

2 drift item(s) — the declaration and the code disagree.
(+0 undeclared extras hidden; --strict shows them.)
)"},
      // Paths and names come from the input; their control characters cannot reach a terminal.
      {.name = "control characters",
       .items = {not_public("src/\x1b[2J.rs", "f\a")},
       .strict = false,
       .text = R"(   1  declared in `exposes`, not public in the code

  src/\u{1b}[2J.rs
      f\u{7}                                       declared in `exposes`, not public in the code

1 drift item(s) — the declaration and the code disagree.
(+0 undeclared extras hidden; --strict shows them.)
)"},
  };
  for (const Row& row : rows) {
    // Every row shares the default counters, so its expected text is the common header followed by
    // the row's own text.
    EXPECT_EQ(drift::render_drift(report_of(row.items), row.strict), header + row.text) << row.name;
  }
  // The counters come from the report fields: 0 declared, 12 surveyed and 0 matched with no items
  // still print the no-drift line.
  EXPECT_EQ(drift::render_drift(report_of({}, 0, 12, 0), false),
            "Declared 0 module(s) · surveyed 12 file(s) · 0 matched\n\n" + no_drift);
}

}  // namespace
