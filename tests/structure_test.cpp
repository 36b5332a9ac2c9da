/*
 * Tests the structure module's report pieces against fixed expectations. render_tree and
 * render_items turn surveyed files into a sorted tree with per-file summaries and optional item
 * rows. find_orphans and render_orphans decide and report which surveyed files no `mod`
 * declaration or crate root reaches, and mod_dir gives the directory a file's child modules live
 * in. manifest_roots walks a directory for Cargo.toml target paths, and visibility_fills gives
 * each file a fill by how visible its items are. The builders at the top make survey records with
 * designated initialisers, and most tests are tables of rows whose name or path is streamed into
 * each failure message.
 */
#include "structure.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "support.hpp"

namespace {

using dodureriradi::ModDecl;
using dodureriradi::SurveyedFile;
using dodureriradi::SurveyedFn;
using dodureriradi::SurveyedType;

// The records view their texts, so the helpers take texts that outlive them (literals here).
SurveyedFn free_fn(std::string_view name, std::string_view vis = "", bool test = false) {
  // Only the exact text "pub" counts as public, so a free_fn with "pub(crate)" counts as not
  // public in summaries, as the "3 fn (0 pub)" row expects.
  const bool is_pub = vis == "pub";
  // is_method is left unset here; method() sets it on the returned copy.
  return {.name = name, .vis = vis, .is_pub = is_pub, .is_test = test};
}
SurveyedFn method(std::string_view name, std::string_view vis = "") {
  // Built through free_fn so a method's visibility flags follow the same rule; render_items drops
  // methods, and summaries count them apart from fns.
  SurveyedFn fn = free_fn(name, vis);
  fn.is_method = true;
  return fn;
}
SurveyedType type(std::string_view name, std::string_view kind, std::string_view vis = "") {
  // The same "pub"-only rule as free_fn; kind passes through as text, so an unknown kind such as
  // "weird" reaches the renderer unchanged.
  const bool is_pub = vis == "pub";
  return {.name = name, .kind = kind, .vis = vis, .is_pub = is_pub};
}
ModDecl decl(std::string name, std::string parent = "",
             std::optional<std::string> path_attr = std::nullopt, std::string_view vis = "") {
  // Visibility splits three ways: "pub" sets is_pub, any other non-empty text such as "pub(crate)"
  // sets is_restricted, and "" sets neither. parent is the inline module path inside the file,
  // written with slashes as in "outer/mid", and empty for a file-level declaration.
  return {.name = std::move(name),
          .parent = std::move(parent),
          .path_attr = std::move(path_attr),
          .is_pub = vis == "pub",
          .is_restricted = !vis.empty() && vis != "pub"};
}
/// A declaration with `cfg_attr` paths beside its plain path attribute.
ModDecl cfg_decl(std::string name, std::vector<std::string> cfg_paths,
                 std::optional<std::string> path_attr = std::nullopt, std::string parent = "") {
  // decl gets its default visibility, so every cfg_decl is private; the cfg paths are set
  // afterwards because decl takes no such argument.
  ModDecl d = decl(std::move(name), std::move(parent), std::move(path_attr));
  d.cfg_paths = std::move(cfg_paths);
  return d;
}
SurveyedFile file(std::string path, std::vector<ModDecl> mods = {}) {
  // Only path and mods are set; tests fill fns, types, tests and reexports on the returned copy.
  return {.path = std::move(path), .mods = std::move(mods)};
}

// Wraps text in an SGR escape with the given code and a reset, so c("90", "") is just the two
// escapes back to back: the empty summary tail that a coloured file line without a summary still
// carries.
std::string c(std::string_view code, std::string_view text) {
  return "\x1b[" + std::string(code) + "m" + std::string(text) + "\x1b[0m";
}

/// The lines, each ended by a newline.
std::string lines(std::initializer_list<std::string> ls) {
  std::string out;
  // Every entry, the last included, gets a newline, which matches render_tree ending each row with
  // one.
  for (const std::string& l : ls) out += l + "\n";
  return out;
}

// The survey of the worked tree example.
std::vector<SurveyedFile> example_survey() {
  // Files are given in path order. b.rs holds one public method and one test function, and lib.rs
  // holds one public type and two free functions, one of them public.
  SurveyedFile b = file("src/a/b.rs");
  b.fns = {method("new", "pub"), free_fn("t", "", true)};
  b.tests = {"t"};
  SurveyedFile lib = file("src/lib.rs");
  lib.types = {type("Config", "struct", "pub")};
  lib.fns = {free_fn("load"), free_fn("run", "pub")};
  // build.rs and src/a/mod.rs stay empty, so their lines show a bare name with no summary.
  return {file("build.rs"), b, file("src/a/mod.rs"), lib};
}

// ---------------------------------------------------------------------------------------------
// File tree

TEST(Tree, WorkedExample) {
  // With item rows, the method new gets no row and is not in any fn count. The test function t
  // gets a row but is left out of the fn count, and its empty visibility prints as pub(self). The
  // "1 test(s)" comes from b.tests. Types are listed before functions.
  const std::vector<SurveyedFile> files = example_survey();
  EXPECT_EQ(structure::render_tree(files, true, false),
            "├── build.rs\n"
            "└── src\n"
            "    ├── a\n"
            "    │   ├── b.rs  · 1 method(s) · 1 test(s)\n"
            "    │   │   └── fn t: pub(self)  #[cfg(test)]\n"
            "    │   └── mod.rs\n"
            "    └── lib.rs  · 2 fn (1 pub) · 1 type(s)\n"
            "        ├── struct Config: pub\n"
            "        ├── fn load: pub(self)\n"
            "        └── fn run: pub\n");
  // Without item rows the same summaries stay on the file lines; only the rows below them go.
  EXPECT_EQ(structure::render_tree(files, false, false),
            "├── build.rs\n"
            "└── src\n"
            "    ├── a\n"
            "    │   ├── b.rs  · 1 method(s) · 1 test(s)\n"
            "    │   └── mod.rs\n"
            "    └── lib.rs  · 2 fn (1 pub) · 1 type(s)\n");
}

TEST(Tree, WorkedExampleInColour) {
  // A file with no summary still gets an empty code-90 wrapper after its name.
  const std::string none = c("90", "");
  // Directory names and item kinds are wrapped in code 34, and summaries and the test marker in
  // 90. "pub" is wrapped in 32, and an empty visibility shown as pub(self) in 31. File names, item
  // names and the branch characters are never wrapped.
  EXPECT_EQ(structure::render_tree(example_survey(), true, true),
            lines({
                "├── build.rs" + none,
                "└── " + c("34", "src"),
                "    ├── " + c("34", "a"),
                "    │   ├── b.rs" + c("90", "  · 1 method(s) · 1 test(s)"),
                "    │   │   └── " + c("34", "fn") + " t: " + c("31", "pub(self)") +
                    c("90", "  #[cfg(test)]"),
                "    │   └── mod.rs" + none,
                "    └── lib.rs" + c("90", "  · 2 fn (1 pub) · 1 type(s)"),
                "        ├── " + c("34", "struct") + " Config: " + c("32", "pub"),
                "        ├── " + c("34", "fn") + " load: " + c("31", "pub(self)"),
                "        └── " + c("34", "fn") + " run: " + c("32", "pub"),
            }));
}

TEST(Tree, Summaries) {
  // Each row names its case and holds one surveyed file and the single line render_tree must give
  // for that file alone.
  struct Row {
    const char* name;
    SurveyedFile file;
    std::string line;
  };
  SurveyedFile only_private = file("a.rs");
  // "pub(crate)" is not public, so all three count as fns and none as pub.
  only_private.fns = {free_fn("x"), free_fn("y", "pub(crate)"), free_fn("z")};
  SurveyedFile in_tests = file("a.rs");
  // A free test function and, after the next line, a test method: neither appears in the summary,
  // so both the fn count and the method count skip is_test functions.
  in_tests.fns = {free_fn("helper", "pub", true), method("m", "pub")};
  in_tests.fns.back().is_test = true;
  SurveyedFile everything = file("a.rs");
  // f is the only countable fn, since t is a test; m1 and m2 count as methods whatever their
  // visibility.
  everything.fns = {free_fn("f", "pub"), method("m1"), method("m2"), free_fn("t", "", true)};
  everything.types = {type("A", "enum"), type("B", "type", "pub(crate)")};
  // The test count is the length of this list, two, although only one function is flagged as a
  // test.
  everything.tests = {"t", "m_test"};
  // Summary parts keep the order fn, method(s), type(s), test(s), and a part whose count is zero
  // is left out, so "nothing" shows a bare name.
  const Row rows[] = {
      {"nothing", file("a.rs"), "└── a.rs\n"},
      {"private fns only", only_private, "└── a.rs  · 3 fn (0 pub)\n"},
      {"test-module functions not counted", in_tests, "└── a.rs\n"},
      {"every part", everything,
       "└── a.rs  · 1 fn (1 pub) · 2 method(s) · 2 type(s) · 2 test(s)\n"},
  };
  for (const Row& row : rows) {
    // A lone file is the last entry at the top level, so it gets the corner branch.
    EXPECT_EQ(structure::render_tree({row.file}, false, false), row.line) << row.name;
  }
}

TEST(Tree, OrderAndBranches) {
  // Names sort by byte value within each level. "Zeta.rs" comes before "a" because uppercase
  // letters sort lower, and the directory "a" comes before "a.rs" as its prefix. '.' < '_' < 'l'
  // puts a.rs, a_b.rs and alpha.rs in that order.
  const std::vector<SurveyedFile> files = {
      file("Zeta.rs"),   file("a.rs"),   file("a/deep/x/y.rs"), file("a/deep/z.rs"),
      file("a/last.rs"), file("a_b.rs"), file("alpha.rs"),
  };
  // Children of a non-last entry are indented with a vertical bar column, and children of the last
  // entry with spaces only, so y.rs carries bars from a, deep and x, which each have a later
  // sibling.
  EXPECT_EQ(structure::render_tree(files, false, false),
            "├── Zeta.rs\n"
            "├── a\n"
            "│   ├── deep\n"
            "│   │   ├── x\n"
            "│   │   │   └── y.rs\n"
            "│   │   └── z.rs\n"
            "│   └── last.rs\n"
            "├── a.rs\n"
            "├── a_b.rs\n"
            "└── alpha.rs\n");
  // The survey's own order does not matter, nor does a root-level lib.rs get a special place.
  std::vector<SurveyedFile> reversed(files.rbegin(), files.rend());
  // render_tree sorts on its own, so reversed input gives identical text.
  EXPECT_EQ(structure::render_tree(reversed, false, false),
            structure::render_tree(files, false, false));
  // lib.rs is ordered by name like any other file.
  EXPECT_EQ(structure::render_tree({file("x/lib.rs"), file("x/a.rs")}, false, false),
            "└── x\n"
            "    ├── a.rs\n"
            "    └── lib.rs\n");
  // An empty survey prints nothing, not even a root line, even with items and colour on.
  EXPECT_EQ(structure::render_tree({}, true, true), "");
}

TEST(Tree, ItemRows) {
  // One type per accepted kind plus an unknown one, and three functions, of which the method gets
  // no row.
  SurveyedFile f = file("m.rs");
  f.types = {type("S", "struct", "pub(crate)"), type("E", "enum"),
             type("T", "trait", "pub(self)"),   type("U", "union", "pub(super)"),
             type("A", "type", "pub"),          type("W", "weird")};
  f.fns = {method("skipped", "pub"), free_fn("inner", "pub(in crate::a)"),
           free_fn("t", "pub", true)};
  // render_items gives one Row of name, visibility as written, kind and test flag for each type
  // and then each non-method function. "weird" becomes "type", and an empty visibility stays empty
  // in the Row; it is shown as pub(self) only when rendered.
  EXPECT_EQ(structure::render_items(f),
            (std::vector<structure::Row>{{"S", "pub(crate)", "struct", false},
                                         {"E", "", "enum", false},
                                         {"T", "pub(self)", "trait", false},
                                         {"U", "pub(super)", "union", false},
                                         {"A", "pub", "type", false},
                                         {"W", "", "type", false},
                                         {"inner", "pub(in crate::a)", "fn", false},
                                         {"t", "pub", "fn", true}}));
  const std::string fn = c("34", "fn");
  // The explicit "pub(self)" on T gets code 33 like the other restricted forms, while E's empty
  // visibility, printed the same, gets 31, so the colour follows whether a visibility was written.
  // The summary counts only inner as a fn: the method is counted apart and t is a test.
  EXPECT_EQ(structure::render_tree({f}, true, true),
            lines({
                "└── m.rs" + c("90", "  · 1 fn (0 pub) · 1 method(s) · 6 type(s)"),
                "    ├── " + c("34", "struct") + " S: " + c("33", "pub(crate)"),
                "    ├── " + c("34", "enum") + " E: " + c("31", "pub(self)"),
                "    ├── " + c("34", "trait") + " T: " + c("33", "pub(self)"),
                "    ├── " + c("34", "union") + " U: " + c("33", "pub(super)"),
                "    ├── " + c("34", "type") + " A: " + c("32", "pub"),
                "    ├── " + c("34", "type") + " W: " + c("31", "pub(self)"),
                "    ├── " + fn + " inner: " + c("33", "pub(in crate::a)"),
                "    └── " + fn + " t: " + c("32", "pub") + c("90", "  #[cfg(test)]"),
            }));

  // Without colour there is no escape byte at all.
  const std::string plain = structure::render_tree({f}, true, false);
  // Searching the whole text for the byte covers the summary and the test marker as well as the
  // rows.
  EXPECT_EQ(plain.find('\x1b'), std::string::npos);
  // The marker keeps its two-space gap after the plain "pub" in uncoloured output.
  EXPECT_NE(plain.find("    └── fn t: pub  #[cfg(test)]\n"), std::string::npos) << plain;

  // A file with methods only gets no rows.
  SurveyedFile methods = file("m.rs");
  methods.fns = {method("a"), method("b", "pub")};
  // The methods still count in the summary even though they get no rows.
  EXPECT_EQ(structure::render_tree({methods}, true, false), "└── m.rs  · 2 method(s)\n");
}

TEST(Tree, ControlCharactersInNamesShownEscapedInsideTheColours) {
  // A file named to erase the line above reaches the report as text; the only escape sequences
  // left are the report's own colours.
  SurveyedFile evil = file("d\x1b[1A/\x1b[2K.rs");
  // The DEL byte in a type name is escaped the same way as the escape bytes in the path.
  evil.types = {type("T\x7f", "struct", "pub")};
  EXPECT_EQ(structure::render_tree({evil}, true, true),
            lines({
                "└── " + c("34", "d\\u{1b}[1A"),
                "    └── \\u{1b}[2K.rs" + c("90", "  · 1 type(s)"),
                "        └── " + c("34", "struct") + " T\\u{7f}: " + c("32", "pub"),
            }));
}

// ---------------------------------------------------------------------------------------------
// Orphans

TEST(Orphans, WorkedExample) {
  const std::vector<SurveyedFile> files = {file("src/a.rs"), file("src/b.rs"), file("src/c/mod.rs"),
                                           file("src/lib.rs", {decl("a")}), file("tests/it.rs")};
  const std::vector<structure::Orphan> orphans = structure::find_orphans(files, {});
  // Each Orphan holds the path, the declaration that would link it and the suggested parent file;
  // a mod.rs file is named by its directory, so src/c/mod.rs asks for `mod c;`.
  EXPECT_EQ(orphans, (std::vector<structure::Orphan>{{"src/b.rs", "mod b;", "src/lib.rs"},
                                                     {"src/c/mod.rs", "mod c;", "src/lib.rs"}}));
  // The header counts the orphans and is followed by a blank line, then each orphan gets a warning
  // line and an indented help line naming its parent.
  EXPECT_EQ(structure::render_orphans(orphans),
            "2 orphan(s) — on disk, never compiled (no `mod` declaration reaches them):\n"
            "\n"
            "warning: orphaned file `src/b.rs`\n"
            "  help: add `mod b;` to src/lib.rs\n"
            "warning: orphaned file `src/c/mod.rs`\n"
            "  help: add `mod c;` to src/lib.rs\n");
}

TEST(Orphans, RenderEdges) {
  EXPECT_EQ(structure::render_orphans({}),
            "No orphans — every surveyed file is linked by a `mod` declaration.\n");
  // An empty parent replaces the help line with a note that no candidate parent was found.
  EXPECT_EQ(structure::render_orphans({{"x/y.rs", "mod y;", ""}}),
            "1 orphan(s) — on disk, never compiled (no `mod` declaration reaches them):\n"
            "\n"
            "warning: orphaned file `x/y.rs`\n"
            "  no candidate parent module found in the survey\n");
  // Paths and the module names taken from them show their control characters escaped.
  EXPECT_EQ(structure::render_orphans({{"a\rb/\x1b[2K.rs", "mod \x1b[2K;", "a\rb/mod.rs"}}),
            "1 orphan(s) — on disk, never compiled (no `mod` declaration reaches them):\n"
            "\n"
            "warning: orphaned file `a\\u{d}b/\\u{1b}[2K.rs`\n"
            "  help: add `mod \\u{1b}[2K;` to a\\u{d}b/mod.rs\n");
}

TEST(Orphans, ModDir) {
  struct Row {
    std::string path, dir;
    // Marks a file that a manifest names as a target; this is the second argument to mod_dir.
    bool manifest_root = false;
  };
  const Row rows[] = {
      {"src/foo.rs", "src/foo"},
      {"src/lib.rs", "src"},
      {"src/a/mod.rs", "src/a"},
      {"build.rs", ""},
      {"foo.rs", "foo"},
      {"src/main.rs", "src"},
      {"a/build.rs", "a"},
      {"src/modx.rs", "src/modx"},
      {"src/lib", "src"},
      // A crate root by place keeps its children beside it.
      {"tests/it.rs", "tests"},
      {"benches/b.rs", "benches"},
      {"examples/e.rs", "examples"},
      {"src/bin/tool.rs", "src/bin"},
      {"tests/common/helpers.rs", "tests/common/helpers"},
      {"test/it.rs", "test/it"},
      // So does a root a manifest names.
      {"tools/tool.rs", "tools", true},
      {"tools/tool.rs", "tools/tool"},
  };
  for (const Row& row : rows) {
    // The path is streamed so that a failing row names itself.
    EXPECT_EQ(structure::mod_dir(row.path, row.manifest_root), row.dir) << row.path;
  }
}

// One surveyed file at a time, nothing declared: exempt or orphaned.
TEST(Orphans, Exemptions) {
  struct Row {
    std::string path;
    bool orphan;
  };
  // The exempt files are lib.rs and main.rs at any depth, build.rs, and a file directly inside a
  // tests, benches, examples or src/bin directory, with tests matched under any parent, as
  // crate/tests/deep.rs shows. Names match exactly, so src/Lib.rs and bin.rs are orphans.
  const Row rows[] = {
      {"src/lib.rs", false},
      {"src/main.rs", false},
      {"build.rs", false},
      {"lib.rs", false},
      {"x/y/main.rs", false},
      {"tests/it.rs", false},
      {"benches/b.rs", false},
      {"examples/e.rs", false},
      {"src/bin/tool.rs", false},
      {"crate/tests/deep.rs", false},
      {"tests/common/mod.rs", true},  // its directory is "common"
      {"src/foo.rs", true},
      {"foo.rs", true},
      {"test/it.rs", true},
      {"src/Lib.rs", true},
      {"bin.rs", true},
  };
  for (const Row& row : rows) {
    // With no declarations and no roots, each lone file is either exempt or the single orphan.
    EXPECT_EQ(structure::find_orphans({file(row.path)}, {}).size(), row.orphan ? 1u : 0u)
        << row.path;
  }
}

// Which surveyed files a set of declarations (and roots) leaves unreached.
TEST(Orphans, Reachability) {
  // A declaration reaches both name.rs and name/mod.rs under the declaring file's mod_dir joined
  // with its inline parent path. A file declared only from an orphan still counts as reached,
  // while the declaring orphan itself is reported.
  struct Row {
    const char* name;
    std::vector<SurveyedFile> files;
    // Paths as manifest_roots would give them. A leading "./" is dropped however often it is
    // repeated, but "tools//tool.rs" is not taken as tools/tool.rs.
    std::vector<std::string> roots;
    // Expected orphan paths, in path order.
    std::vector<std::string> orphans;
  };
  // A file-level path attribute or cfg_attr path starts from the declaring file's own directory,
  // so src/foo.rs with "./gen/x.rs" reaches src/gen/x.rs. One inside an inline module starts from
  // mod_dir joined with the inline path. "." and ".." are resolved, and climbing above the tree
  // reaches nothing. "r#" is dropped from module and inline names. Each cfg_attr path is reached,
  // along with the plain path attribute's file or, without one, the name's file.
  const Row rows[] = {
      {"both file forms of a child",
       {file("src/lib.rs", {decl("a"), decl("b")}), file("src/a.rs"), file("src/b/mod.rs")},
       {},
       {}},
      {"a file declared only by an orphan counts as reached",
       {file("src/x.rs", {decl("y")}), file("src/x/y.rs")},
       {},
       {"src/x.rs"}},
      {"mod common in tests/it.rs reaches tests/common*, beside the crate root",
       {file("tests/it.rs", {decl("common")}), file("tests/common/mod.rs"),
        file("tests/it/common.rs")},
       {},
       {"tests/it/common.rs"}},
      {"examples and benches roots keep their children beside them",
       {file("examples/demo.rs", {decl("shared")}), file("examples/shared/mod.rs"),
        file("benches/b.rs", {decl("common")}), file("benches/common/mod.rs"),
        file("benches/b/common/mod.rs")},
       {},
       {"benches/b/common/mod.rs"}},
      {"a binary in src/bin keeps its children beside it",
       {file("src/bin/tool.rs", {decl("util")}), file("src/bin/util/mod.rs"),
        file("src/bin/tool/util/mod.rs")},
       {},
       {"src/bin/tool/util/mod.rs"}},
      {"a manifest root keeps its children beside it",
       {file("checks/run.rs", {decl("helpers")}), file("checks/helpers.rs"),
        file("checks/run/helpers.rs")},
       {"./checks/run.rs"},
       {"checks/run/helpers.rs"}},
      {"a file of another name keeps its children below it",
       {file("tests/common/helpers.rs", {decl("a")}), file("tests/common/helpers/a.rs"),
        file("tests/common/a.rs"), file("tests/it.rs", {decl("common")}),
        file("tests/common/mod.rs", {decl("helpers")})},
       {},
       {"tests/common/a.rs"}},
      {"a manifest root is linked",
       {file("tests/common/mod.rs"), file("tools/tool.rs")},
       {"./././tests/common/mod.rs", "tools/tool.rs"},
       {}},
      {"roots are taken as written otherwise",
       {file("tools/tool.rs")},
       {"tools//tool.rs"},
       {"tools/tool.rs"}},
      {"inline modules",
       {file("src/lib.rs", {decl("inner", "outer"), decl("leaf", "outer/mid")}),
        file("src/outer/inner.rs"), file("src/outer/mid/leaf/mod.rs"), file("src/inner.rs")},
       {},
       {"src/inner.rs"}},
      {"a file-level path attribute joins the declaring file's own directory",
       {file("src/foo.rs", {decl("x", "", "./gen/x.rs")}), file("src/foo/gen/x.rs"),
        file("src/gen/x.rs"), file("src/lib.rs", {decl("foo")})},
       {},
       {"src/foo/gen/x.rs"}},
      {"a path attribute in a test root reaches below the tests directory",
       {file("tests/lexical.rs", {decl("algorithm", "", "lexical/algorithm.rs")}),
        file("tests/lexical/algorithm.rs")},
       {},
       {}},
      {"a path attribute inside an inline module of a plain file",
       {file("src/foo.rs", {decl("x", "outer", "y.rs")}), file("src/foo/outer/y.rs"),
        file("src/outer/y.rs"), file("src/lib.rs", {decl("foo")})},
       {},
       {"src/outer/y.rs"}},
      {"a .. in a path attribute climbs from the declaring file's directory",
       {file("src/foo.rs", {decl("x", "", "../x.rs")}), file("src/x.rs"), file("x.rs"),
        file("src/lib.rs", {decl("foo")})},
       {},
       {"src/x.rs"}},
      {"a path attribute reaching a sibling directory of a test helper",
       {file("tests/common/mod.rs", {decl("debug", "", "../debug/mod.rs")}),
        file("tests/debug/mod.rs"), file("tests/it.rs", {decl("common")})},
       {},
       {}},
      {"dots inside a path attribute, and inside an inline module",
       {file("src/lib.rs", {decl("a", "", "x/./../a.rs"), decl("b", "inner", "../b.rs")}),
        file("src/a.rs"), file("src/b.rs"), file("src/inner/b.rs")},
       {},
       {"src/inner/b.rs"}},
      {"a path attribute climbing above the root reaches nothing",
       {file("src/lib.rs", {decl("up", "", "../../up.rs")}), file("up.rs")},
       {},
       {"up.rs"}},
      {"path attribute inside an inline module",
       {file("src/lib.rs", {decl("x", "outer", "x_impl.rs")}), file("src/outer/x_impl.rs")},
       {},
       {}},
      {"path attribute inside an inline module of a test root",
       {file("tests/it.rs", {decl("x", "outer", "x_impl.rs")}), file("tests/outer/x_impl.rs")},
       {},
       {}},
      {"root-level lib.rs has an empty base",
       {file("lib.rs", {decl("util"), decl("gen", "", "gen.rs")}), file("util.rs"), file("gen.rs")},
       {},
       {}},
      // A raw identifier names its file without "r#".
      {"raw identifiers at file level and their children",
       {file("src/lib.rs", {decl("r#type"), decl("r#try")}), file("src/type.rs", {decl("r#ref")}),
        file("src/type/ref.rs"), file("src/try/mod.rs"), file("src/r#type.rs")},
       {},
       {"src/r#type.rs"}},
      {"raw identifiers around and inside inline modules",
       {file("src/lib.rs", {decl("inner", "r#async"), decl("r#ref", "r#extern/mid")}),
        file("src/async/inner.rs"), file("src/extern/mid/ref/mod.rs"),
        file("src/r#async/inner.rs")},
       {},
       {"src/r#async/inner.rs"}},
      {"a path attribute on a raw declaration and inside a raw inline module",
       {file("src/lib.rs", {decl("r#impl", "", "imp.rs"), decl("x", "r#dyn", "x_impl.rs")}),
        file("src/imp.rs"), file("src/dyn/x_impl.rs"), file("src/impl.rs")},
       {},
       {"src/impl.rs"}},
      // Every `cfg_attr` path is reached, and so is the file reached without them.
      {"one cfg_attr path",
       {file("src/lib.rs", {cfg_decl("sys", {"unix.rs"})}), file("src/sys.rs"),
        file("src/unix.rs")},
       {},
       {}},
      {"two cfg_attr paths, in a plain file's directory",
       {file("src/net.rs", {cfg_decl("sys", {"sys/unix.rs", "./sys/windows.rs"})}),
        file("src/sys/unix.rs"), file("src/sys/windows.rs"), file("src/net/sys/unix.rs"),
        file("src/net/sys.rs"), file("src/lib.rs", {decl("net")})},
       {},
       {"src/net/sys/unix.rs"}},
      {"cfg_attr paths beside a plain path attribute, and inside an inline module",
       {file("src/lib.rs", {cfg_decl("imp", {"imp_b.rs"}, "imp_a.rs"),
                            cfg_decl("os", {"../os_x.rs", "os_y.rs"}, std::nullopt, "outer")}),
        file("src/imp.rs"), file("src/imp_a.rs"), file("src/imp_b.rs"), file("src/os_x.rs"),
        file("src/outer/os_y.rs"), file("src/outer/os.rs")},
       {},
       {"src/imp.rs"}},
      {"a cfg_attr path climbing above the root reaches nothing",
       {file("lib.rs", {cfg_decl("up", {"../other.rs"})}), file("other.rs"), file("up.rs")},
       {},
       {"other.rs"}},
      {"declarations in mod.rs and build.rs",
       {file("src/a/mod.rs", {decl("b")}), file("src/a/b.rs"), file("build.rs", {decl("gen")}),
        file("gen.rs")},
       {},
       {"src/a/mod.rs"}},
  };
  for (const Row& row : rows) {
    // Rows list their files in any order; the survey is sorted by path before the call, as the
    // Parents rows' surveys are.
    std::vector<SurveyedFile> files = row.files;
    std::sort(files.begin(), files.end(),
              [](const SurveyedFile& a, const SurveyedFile& b) { return a.path < b.path; });
    std::vector<std::string> found;
    // Only orphan paths are compared here; declarations and parents are checked by the tests
    // below.
    for (const structure::Orphan& o : structure::find_orphans(files, row.roots)) {
      found.push_back(o.path);
    }
    EXPECT_EQ(found, row.orphans) << row.name;
  }
}

TEST(Orphans, Parents) {
  struct Row {
    const char* name;
    std::vector<std::string> survey;  // sorted by path
    structure::Orphan orphan;         // the orphan looked at (others may be reported too)
    // Manifest roots for the call, empty in most rows.
    std::vector<std::string> roots;
  };
  // A mod.rs and a lib.rs each win over a plain file named after the module, and lib.rs and
  // main.rs tie, with survey order deciding. build.rs, test roots, src/bin binaries and manifest
  // roots compete as holders of their own directory's modules. With no candidate the parent is
  // empty.
  const Row rows[] = {
      {"mod.rs beats a file of the module's name",
       {"src/a.rs", "src/a/b.rs", "src/a/mod.rs"},
       {"src/a/b.rs", "mod b;", "src/a/mod.rs"}},
      {"lib.rs and main.rs tie; the earlier in survey order wins",
       {"src/lib.rs", "src/main.rs", "src/x.rs"},
       {"src/x.rs", "mod x;", "src/lib.rs"}},
      {"main.rs first in survey order",
       {"src/main.rs", "src/x.rs"},
       {"src/x.rs", "mod x;", "src/main.rs"}},
      {"lib.rs beats a plain file",
       {"src/a.rs", "src/a/b.rs", "src/a/lib.rs"},
       {"src/a/b.rs", "mod b;", "src/a/lib.rs"}},
      {"a plain file of the module's name",
       {"src/a.rs", "src/a/b.rs"},
       {"src/a/b.rs", "mod b;", "src/a.rs"}},
      {"a mod.rs file's module lives one directory up",
       {"src/c/mod.rs", "src/lib.rs"},
       {"src/c/mod.rs", "mod c;", "src/lib.rs"}},
      {"build.rs holds modules of its own directory",
       {"build.rs", "codegen.rs"},
       {"codegen.rs", "mod codegen;", "build.rs"}},
      {"a test root holds modules of its own directory",
       {"tests/common/mod.rs", "tests/it.rs"},
       {"tests/common/mod.rs", "mod common;", "tests/it.rs"}},
      {"a binary in src/bin holds modules of its own directory, not src/bin/tool.rs",
       {"src/bin/tool.rs", "src/bin/tool/util.rs", "src/bin/util/mod.rs"},
       {"src/bin/util/mod.rs", "mod util;", "src/bin/tool.rs"}},
      {"a manifest root holds modules of its own directory",
       {"checks/helpers.rs", "checks/run.rs"},
       {"checks/helpers.rs", "mod helpers;", "checks/run.rs"},
       {"checks/run.rs"}},
      {"no candidate", {"src/lib.rs", "x/y.rs"}, {"x/y.rs", "mod y;", ""}},
  };
  for (const Row& row : rows) {
    std::vector<SurveyedFile> files;
    // The files carry no declarations, so every file that is not a root is an orphan and only the
    // parent choice is under test.
    for (const std::string& path : row.survey) files.push_back(file(path));
    const std::vector<structure::Orphan> orphans = structure::find_orphans(files, row.roots);
    const auto it = std::find_if(orphans.begin(), orphans.end(),
                                 [&row](const auto& o) { return o.path == row.orphan.path; });
    // ASSERT ends the whole test on a missing orphan, which leaves later rows unchecked and keeps
    // the dereference below away from end().
    ASSERT_NE(it, orphans.end()) << row.name;
    EXPECT_EQ(*it, row.orphan) << row.name;
  }
}

// The declaration suggested for an orphan is one that compiles: a keyword is written raw.
TEST(Orphans, SuggestedDeclarations) {
  struct Row {
    std::string path, declaration;
  };
  // Strict and reserved keywords such as type, match and typeof get the raw form. union stays
  // plain, and so do types and Type, since matching is exact and case-sensitive. self stays plain
  // as well.
  const Row rows[] = {
      {"src/type.rs", "mod r#type;"},
      {"src/await.rs", "mod r#await;"},  // a keyword since the 2018 edition
      {"src/gen.rs", "mod r#gen;"},      // since the 2024 edition; the raw form compiles in all
      {"src/match/mod.rs", "mod r#match;"},
      {"src/typeof.rs", "mod r#typeof;"},  // reserved
      {"src/union.rs", "mod union;"},      // a contextual keyword is an identifier
      {"src/types.rs", "mod types;"},
      {"src/Type.rs", "mod Type;"},
      {"src/self.rs", "mod self;"},  // no raw form exists
  };
  for (const Row& row : rows) {
    const std::vector<structure::Orphan> orphans =
        structure::find_orphans({file("src/lib.rs"), file(row.path)}, {});
    ASSERT_EQ(orphans.size(), 1u) << row.path;
    EXPECT_EQ(orphans[0], (structure::Orphan{row.path, row.declaration, "src/lib.rs"})) << row.path;
  }
}

// A file that no `mod` declaration can name gets no parent, so no declaration that misses it is
// suggested: a mod.rs at the top of the tree, and a stem beginning with "r#" (`mod r#b;` names b).
TEST(Orphans, UnnameableModulesGetNoParent) {
  // Each row pairs a would-be parent with the orphan; the orphan is still reported, only without a
  // parent.
  const std::vector<std::string> rows[] = {
      {"lib.rs", "mod.rs"},
      {"src/lib.rs", "src/r#b.rs"},
      {"src/lib.rs", "src/r#c/mod.rs"},
  };
  for (const auto& paths : rows) {
    const std::vector<structure::Orphan> orphans =
        structure::find_orphans({file(paths[0]), file(paths[1])}, {});
    ASSERT_EQ(orphans.size(), 1u) << paths[1];
    EXPECT_EQ(orphans[0].path, paths[1]);
    // render_orphans turns this empty parent into its no-candidate note.
    EXPECT_EQ(orphans[0].parent, "") << paths[1];
  }
}

// ---------------------------------------------------------------------------------------------
// Crate roots from Cargo.toml

std::vector<std::string> sorted(std::vector<std::string> v) {
  // Sorting both sides makes the comparisons independent of the order in which the walk returns
  // manifests; PathsAsCargoReadsThem, with one manifest, compares unsorted.
  std::sort(v.begin(), v.end());
  return v;
}

TEST(ManifestRoots, TargetSections) {
  support::TempDir dir;
  // Only path keys in [lib], [[bin]], [[test]], [[bench]] and [[example]] sections count.
  // [package], [dependencies], [[examples]] and "[ lib ]" do not, and the "[[bin]] # tool" header
  // opens no target section. An indented header or one ended by "\r" still counts, as do indented
  // path lines, "path=" without spaces, a trailing comment, a missing closing quote and a last
  // line with no newline.
  dir.write("Cargo.toml",
            "[package]\n"
            "name = \"x\"\n"
            "path = \"package.rs\"\n"
            "[lib]\n"
            "path = \"src/lib.rs\"\n"
            "[[bin]] # tool\n"
            "path = \"commented-header.rs\"\n"
            "  [[bin]]  \r\n"
            "name = \"tool\"\n"
            "\n"
            "\t path = \"tools/tool.rs\"   \r\n"
            "# path = \"comment.rs\"\n"
            "paths = \"paths.rs\"\n"
            "path = 'single.rs'\n"
            "path = \"open.rs\n"
            "pathological = no quote\n"
            "  name = \"path = \\\"nested.rs\\\"\"\n"
            "[dependencies]\n"
            "path = \"dep.rs\"\n"
            "[[test]]\n"
            "path=\"t.rs\" # trailing\n"
            "[[bench]]\n"
            "path = \"b.rs\"\n"
            "[[example]]\n"
            "path = \"e.rs\"\n"
            "[ lib ]\n"
            "path = \"spaced-header.rs\"\n"
            "[lib]]\n"
            "path = \"unbalanced.rs\"\n"
            "[[examples]]\n"
            "path = \"plural.rs\"\n"
            "[lib]\n"
            "path = \"src\\win.rs\"\n"
            "path = \"/abs/elsewhere.rs\"\n"
            "path = \"" +
                dir.path() +
                "/inside.rs\"\n"
                "path = \"../up.rs\"\n"
                "path = \"./dot.rs\"");
  // Single quotes, a commented line, an unquoted value and "path =" inside another value give
  // nothing, while a "paths" key and the header "[lib]]" are read. A backslash becomes '/', a
  // leading "./" goes, and an absolute path into the directory becomes relative to it. Absolute
  // paths elsewhere and "../" paths are kept as written, and several path lines in one section
  // each count.
  EXPECT_EQ(sorted(structure::manifest_roots(dir.path())),
            sorted({"src/lib.rs", "tools/tool.rs", "paths.rs", "open.rs", "t.rs", "b.rs", "e.rs",
                    "unbalanced.rs", "src/win.rs", "/abs/elsewhere.rs", "inside.rs", "../up.rs",
                    "dot.rs"}));
}

TEST(ManifestRoots, WhichDirectoriesAreRead) {
  support::TempDir dir;
  const std::string lib = "[lib]\npath = \"src/lib.rs\"\n";
  // Ordinary names such as build, vendor, node_modules and targets are all walked, as is a
  // manifest three levels down.
  for (const char* d : {"crates/a", "vendor/v", "build", "node_modules/n", "targets", "a/b/c"}) {
    dir.write(std::string(d) + "/Cargo.toml", lib);
  }
  // A directory named exactly target, at any depth, and any name starting with a dot are skipped.
  for (const char* d : {"target", "crates/target", ".git", "crates/.hidden/x"}) {
    dir.write(std::string(d) + "/Cargo.toml", lib);
  }
  // The file name match is case-sensitive.
  dir.write("lower/cargo.toml", lib);
  // A manifest whose path value holds a byte that is invalid in UTF-8 gives no root.
  dir.write("bad/Cargo.toml", "[lib]\npath = \"bad\xff.rs\"\n");
  dir.mkdir("fifo");
  // A FIFO with no writer would block a reader that opens it; the expected list shows it
  // contributes nothing and the walk still returns.
  ASSERT_EQ(::mkfifo((dir / "fifo/Cargo.toml").c_str(), 0644), 0);
  dir.mkdir("Cargo.toml");  // a directory of that name is walked, not read
  // The manifest inside the directory named Cargo.toml is read.
  dir.write("Cargo.toml/inner/Cargo.toml", lib);
  // The invalid byte in this directory name comes back in the root as the UTF-8 bytes of U+FFFD.
  dir.write("name\xff/Cargo.toml", lib);
  dir.write("real/Cargo.toml", lib);
  // A link to a manifest file is read under the link's own path as well as under the real one.
  dir.symlink("../real/Cargo.toml", "linked/Cargo.toml");
  EXPECT_EQ(sorted(structure::manifest_roots(dir.path())),
            sorted({"crates/a/src/lib.rs", "vendor/v/src/lib.rs", "build/src/lib.rs",
                    "node_modules/n/src/lib.rs", "targets/src/lib.rs", "a/b/c/src/lib.rs",
                    "Cargo.toml/inner/src/lib.rs", "name\xEF\xBF\xBD/src/lib.rs", "real/src/lib.rs",
                    "linked/src/lib.rs"}));
}

// The walk as an unprivileged user: the superuser reads every file whatever its mode, so a
// superuser test drops to "nobody" in a child process.
std::vector<std::string> roots_unprivileged(const std::string& root) {
  const std::string out = support::as_unprivileged([&] {
    std::string joined;
    for (const std::string& r : structure::manifest_roots(root)) joined += r + "\n";
    return joined;
  });
  std::vector<std::string> lines;
  // Each complete line becomes an entry; any text after the last newline is dropped unless the
  // next line applies.
  for (std::size_t pos = 0, nl; (nl = out.find('\n', pos)) != std::string::npos; pos = nl + 1) {
    lines.push_back(out.substr(pos, nl - pos));
  }
  // A message without a newline is kept whole, so it shows up in the failed comparison.
  if (lines.empty() && !out.empty()) lines.push_back(out);  // "child failed"
  return lines;
}

TEST(ManifestRoots, UnreadableIsPassedOver) {
  support::TempDir dir;
  // The directory is opened to 0755 so that the user the walk runs as can enter it.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const std::string lib = "[lib]\npath = \"lib.rs\"\n";
  dir.write("Cargo.toml", lib);
  dir.write("locked/Cargo.toml", lib);
  dir.write("unreadable/Cargo.toml", lib);
  dir.write("open/Cargo.toml", lib);
  for (const char* d : {"", "/unreadable", "/open"}) {
    // The root, unreadable and open can all be listed and searched; only their files' modes and
    // locked differ.
    ASSERT_EQ(::chmod((dir.path() + d).c_str(), 0755), 0);
  }
  ASSERT_EQ(::chmod((dir / "Cargo.toml").c_str(), 0644), 0);
  ASSERT_EQ(::chmod((dir / "open/Cargo.toml").c_str(), 0644), 0);
  // With mode 0, unreadable/Cargo.toml can't be opened, and locked, set next, can't be listed;
  // both are passed over while the root's and open's manifests are still read.
  ASSERT_EQ(::chmod((dir / "unreadable/Cargo.toml").c_str(), 0), 0);
  ASSERT_EQ(::chmod((dir / "locked").c_str(), 0), 0);
  EXPECT_EQ(sorted(roots_unprivileged(dir.path())), sorted({"lib.rs", "open/lib.rs"}));
  ::chmod((dir / "locked").c_str(), 0755);
  // A missing root gives no roots.
  EXPECT_TRUE(structure::manifest_roots(dir / "missing").empty());
  EXPECT_TRUE(structure::manifest_roots(dir / "Cargo.toml").empty());  // not a directory
}

TEST(ManifestRoots, SymbolicLinks) {
  support::TempDir dir;
  const std::string lib = "[lib]\npath = \"src/lib.rs\"\n";
  dir.write("x/Cargo.toml", lib);
  // Two links to a directory that has a path without links: it is read under that path only,
  // which is the path the survey knows its files by.
  dir.symlink("x", "l1");
  dir.symlink("../x", "deep/l2");
  // Links back to the root or to a directory met before are not entered again.
  dir.symlink("..", "x/up");
  dir.symlink(".", "x/self");
  dir.symlink(dir.path(), "deep/root");
  dir.symlink("missing", "dangling");
  // A directory outside the tree is reached through the link to it.
  support::TempDir outside;
  outside.write("Cargo.toml", lib);
  dir.symlink(outside.path(), "ext");
  // x is reported once, under x/, and the outside manifest under ext/; the up, self, root and
  // dangling links add nothing.
  EXPECT_EQ(sorted(structure::manifest_roots(dir.path())),
            sorted({"x/src/lib.rs", "ext/src/lib.rs"}));
}

TEST(ManifestRoots, RootSpelling) {
  support::TempDir dir;
  dir.write("sub/Cargo.toml", "[[bin]]\npath = \"src/main.rs\"\n");
  // A trailing slash on the root changes nothing.
  EXPECT_EQ(structure::manifest_roots(dir.path() + "/"),
            std::vector<std::string>{"sub/src/main.rs"});
  // Holds the working directory so it can be restored before any expectation runs.
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  // chdir is process-wide, so the three results are collected first and the directory restored
  // before they are checked.
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  const std::vector<std::string> dot = structure::manifest_roots(".");
  const std::vector<std::string> dot_slash = structure::manifest_roots("./");
  const std::vector<std::string> bare = structure::manifest_roots("sub");
  ASSERT_EQ(::chdir(cwd), 0);
  // "." and "./" give roots with no "./" prefix, and the relative root "sub" makes roots relative
  // to sub itself.
  EXPECT_EQ(dot, std::vector<std::string>{"sub/src/main.rs"});
  EXPECT_EQ(dot_slash, std::vector<std::string>{"sub/src/main.rs"});
  EXPECT_EQ(bare, std::vector<std::string>{"src/main.rs"});
}

// A target path names the file the build reads: dots resolved, an absolute path into the tree
// made relative to it, whatever links the root or the path goes through.
TEST(ManifestRoots, PathsAsCargoReadsThem) {
  support::TempDir dir;
  for (const char* f :
       {"crate/src/lib.rs", "crate/src/bin2.rs", "crate/src/sub/x.rs", "elsewhere/e.rs"}) {
    dir.write(f, "");
  }
  // link is a second name for crate, and elsewhere/src leads into crate/src from outside the
  // crate.
  dir.symlink("crate", "link");
  dir.symlink("../crate/src", "elsewhere/src");
  dir.write("crate/Cargo.toml",
            "[[bin]]\npath = \"src/../src/bin2.rs\"\n"
            "[[bin]]\npath = \"src/sub/./../sub//x.rs\"\n"
            "[[bin]]\npath = \"" +
                dir.path() +
                "/crate/src/bin2.rs\"\n"
                "[[bin]]\npath = \"" +
                dir.path() +
                "/link/src/sub/../lib.rs\"\n"
                "[[bin]]\npath = \"" +
                dir.path() +
                "/elsewhere/src/sub/x.rs\"\n"
                "[[bench]]\npath = \"../crate/src/lib.rs\"\n"
                "[[test]]\npath = \"src/../missing/t.rs\"\n"
                "[[example]]\npath = \"../elsewhere/e.rs\"\n"
                "[[example]]\npath = \"/nonexistent/abs.rs\"\n");
  // Results keep manifest order and duplicates: "src/../src/bin2.rs" and the absolute path to the
  // same file both give src/bin2.rs. Paths through link and elsewhere/src resolve to the crate's
  // files, and a missing file still has its dots removed, giving missing/t.rs. Targets outside the
  // crate, relative or absolute, are kept as written.
  const std::vector<std::string> expected = {
      "src/bin2.rs", "src/sub/x.rs", "src/bin2.rs",       "src/lib.rs",         "src/sub/x.rs",
      "src/lib.rs",  "missing/t.rs", "../elsewhere/e.rs", "/nonexistent/abs.rs"};
  EXPECT_EQ(structure::manifest_roots(dir / "crate"), expected);
  // Reading the crate through the link, with or without a trailing slash, gives the same list.
  EXPECT_EQ(structure::manifest_roots(dir / "link"), expected);
  EXPECT_EQ(structure::manifest_roots(dir / "link/"), expected);
}

// ---------------------------------------------------------------------------------------------
// Visibility fills

TEST(Fills, Classes) {
  // The four fills, named by the colour each holds.
  const std::string blue = "#dbe9f7", green = "#dff5df", yellow = "#fff3cd", red = "#f5dcdc";
  struct Row {
    const char* name;
    SurveyedFile file;
    std::string colour;
  };
  SurveyedFile main_with_pub = file("src/main.rs");
  // A free non-test main beside a public function and a public type.
  main_with_pub.fns = {free_fn("run", "pub"), free_fn("main")};
  main_with_pub.types = {type("T", "struct", "pub")};
  SurveyedFile main_method = file("a.rs");
  main_method.fns = {method("main", "pub(crate)")};
  SurveyedFile main_test = file("a.rs");
  main_test.fns = {free_fn("main", "", true)};
  SurveyedFile reexport = file("a.rs");
  // reexports holds the names of `pub use` items.
  reexport.reexports = {"Thing"};
  SurveyedFile pub_method = file("a.rs");
  pub_method.fns = {method("m", "pub")};
  SurveyedFile pub_type = file("a.rs");
  pub_type.types = {type("T", "enum", "pub")};
  SurveyedFile pub_test_fn = file("a.rs");
  pub_test_fn.fns = {free_fn("t", "pub", true)};
  SurveyedFile restricted_fn = file("a.rs");
  restricted_fn.fns = {free_fn("f"), method("m", "pub(super)")};
  SurveyedFile restricted_type = file("a.rs");
  restricted_type.types = {type("T", "struct", "pub(self)")};
  SurveyedFile restricted_test_fn = file("a.rs");
  restricted_test_fn.fns = {free_fn("t", "pub(crate)", true)};
  // A private `mod m;` declaration counts for nothing.
  SurveyedFile private_items = file("a.rs", {decl("m")});
  private_items.fns = {free_fn("f"), method("g")};
  private_items.types = {type("T", "struct")};
  // A file with a public non-test item (function, method, type, `pub mod` or re-export) is green.
  // Failing that, a file with any restricted visibility written, explicit pub(self) included, is
  // yellow, and anything else is red; test functions never count. src/main.rs with a private main
  // is blue although it holds public items, while a method or test function named main leaves a.rs
  // yellow or red.
  const Row rows[] = {
      {"private main with public items", main_with_pub, blue},
      {"method named main", main_method, yellow},
      {"test function named main", main_test, red},
      {"only a pub use", reexport, green},
      {"pub mod", file("a.rs", {decl("x", "", std::nullopt, "pub")}), green},
      {"public method", pub_method, green},
      {"public type", pub_type, green},
      {"public test function only", pub_test_fn, red},
      {"pub(crate) mod only", file("a.rs", {decl("x", "", std::nullopt, "pub(crate)")}), yellow},
      {"restricted method", restricted_fn, yellow},
      {"explicit pub(self) type", restricted_type, yellow},
      {"restricted test function only", restricted_test_fn, red},
      {"private items only", private_items, red},
      {"empty file", file("a.rs"), red},
  };
  for (const Row& row : rows) {
    // visibility_fills maps each file's path to its fill, so one file in gives one entry out.
    EXPECT_EQ(structure::visibility_fills({row.file}), (graph::Fills{{row.file.path, row.colour}}))
        << row.name;
  }
}

TEST(Fills, OneEntryPerFile) {
  // An empty survey gives no fills.
  EXPECT_TRUE(structure::visibility_fills({}).empty());
  SurveyedFile b = file("src/b.rs");
  b.fns = {free_fn("f", "pub")};
  // Files with nothing in them get the red fill too, so every surveyed file has exactly one entry,
  // keyed by its path.
  EXPECT_EQ(
      structure::visibility_fills({file("src/a.rs"), b, file("src/a/x.rs")}),
      (graph::Fills{{"src/a.rs", "#f5dcdc"}, {"src/a/x.rs", "#f5dcdc"}, {"src/b.rs", "#dff5df"}}));
}

}  // namespace
