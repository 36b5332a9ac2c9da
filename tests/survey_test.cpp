// The Rust survey: the walk over a tree and the record of each file.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dodureriradi.hpp"
#include "support.hpp"
#include "syntax.hpp"

namespace {

using dodureriradi::ModDecl;
using dodureriradi::RawCall;
using dodureriradi::SurveyedFile;
using dodureriradi::SurveyedFn;

// Keeps the survey's order, so comparisons of these lists check the order of the walk as well as
// its content.
std::vector<std::string> paths_of(const std::vector<SurveyedFile>& files) {
  std::vector<std::string> out;
  for (const SurveyedFile& f : files) out.push_back(f.path);
  return out;
}

std::vector<std::string> surveyed_paths(const support::TempDir& dir) {
  auto files = dodureriradi::survey_dir(dir.path());
  // On failure the test is marked failed with the error message, and an empty list is returned so
  // that the caller's comparison fails too, without dereferencing the missing value.
  EXPECT_TRUE(files) << (files ? "" : files.error().message);
  return files ? paths_of(*files) : std::vector<std::string>{};
}

// The record of one source text, with the texts of the bodies kept.
SurveyedFile survey(std::string_view source) {
  // Every source is surveyed under the same path; on failure a default record is returned after
  // the test is marked failed, so callers can go on comparing.
  auto file = dodureriradi::survey_source("src/lib.rs", source, {.body_text = true});
  EXPECT_TRUE(file) << "does not parse:\n" << source;
  return file ? *file : SurveyedFile{};
}

const SurveyedFn* fn_named(const SurveyedFile& file, std::string_view name) {
  for (const SurveyedFn& fn : file.fns) {
    if (fn.name == name) return &fn;
  }
  // The failure is non-fatal; callers ASSERT on the null result before using it.
  ADD_FAILURE() << "no function " << name;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The walk

TEST(SurveyWalk, SkipsBuildAndHiddenDirectoriesOnly) {
  support::TempDir dir;
  // These names are skipped only as directories and only by their exact spelling: "Target" in the
  // next list is walked.
  for (const char* skipped : {"target", "vendor", "build", ".git", "Pods", "zig-out", "DerivedData",
                              "node_modules", ".cache"}) {
    dir.write(std::string(skipped) + "/a.rs", "fn a() {}");
  }
  for (const char* walked : {"src", "tests", "examples", "benches", "src/bin", "Target"}) {
    dir.write(std::string(walked) + "/a.rs", "fn a() {}");
  }
  dir.write(".hidden.rs", "fn h() {}");  // only dot-directories are skipped
  dir.write(".rs", "fn x() {}");         // no extension
  dir.write("x.RS", "fn x() {}");        // the extension is case-sensitive
  dir.write("notes.txt", "fn x() {}");
  // The expected paths are in byte order: '.' sorts before the uppercase 'T', which sorts before
  // every lowercase letter.
  EXPECT_EQ(surveyed_paths(dir),
            (std::vector<std::string>{".hidden.rs", "Target/a.rs", "benches/a.rs", "examples/a.rs",
                                      "src/a.rs", "src/bin/a.rs", "tests/a.rs"}));
}

TEST(SurveyWalk, PathsInByteOrder) {
  support::TempDir dir;
  dir.write("src/a_b.rs", "");
  dir.write("src/a/b.rs", "");
  dir.write("src/x.rs", "");
  dir.write("Src/x.rs", "");
  // Byte order puts '/' (0x2F) before '_' (0x5F), so "src/a/b.rs" comes before "src/a_b.rs", and
  // "Src" before "src".
  EXPECT_EQ(surveyed_paths(dir),
            (std::vector<std::string>{"Src/x.rs", "src/a/b.rs", "src/a_b.rs", "src/x.rs"}));
}

TEST(SurveyWalk, RootIsWalkedWhateverItsName) {
  support::TempDir dir;
  dir.write("target/.git/lib.rs", "fn f() {}");
  // The skip rules apply only below the root; the reported paths are relative to the root given,
  // so the file shows as "lib.rs".
  auto files = dodureriradi::survey_dir(dir / "target/.git");
  ASSERT_TRUE(files);
  EXPECT_EQ(paths_of(*files), std::vector<std::string>{"lib.rs"});
}

TEST(SurveyWalk, SymbolicLinks) {
  support::TempDir dir;
  dir.write("real/inner.rs", "fn inner() {}");
  dir.write("file.txt", "fn linked() {}");
  dir.symlink(dir / "real", "tree/dirlink");      // never entered
  dir.symlink(dir / "file.txt", "tree/link.rs");  // surveyed under its own path
  dir.mkdir("tree/dir.rs");                       // a real directory named x.rs is walked
  dir.write("tree/dir.rs/in.rs", "fn in_dir() {}");
  auto files = dodureriradi::survey_dir(dir / "tree");
  ASSERT_TRUE(files) << files.error().message;
  EXPECT_EQ(paths_of(*files), (std::vector<std::string>{"dir.rs/in.rs", "link.rs"}));
  // The second record is the one reached through link.rs, and its function comes from the text of
  // file.txt.
  EXPECT_EQ((*files)[1].fns.at(0).name, "linked");

  dir.symlink(dir / "real", "tree/bad.rs");  // x.rs pointing at a directory: no source file
  auto again = dodureriradi::survey_dir(dir / "tree");
  // The link to a directory named like a source file neither shows in the result nor fails the
  // survey.
  ASSERT_TRUE(again) << again.error().text();
  EXPECT_EQ(paths_of(*again), (std::vector<std::string>{"dir.rs/in.rs", "link.rs"}));
}

TEST(SurveyWalk, FileThatDoesNotParseIsLeftOut) {
  support::TempDir dir;
  dir.write("a.rs", "fn a() {}");
  dir.write("b.rs", "fn b( {}");  // does not lex
  dir.write("c.rs", "fn c() { let }");
  dir.write("d.rs", "fn d() {}");
  // survey_dir drops the two files that fail, while survey_entries below keeps all four, in order,
  // with an empty record for each failure.
  EXPECT_EQ(surveyed_paths(dir), (std::vector<std::string>{"a.rs", "d.rs"}));
  auto entries = dodureriradi::survey_entries(dir.path());
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 4u);
  EXPECT_EQ((*entries)[1].path, "b.rs");
  EXPECT_FALSE((*entries)[1].file);
  EXPECT_FALSE((*entries)[2].file);
}

// The records of a survey share one arena for their texts, and a record copied out of the survey
// keeps it, and so its texts, alive.
TEST(SurveyWalk, RecordsKeepTheirTextsAlive) {
  support::TempDir dir;
  dir.write("a.rs",
            "#[derive(Debug)] pub struct A; pub fn first_function_name(x: u8) { call_me(x) }");
  dir.write("b.rs", "use crate::a::first_function_name; pub(crate) fn second() {}");
  SurveyedFile kept;
  {
    auto files = dodureriradi::survey_dir(dir.path());
    ASSERT_TRUE(files && files->size() == 2u);
    // Both records hold the same arena pointer, not merely equal texts.
    EXPECT_EQ((*files)[0].texts, (*files)[1].texts);
    ASSERT_TRUE((*files)[0].texts);
    // The copy is taken inside the scope, so the checks after it read texts that outlive the
    // survey's own vector.
    kept = (*files)[0];
  }
  ASSERT_EQ(kept.fns.size(), 1u);
  EXPECT_EQ(kept.fns[0].name, "first_function_name");
  EXPECT_EQ(kept.fns[0].signature, "fn first_function_name(x: u8)");
  // Attribute text is recorded as tokens with single spaces between them and a leading space
  // before each attribute.
  EXPECT_EQ(kept.attr_text, " # [derive (Debug)]");
  // The third flag is false because the call is not inside a test.
  EXPECT_EQ(kept.calls, (std::vector<RawCall>{{"call_me", false, false}}));
}

// An entry that is no regular file once links are followed is no source file, and text that is
// not UTF-8 cannot be Rust: the survey passes over both and goes on with the other files.
TEST(SurveyWalk, WhatIsPassedOver) {
  // Each row sets up one kind of entry; the lambdas capture nothing, so they convert to plain
  // function pointers.
  struct Row {
    const char* what;
    void (*setup)(const support::TempDir&);
  };
  const Row rows[] = {
      {"a file that is not UTF-8",
       [](const support::TempDir& d) { d.write("src/x.rs", "fn f() { \"\xff\" }"); }},
      {"a dangling link (an editor's lock file)",
       [](const support::TempDir& d) { d.symlink("user@host.1234:5678", "src/.#x.rs"); }},
      {"a link to itself", [](const support::TempDir& d) { d.symlink("x.rs", "src/x.rs"); }},
      {"a link to a directory", [](const support::TempDir& d) { d.symlink(".", "src/x.rs"); }},
      {"a FIFO, refused without waiting for a writer",
       [](const support::TempDir& d) { ASSERT_EQ(::mkfifo((d / "src/x.rs").c_str(), 0600), 0); }},
      {"a socket",
       [](const support::TempDir& d) {
         // Binding a Unix stream socket creates a socket entry at the path.
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         ASSERT_GE(fd, 0);
         sockaddr_un addr{};
         addr.sun_family = AF_UNIX;
         const std::string path = d / "src/x.rs";
         // The address was zeroed, so a path shorter than sun_path keeps a terminating zero byte
         // after the copy.
         ASSERT_LT(path.size(), sizeof addr.sun_path);
         path.copy(addr.sun_path, path.size());
         EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
         ::close(fd);
       }},
      {"a link to a device", [](const support::TempDir& d) { d.symlink("/dev/null", "src/x.rs"); }},
  };
  // Each row gets a fresh directory with the same two regular files, so only the row's entry
  // differs.
  for (const Row& row : rows) {
    support::TempDir dir;
    dir.write("src/a.rs", "fn a() {}");
    dir.write("src/b.rs", "fn b() {}");
    // An ASSERT inside a setup function returns only from that function; the survey still runs and
    // its checks report the row.
    row.setup(dir);
    auto files = dodureriradi::survey_dir(dir.path());
    ASSERT_TRUE(files) << row.what << ": " << files.error().text();
    EXPECT_EQ(paths_of(*files), (std::vector<std::string>{"src/a.rs", "src/b.rs"})) << row.what;
  }
  // The walk keeps a file that is not UTF-8 as an entry without a record, as one that does not
  // parse, and hands its path on without a text; the others it does not hand on at all.
  support::TempDir dir;
  dir.write("bad.rs", "\xfe");
  ::mkfifo((dir / "fifo.rs").c_str(), 0600);
  auto entries = dodureriradi::survey_entries(dir.path());
  ASSERT_TRUE(entries);
  // Only the file that is not UTF-8 appears as an entry; the FIFO is absent altogether.
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ((*entries)[0].path, "bad.rs");
  EXPECT_FALSE((*entries)[0].file);
}

// Whatever else cannot be read stops the survey, and the error names the file or directory
// below the root that failed.
TEST(SurveyWalk, WhatFailsTheSurvey) {
  support::TempDir dir;
  dir.write("ok.rs", "fn ok() {}");
  dir.write("plain.txt", "");
  struct Row {
    std::string root;
    std::string text;
  };
  // The errors are rendered in the form "<description> (os error <n>)".
  for (const Row& row : std::vector<Row>{
           {dir / "missing", "No such file or directory (os error 2)"},
           {dir / "plain.txt", "Not a directory (os error 20)"},
       }) {
    auto files = dodureriradi::survey_dir(row.root);
    ASSERT_FALSE(files) << row.root;
    EXPECT_EQ(files.error().text(), row.text) << row.root;
  }

  // A regular file whose read fails, whoever runs the test: a process's own memory at address 0.
  dir.symlink("/proc/self/mem", "src/mem.rs");
  auto unreadable = dodureriradi::survey_dir(dir.path());
  ASSERT_FALSE(unreadable);
  // The error text begins with the full path of the failing file.
  EXPECT_EQ(unreadable.error().text(), dir / "src/mem.rs: Input/output error (os error 5)");
  // The link is removed so that the checks below fail on permissions alone.
  ASSERT_EQ(::unlink((dir / "src/mem.rs").c_str()), 0);

  // A file and a directory that the user may not read.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  dir.write("secret/a.rs", "fn a() {}");
  ASSERT_EQ(::chmod((dir / "secret").c_str(), 0), 0);
  // ok.rs stays readable to the unprivileged user, so only the locked entries can fail.
  ASSERT_EQ(::chmod((dir / "ok.rs").c_str(), 0644), 0);
  dir.write("src/locked.rs", "fn l() {}");
  // src must be enterable, so that what fails is the read of locked.rs and not the listing of its
  // directory.
  ASSERT_EQ(::chmod((dir / "src").c_str(), 0755), 0);
  ASSERT_EQ(::chmod((dir / "src/locked.rs").c_str(), 0), 0);
  // A successful survey returns "surveyed", which matches neither expected error text.
  const auto failure = [&] {
    auto files = dodureriradi::survey_dir(dir.path());
    return files ? std::string("surveyed") : files.error().text();
  };
  // Run as the superuser, this happens in a child dropped to an unprivileged user; otherwise it
  // runs directly in this process.
  const std::string seen = support::as_unprivileged(failure);
  // The test accepts either locked entry as the one that stops the survey.
  EXPECT_TRUE(seen == dir / "secret: Permission denied (os error 13)" ||
              seen == dir / "src/locked.rs: Permission denied (os error 13)")
      << seen;
  // With secret readable again, locked.rs is the only entry left that can fail.
  ASSERT_EQ(::chmod((dir / "secret").c_str(), 0755), 0);
  EXPECT_EQ(support::as_unprivileged(failure),
            dir / "src/locked.rs: Permission denied (os error 13)");
}

TEST(SurveyWalk, NamesThatAreNotUtf8) {
  support::TempDir dir;
  dir.write("d\xff/f\xfe.rs", "fn f() {}");
  // Each byte that is not valid UTF-8, in a directory name or a file name, becomes U+FFFD in the
  // recorded path.
  EXPECT_EQ(surveyed_paths(dir), std::vector<std::string>{"d\uFFFD/f\uFFFD.rs"});
}

// ---------------------------------------------------------------------------------------------
// One file

TEST(SurveySource, EmptyFile) {
  // An inner crate attribute leaves attr_text empty, as a comment or an empty text does.
  for (const char* source : {"", "// only a comment\n", "#![allow(dead_code)]\n"}) {
    const SurveyedFile file = survey(source);
    EXPECT_TRUE(file.fns.empty() && file.types.empty() && file.uses.empty() && file.tests.empty() &&
                file.reexports.empty() && file.mods.empty() && file.calls.empty())
        << source;
    EXPECT_EQ(file.attr_text, "") << source;
  }
  // An unclosed body fails the survey even without options.
  EXPECT_FALSE(dodureriradi::survey_source("a.rs", "fn f() {"));
}

// The survey walk parses every file into one syntax tree whose storage it reuses: nothing of a
// file, nor of a file that failed halfway, may show in the record of the next.
TEST(SurveySource, ReusedSyntaxTreeGivesFreshRecords) {
  std::vector<std::string> sources = {
      "//! Crate docs\n#![allow(x)]\nuse a::{b, c as d};\npub use e::f;\nmod m;\n"
      "#[derive(Debug)]\npub struct S { #[serde(rename = \"t\")] x: u8 }\n"
      "impl S { pub fn get(&self) -> u8 { self.x.max(1 + 2 * 3) } }\n"
      "#[cfg(test)] mod tests { #[test] fn t() { match v { 1...2 => super::g::<'a, T>(0), _ => {} "
      "} } }\n"
      "fn g<T, 'a>(_: u8) where T: Clone { h(x.0.1, ..=1); }\n",
      "fn f() {",                    // does not lex
      "fn f() { let x = ; }",        // lexes, does not parse
      "fn only() {}",                // smaller than the first
      "/// doc\nenum E { A, B }\n",  // doc text again after a failure
  };
  // A long body whose tokens lie where the first file's edits were.
  std::string body;
  // Forty copies of the same call statement make a body far longer than any of the earlier
  // sources.
  for (int k = 0; k < 40; ++k) body += "a(b, c::d); ";
  sources.push_back("fn long() { " + body + "}");
  // The first source must survey alone, so the comparisons below are not only between failures.
  ASSERT_TRUE(dodureriradi::survey_source("src/lib.rs", sources.front()));
  // One syntax tree is passed to every call below and reused across all of them.
  rust::File syntax;
  // A second round makes each source also follow the last source of the previous round, the long
  // one included.
  for (int round = 0; round < 2; ++round) {
    for (const std::string& source : sources) {
      // The record from the reused tree must equal a fresh survey, failures included.
      EXPECT_EQ(dodureriradi::survey_source("src/lib.rs", source, syntax),
                dodureriradi::survey_source("src/lib.rs", source))
          << source;
    }
  }
}

TEST(SurveySource, VisibilityAndExposure) {
  const SurveyedFile file = survey(
      "fn main() {}\n"
      "pub(crate) fn krate() {}\n"
      "pub(in crate::a) fn inner() {}\n"
      "pub fn public() {}\n"
      "fn private() {}\n"
      "struct S;\n"
      "impl Tr for S { fn main() {} fn method(&self) {} }\n");
  struct Row {
    std::size_t index;
    std::string name, vis;
    bool is_pub, exposed, is_method;
  };
  // Indices follow source order, with the methods of the impl after the free functions; rows 0 and
  // 5 expect a private main to be exposed, both free and as a method, while the private method is
  // not.
  for (const Row& row : std::vector<Row>{
           {0, "main", "", false, true, false},
           {1, "krate", "pub(crate)", false, true, false},
           {2, "inner", "pub(in crate::a)", false, true, false},
           {3, "public", "pub", true, true, false},
           {4, "private", "", false, false, false},
           {5, "main", "", false, true, true},
           {6, "method", "", false, false, true},
       }) {
    ASSERT_LT(row.index, file.fns.size());
    const SurveyedFn& fn = file.fns[row.index];
    EXPECT_EQ(fn.name, row.name);
    EXPECT_EQ(fn.vis, row.vis) << row.name;
    EXPECT_EQ(fn.is_pub, row.is_pub) << row.name;
    EXPECT_EQ(fn.exposed, row.exposed) << row.name;
    EXPECT_EQ(fn.is_method, row.is_method) << row.name;
  }
}

TEST(SurveySource, TestFunctionsAndModules) {
  const SurveyedFile file = survey(
      "#![cfg(test)]\n"
      "#[cfg(test)] fn top() {}\n"
      "#[cfg(test)]\n"
      "mod tests {\n"
      "    #[test] fn marked() { helper(); }\n"
      "    fn unmarked() {}\n"
      "    mod deeper { fn deep() {} }\n"
      "}\n"
      "#[cfg(not(test))] mod not_test { fn f() {} }\n"
      "#[cfg(feature = \"testing\")] mod feature { fn g() {} }\n"
      "#[cfg(unix)] mod plain { fn h() {} }\n"
      "mod inner_attr { #![cfg(test)] fn i() {} }\n"
      "mod path_only { #[tests::x] fn j() {} #[test::x] fn k() {} #[testing] fn l() {} }\n"
      "struct S;\n"
      "impl S { #[test] fn method_test(&self) {} }\n");
  struct Row {
    std::string name;
    bool is_test;
  };
  // The expectations: every function inside a module under cfg(test), cfg(not(test)), cfg(feature
  // = "testing") or an inner cfg(test) is a test, as is a #[test] method; cfg(test) on a lone
  // function, cfg(unix), and paths other than plain `test` are not.
  for (const Row& row : std::vector<Row>{{"top", false},
                                         {"marked", true},
                                         {"unmarked", true},
                                         {"deep", true},
                                         {"f", true},
                                         {"g", true},
                                         {"h", false},
                                         {"i", true},
                                         {"j", false},
                                         {"k", false},
                                         {"l", false},
                                         {"method_test", true}}) {
    const SurveyedFn* fn = fn_named(file, row.name);
    ASSERT_TRUE(fn);
    EXPECT_EQ(fn->is_test, row.is_test) << row.name;
  }
  // Only functions marked #[test] are listed as tests; unmarked functions inside test modules are
  // not.
  EXPECT_EQ(file.tests, (std::vector<std::string_view>{"marked", "method_test"}));
  // The function carries #[cfg(test)], yet no cfg is recorded for it.
  EXPECT_EQ(fn_named(file, "top")->cfg, std::nullopt);
  // The one call in the file is recorded with its third flag set, since it sits in a test.
  EXPECT_EQ(file.calls, (std::vector<RawCall>{{"helper", false, true}}));
}

TEST(SurveySource, CfgPredicate) {
  const SurveyedFile file = survey(
      "#[cfg(feature = \"x\")] fn a() {}\n"
      "#[cfg(all(unix, not(windows)))] fn b() {}\n"
      "#[cfg(test)] #[cfg(unix)] fn c() {}\n"
      "#[cfg_attr(unix, inline)] fn d() {}\n"
      "#[inline] #[cfg(unix)] #[cfg(windows)] fn e() {}\n"
      "fn f() { #![cfg(unix)] }\n");
  struct Row {
    std::string name;
    std::optional<std::string> cfg;
  };
  // Rows c and d show that cfg(test) beside another cfg gives no cfg, and that cfg_attr is not a
  // cfg; row e keeps the first of its two cfg attributes, and row f an inner one from the body.
  for (const Row& row : std::vector<Row>{{"a", "# [cfg(feature = \"x\")]"},
                                         {"b", "# [cfg(all(unix, not(windows)))]"},
                                         {"c", std::nullopt},
                                         {"d", std::nullopt},
                                         {"e", "# [cfg(unix)]"},
                                         {"f", "# ! [cfg(unix)]"}}) {
    const SurveyedFn* fn = fn_named(file, row.name);
    ASSERT_TRUE(fn);
    EXPECT_EQ(fn->cfg, row.cfg) << row.name;
  }
}

TEST(SurveySource, UsesAndReexports) {
  const SurveyedFile file = survey(
      "pub use a::{b, c as d, e::*};\n"
      "pub(crate) use a::f;\n"
      "use std::{fs, io::{self, Read}};\n"
      "use ::std::fmt;\n"
      "pub use m::{self};\n"
      "pub use x as _;\n"
      "mod inner { pub use y::z; #[cfg(test)] mod t { use super::*; } }\n");
  // A leading :: is dropped and braces are spaced; uses inside nested modules are listed after the
  // top-level ones.
  EXPECT_EQ(file.uses, (std::vector<std::string_view>{
                           "a::{ b, c as d, e::* }", "a::f", "std::{ fs, io::{ self, Read } }",
                           "std::fmt", "m::{ self }", "x as _", "y::z", "super::*"}));
  // Only names from plain `pub use` become reexports, with a rename giving its new name; the
  // pub(crate) use and the glob are not listed.
  EXPECT_EQ(file.reexports, (std::vector<std::string_view>{"b", "d", "self", "_", "z"}));
}

TEST(SurveySource, ModuleDeclarations) {
  const SurveyedFile file = survey(
      "pub mod a { mod b; }\n"
      "mod a2 { mod c { #[path = \"x.rs\"] mod d; } }\n"
      "pub(crate) mod e;\n"
      "#[path = r\"raw\\y.rs\"] pub(super) mod f;\n"
      "#[path(\"z.rs\")] #[path = \"later.rs\"] mod g;\n"
      "#[doc = \"d\"] #[path = \"esc\\\"aped.rs\"] mod h;\n"
      "#[cfg(test)] mod t { mod inside_test; }\n");
  // Modules with bodies are not listed, and parents join with '/'; raw strings keep their
  // backslash while escaped quotes are unescaped; g keeps no path because its first path attribute
  // is the list form; the last flag is set only for e and f.
  EXPECT_EQ(file.mods, (std::vector<ModDecl>{{"b", "a", std::nullopt, false, false},
                                             {"d", "a2/c", "x.rs", false, false},
                                             {"e", "", std::nullopt, false, true},
                                             {"f", "", "raw\\y.rs", false, true},
                                             {"g", "", std::nullopt, false, false},
                                             {"h", "", "esc\"aped.rs", false, false},
                                             {"inside_test", "t", std::nullopt, false, false}}));
  EXPECT_EQ(file.attr_text, "");  // module attributes are not recorded
}

// Raw identifiers keep their "r#" in the record; the paths that `cfg_attr`s add stand beside the
// plain path attribute, which stays the first `path` attribute alone.
TEST(SurveySource, ModuleDeclarationPaths) {
  struct Row {
    const char* source;
    ModDecl decl;
  };
  // Builds a declaration from designated initializers; the fields not named keep their defaults.
  const auto d = [](std::string name, std::optional<std::string> path_attr,
                    std::vector<std::string> cfg_paths, std::string parent = "") {
    return ModDecl{.name = std::move(name),
                   .parent = std::move(parent),
                   .path_attr = std::move(path_attr),
                   .cfg_paths = std::move(cfg_paths)};
  };
  const Row rows[] = {
      {"mod r#type;", d("r#type", std::nullopt, {})},
      {"mod r#async { mod r#await; }", d("r#await", std::nullopt, {}, "r#async")},
      {"#[cfg_attr(unix, path = \"unix.rs\")] mod sys;", d("sys", std::nullopt, {"unix.rs"})},
      {"#[cfg_attr(unix, path = \"unix.rs\")]\n#[cfg_attr(windows, path = \"windows.rs\")]\nmod "
       "sys;",
       d("sys", std::nullopt, {"unix.rs", "windows.rs"})},
      {"#[cfg_attr(a, cfg_attr(b, path = \"nested.rs\"))] mod m;",
       d("m", std::nullopt, {"nested.rs"})},
      {"#[cfg_attr(all(a, b), allow(x, y), path = r\"raw\\p.rs\", cfg_attr(c, inline, path = "
       "\"c.rs\"), path = \"esc\\\"d.rs\",)] mod m;",
       d("m", std::nullopt, {"raw\\p.rs", "c.rs", "esc\"d.rs"})},
      {"#[path = \"plain.rs\"] #[cfg_attr(x, path = \"alt.rs\")] mod r#m;",
       d("r#m", "plain.rs", {"alt.rs"})},
      {"#[cfg_attr(x, path = \"alt.rs\")] #[path = \"plain.rs\"] mod m;",
       d("m", "plain.rs", {"alt.rs"})},
      // Not a path that a cfg_attr adds: the predicate, other forms, other values.
      {"#[cfg_attr(path = \"pred.rs\", inline)] mod m;", d("m", std::nullopt, {})},
      {"#[cfg_attr(x, path(\"list.rs\"), path = concat!(\"a\"), path = 1, paths = \"p.rs\")] mod "
       "m;",
       d("m", std::nullopt, {})},
      {"#[cfg_attr(x, a::path = \"qualified.rs\", r#path = \"raw.rs\")] mod m;",
       d("m", std::nullopt, {})},
      {"#[cfg_attr(x, cfg_attr(y), cfg_attr)] #[cfg_attr] #[cfg_attr = \"v\"] mod m;",
       d("m", std::nullopt, {})},
      {"#[other(x, path = \"other.rs\")] mod m;", d("m", std::nullopt, {})},
  };
  for (const Row& row : rows) {
    const SurveyedFile file = survey(row.source);
    ASSERT_EQ(file.mods.size(), 1u) << row.source;
    EXPECT_EQ(file.mods[0], row.decl) << row.source;
  }

  // Nesting as deep as a file allows is followed without recursion.
  std::string nested = "#[";
  for (int i = 0; i < 100000; ++i) nested += "cfg_attr(a, ";
  // The attribute opens 100000 cfg_attr lists and closes them all after the one path.
  nested += "path = \"deep.rs\"" + std::string(100000, ')') + "] mod m;";
  const SurveyedFile file = survey(nested);
  ASSERT_EQ(file.mods.size(), 1u);
  EXPECT_EQ(file.mods[0].cfg_paths, std::vector<std::string>{"deep.rs"});
}

TEST(SurveySource, RecordedAttributes) {
  const SurveyedFile file = survey(
      "/// Adds.\n"
      "#[inline] fn f() { #![allow(unused)] }\n"
      "#[derive(Debug, Clone)] enum E { #[a] V { #[b] x: u8 }, #[c] W(#[d] u8) }\n"
      "#[repr(C)] struct S { #[e] x: u8, y: u8 }\n"
      "#[f] union U { #[not_recorded] x: u8 }\n"
      "#[no] impl S { #[no] fn m(&self) {} }\n"
      "#[no] trait T {} #[no] type A = u8; #[no] mod m {} #[no] use a::b;\n"
      "#[no] const C: u8 = 0; #[no] static X: u8 = 0; #[no] m!();\n");
  // The doc comment shows as a doc attribute; the attributes of functions, enums, variants,
  // structs, fields and unions are recorded in source order, but not those of union fields or of
  // the other items marked "no".
  EXPECT_EQ(file.attr_text,
            " # [doc = \" Adds.\"] # [inline] # ! [allow (unused)] # [derive (Debug , Clone)]"
            " # [a] # [b] # [c] # [d] # [repr (C)] # [e] # [f]");
  // The types are E, S, U, T and A; the module is not one.
  EXPECT_EQ(file.types.size(), 5u);
}

TEST(SurveySource, TypesInOrder) {
  const SurveyedFile file = survey(
      "pub enum E {} struct S; pub(crate) trait T {} type A = u8; union U { x: u8 }\n"
      "mod m { pub struct Inner; }\n"
      "trait Alias = T;\n"
      "type Opaque: Sized;\n");  // a type without `=` is kept unparsed
  std::vector<std::string> got;
  for (const auto& t : file.types) {
    got.push_back(std::string(t.kind) + " " + std::string(t.name) + " [" + std::string(t.vis) +
                  "]");
  }
  // A type inside a module follows the top-level ones; the trait alias and the type without `=`
  // are not listed.
  EXPECT_EQ(got, (std::vector<std::string>{"enum E [pub]", "struct S []", "trait T [pub(crate)]",
                                           "type A []", "union U []", "struct Inner [pub]"}));
  EXPECT_TRUE(file.types[0].is_pub);
  // pub(crate) keeps its visibility text without counting as pub.
  EXPECT_FALSE(file.types[2].is_pub);
}

TEST(SurveySource, ItemsLeftUnrecorded) {
  const SurveyedFile file = survey(
      "extern \"C\" { fn foreign(); }\n"
      "fn bodyless();\n"
      "trait T { fn default_method() { call_in_trait(); } }\n"
      "impl S { fn no_body(); fn kept() {} }\n"
      "macro_rules! m { () => { fn in_macro() {} } }\n"
      "m! { fn from_macro() {} }\n");
  std::vector<std::string> names;
  for (const SurveyedFn& fn : file.fns) names.push_back(std::string(fn.name));
  // Only the method with a body is recorded: foreign, bodyless and trait functions and functions
  // inside macros are all left out.
  EXPECT_EQ(names, std::vector<std::string>{"kept"});
  // The call inside the trait's default method is not recorded either.
  EXPECT_TRUE(file.calls.empty());
}

TEST(SurveySource, CallSites) {
  struct Row {
    std::string body;
    std::vector<RawCall> calls;
  };
  for (const Row& row : std::vector<Row>{
           {"let v = vec![g()]; h(Self::k(), x.m());", {{"h", false}, {"k", true}}},
           {"f(g(x));", {{"f", false}, {"g", false}}},
           {"<T as a::Trait>::f(); <T>::g(); <T as Tr>::h::<u8>();",
            {{"f", true}, {"g", false}, {"h", true}}},
           {"Some(x); Ok(v); crate::m::n();", {{"Some", false}, {"Ok", false}, {"n", true}}},
           {"(f)(x); get()(); x.f(); m!(f());", {{"get", false}}},
           {"let c = || inner(); { nested(); } let x = init();",
            {{"inner", false}, {"nested", false}, {"init", false}}},
           {"fn local() { a(); } impl S { fn m() { b(); } } mod q { fn r() { c(); } }",
            {{"a", false}, {"b", false}, {"c", false}}},
           {"let a: [u8; len()] = [0; cnt()]; #[doc = attr()] x;",
            {{"len", false}, {"cnt", false}, {"attr", false}}},
           {"f::<{ g() }>();", {{"f", false}, {"g", false}}},
           {"r#match(); r#type::x();", {{"r#match", false}, {"x", true}}},
           // A call is recorded before the calls in its own attributes.
           {"#[doc = a()] f(); #[doc = b()] g() + 1; #[doc = c()] h().x; k(#[doc = d()] m());",
            {{"f", false},
             {"a", false},
             {"g", false},
             {"b", false},
             {"c", false},
             {"h", false},
             {"k", false},
             {"m", false},
             {"d", false}}},
           // A where clause is walked with the generics, before what precedes it in the source.
           {"fn g(x: [u8; a()]) where [(); b()]: Sized {}"
            " impl<T> Tr<[u8; c()]> for X where [(); d()]: Sized {}",
            {{"b", false}, {"a", false}, {"d", false}, {"c", false}}},
           // Tokens kept unparsed are never walked.
           {"impl const T for X { fn m() { g(); } } fn n(); h();", {{"h", false}}},
       }) {
    // Each body is wrapped in a function f, so every recorded call belongs to it.
    const SurveyedFile file = survey("fn f() { " + row.body + " }");
    std::vector<RawCall> expected = row.calls;
    EXPECT_EQ(file.calls, expected) << row.body;
  }
}

TEST(SurveySource, CallsFollowFunctionsInOrder) {
  const SurveyedFile file = survey(
      "fn a() { x(); }\n"
      "#[test] fn b() { y(); }\n"
      "impl S { fn c() { z(); } }\n"
      "const C: u8 = not_in_a_body();\n");
  // The calls of each function follow in function order; the call in a const initializer lies in
  // no body and is left out.
  EXPECT_EQ(file.calls,
            (std::vector<RawCall>{{"x", false, false}, {"y", false, true}, {"z", false, false}}));
}

// Only the bodies the verbs compare, those of free functions outside tests, are digested; a
// survey asked for the texts keeps every body's text as well.
TEST(SurveySource, DigestsTheBodiesThatAreCompared) {
  const std::string_view source =
      "fn free() { 1 } struct S; impl S { fn method(&self) { 2 } } #[test] fn check() { 3 }";
  // Without options only the free function outside tests gets a body digest.
  const auto plain = dodureriradi::survey_source("src/lib.rs", source);
  ASSERT_TRUE(plain && plain->fns.size() == 3u);
  EXPECT_EQ(plain->fns[0].body, text::digest("{ 1 }"));
  EXPECT_EQ(plain->fns[1].body, std::nullopt);
  EXPECT_EQ(plain->fns[2].body, std::nullopt);
  const SurveyedFile kept = survey(source);
  ASSERT_EQ(kept.fns.size(), 3u);
  // Keeping the texts does not change which bodies are digested.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(kept.fns[i].body, plain->fns[i].body) << i;
  EXPECT_EQ(kept.fns[0].body_text, "{ 1 }");
  EXPECT_EQ(kept.fns[1].body_text, "{ 2 }");
  EXPECT_EQ(kept.fns[2].body_text, "{ 3 }");
}

// The worked texts of a signature, a body, a visibility, a use tree and a cfg attribute.
TEST(SurveySource, TokenTextOfRecords) {
  struct Row {
    std::string source;
    std::string signature;
    std::string body;
  };
  for (const Row& row : std::vector<Row>{
           {"fn f(a: u32) -> String {}", "fn f(a: u32) -> String", "{ }"},
           {"fn parse<'a>(input: &'a str, opts: &mut Options) -> Result<Vec<Token<'a>>, Error> {}",
            "fn parse<'a>(input: &'a str, opts: &mut Options) -> Result<Vec<Token<'a>>, Error>",
            "{ }"},
           {"fn get(&self, key: &str) -> Option<&String> {}",
            "fn get(&self, key: &str) -> Option<&String>", "{ }"},
           {"fn from_parts<T: Into<String>>(parts: [T; 2]) -> (String, usize) where T: Clone {}",
            "fn from_parts<T: Into<String>>(parts: [T; 2]) ->(String, usize) where T: Clone",
            "{ }"},
           {"fn h<F: Fn(u32) -> bool>(f: F) -> impl Iterator<Item = u8> {}",
            "fn h<F: Fn(u32) -> bool>(f: F) -> impl Iterator<Item = u8>", "{ }"},
           {"fn k(v: &&[u8]) -> &'static str {}", "fn k(v: &&[u8]) -> &'static str", "{ }"},
           {"fn f() -> <T as Trait>::Output {}", "fn f() -><T as Trait>::Output", "{ }"},
           {"fn g(x: ::std::fmt::Result) {}", "fn g(x:::std::fmt::Result)", "{ }"},
           {"async fn run(self: Arc<Self>) {}", "async fn run(self: Arc<Self>)", "{ }"},
           {"fn b() { let n = xs.len(); n + 1 }", "fn b()", "{ let n = xs . len () ; n + 1 }"},
           {"fn r#type() {}", "fn r#type()", "{ }"},
           {"fn p(x: *const u8) -> () {}", "fn p(x: * const u8) ->()", "{ }"},
           {"fn t(x: (u32, u32)) {}", "fn t(x:(u32, u32))", "{ }"},
           {"fn c() { 1_000; \"a\\x41\"; }", "fn c()", "{ 1_000 ; \"a\\x41\" ; }"},
           {"fn w() {\n  a /* c */ +\n b // d\n}", "fn w()", "{ a + b }"},
           {"fn m() { m!(a+-1); m!(a+ -1); a+-1; }", "fn m()",
            "{ m ! (a +- 1) ; m ! (a + - 1) ; a + - 1 ; }"},
       }) {
    const SurveyedFile file = survey(row.source);
    ASSERT_EQ(file.fns.size(), 1u) << row.source;
    // Signature text keeps the source's spacing mostly, but drops the space after -> before '(' or
    // '<' and after ':' before '::' or '(', and splits *const.
    EXPECT_EQ(file.fns[0].signature, row.signature) << row.source;
    // Body text is tokens joined by single spaces with comments dropped; inside a macro, +-
    // written together stays one token.
    EXPECT_EQ(file.fns[0].body_text, row.body) << row.source;
    // The digest is that of the body text shown, so equal token texts give equal digests.
    EXPECT_EQ(file.fns[0].body, text::digest(row.body)) << row.source;
  }
}

}  // namespace
