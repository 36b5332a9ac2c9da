#include "fsys.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <ranges>
#include <string>
#include <vector>

#include "support.hpp"

namespace {

// ---------------------------------------------------------------------------------------------
// Tree walk

/// The root-relative paths of the entries a walk hands over, in its order; "!" and the error
/// text last when it fails.
std::vector<std::string> walked(const std::string& root, const fsys::WalkRules& rules) {
  std::vector<std::string> seen;
  const auto result = fsys::walk(root, rules, [&](const fsys::WalkEntry& entry) {
    seen.push_back(entry.relative());
    return std::expected<void, fsys::IoError>();
  });
  if (!result) seen.push_back("! " + result.error().message);
  return seen;
}

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

bool is_build(std::string_view name) { return name == "build"; }

TEST(Walk, SkipsHiddenAndNamedDirectoriesBelowTheRoot) {
  support::TempDir t;
  t.write("src/a.rs", "");
  t.write(".git/b.rs", "");
  t.write("build/c.rs", "");
  t.write("src/build/d.rs", "");
  t.write(".e.rs", "");  // a hidden file is handed over
  EXPECT_EQ(sorted(walked(t.path(), {.skip = is_build})),
            (std::vector<std::string>{".e.rs", "src/a.rs"}));
  EXPECT_EQ(
      sorted(walked(t.path(), {.hidden = true})),
      (std::vector<std::string>{".e.rs", ".git/b.rs", "build/c.rs", "src/a.rs", "src/build/d.rs"}));
  // The root is walked whatever its name.
  EXPECT_EQ(walked(t / "build", {.skip = is_build}), (std::vector<std::string>{"c.rs"}));
  EXPECT_EQ(walked(t / ".git", {}), (std::vector<std::string>{"b.rs"}));
}

TEST(Walk, OrderOfDirectories) {
  support::TempDir t;
  t.write("x/x.rs", "");
  t.write("y/z/z.rs", "");
  t.write("f.rs", "");
  const auto listing = fsys::list_dir(t.path());
  ASSERT_TRUE(listing);
  std::vector<std::string> first_listed;  // x and y in the order the root's listing gives them
  for (const fsys::DirEntry& e : *listing) {
    if (e.name != "f.rs") first_listed.push_back(e.name);
  }
  const auto file_in = [](const std::string& name) {
    return name == "f.rs" ? "f.rs" : name == "x" ? "x/x.rs" : "y/z/z.rs";
  };
  // Nested: each directory where the listing names it, so f.rs may stand between them.
  std::vector<std::string> nested;
  for (const fsys::DirEntry& e : *listing) nested.push_back(file_in(e.name));
  EXPECT_EQ(walked(t.path(), {.nested = true}), nested);
  // Otherwise: the root's files first, then its subdirectories, the last listed first.
  std::vector<std::string> stacked{"f.rs"};
  for (const std::string& name : std::views::reverse(first_listed)) {
    stacked.push_back(file_in(name));
  }
  EXPECT_EQ(walked(t.path(), {}), stacked);
}

TEST(Walk, LinksFollowedOrNot) {
  support::TempDir t;
  t.write("real/f.rs", "");
  t.symlink("real", "link");       // a second way into real/
  t.symlink("..", "real/up");      // back to the root: a cycle
  t.symlink("f.rs", "real/g.rs");  // a link to a file
  t.symlink("missing", "dangling");
  EXPECT_EQ(sorted(walked(t.path(), {})),
            (std::vector<std::string>{"dangling", "link", "real/f.rs", "real/g.rs", "real/up"}));
  // Each directory is entered once, and under its path without links when it has one, however
  // the listing orders real/ and link.
  EXPECT_EQ(sorted(walked(t.path(), {.follow_links = true})),
            (std::vector<std::string>{"dangling", "real/f.rs", "real/g.rs"}));
  // A directory reached only through links is walked under the first link's path.
  support::TempDir outside;
  outside.write("o.rs", "");
  t.symlink(outside.path(), "real/out1");
  t.symlink(outside.path(), "real/out2");
  const auto seen = walked(t.path(), {.follow_links = true});
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_EQ(std::count_if(seen.begin(), seen.end(),
                          [](const std::string& p) { return p.ends_with("/o.rs"); }),
            1);
}

TEST(Walk, UnlistableDirectoriesAndFailingVisits) {
  support::TempDir t;
  t.write("file.rs", "");
  EXPECT_EQ(walked(t / "missing", {}),
            (std::vector<std::string>{"! No such file or directory (os error 2)"}));
  EXPECT_EQ(walked(t / "file.rs", {}),
            (std::vector<std::string>{"! Not a directory (os error 20)"}));
  EXPECT_TRUE(walked(t / "missing", {.pass_over_unlistable = true}).empty());

  t.write("a/one.rs", "");
  t.write("a/two.rs", "");
  std::size_t visits = 0;
  const auto result = fsys::walk(t.path(), {}, [&](const fsys::WalkEntry&) {
    ++visits;
    return std::expected<void, fsys::IoError>(std::unexpected(fsys::IoError{"stop"}));
  });
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "stop");
  EXPECT_EQ(visits, 1u);
}

TEST(Walk, ADirectoryGoneBeforeItIsListedIsPassedOver) {
  support::TempDir t;
  t.write("f.rs", "");
  t.write("sub/g.rs", "");
  t.write("other/h.rs", "");
  // The root's files are handed over before its subdirectories are listed: sub/ goes then.
  std::vector<std::string> seen;
  const auto result = fsys::walk(t.path(), {}, [&](const fsys::WalkEntry& entry) {
    if (entry.name == "f.rs") std::filesystem::remove_all(t / "sub");
    seen.push_back(entry.relative());
    return std::expected<void, fsys::IoError>();
  });
  EXPECT_TRUE(result) << result.error().text();
  EXPECT_EQ(sorted(seen), (std::vector<std::string>{"f.rs", "other/h.rs"}));
}

TEST(Walk, EntryPathsAndNamesThatAreNotUtf8) {
  support::TempDir t;
  t.write("d\xff/x\xfe.rs", "");
  std::vector<std::string> dirs, paths, relatives;
  ASSERT_TRUE(fsys::walk(t.path(), {}, [&](const fsys::WalkEntry& entry) {
    dirs.push_back(entry.dir);
    paths.push_back(entry.path);
    relatives.push_back(entry.rel + "|" + entry.relative());
    return std::expected<void, fsys::IoError>();
  }));
  EXPECT_EQ(dirs, (std::vector<std::string>{t / "d\xff"}));
  EXPECT_EQ(paths, (std::vector<std::string>{t / "d\xff/x\xfe.rs"}));
  EXPECT_EQ(relatives, (std::vector<std::string>{"d\uFFFD|d\uFFFD/x\uFFFD.rs"}));
}

// ---------------------------------------------------------------------------------------------
// Writing a whole file

/// The names in a directory, sorted: a write leaves no file of its own behind.
std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  return sorted(std::move(names));
}

mode_t mode_of(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(WriteFile, ReplacesTheFileALinkNames) {
  support::TempDir t;
  const mode_t mask = ::umask(027);
  const auto written = fsys::write_file(t / "new.json", "new");
  ::umask(mask);
  ASSERT_TRUE(written) << written.error().text();
  EXPECT_EQ(support::slurp(t / "new.json"), "new");
  EXPECT_EQ(mode_of(t / "new.json"), 0640u) << "a new file gets 0666 less the umask";

  t.write("kept.json", "old and longer");
  ASSERT_EQ(::chmod((t / "kept.json").c_str(), 0604), 0);
  ASSERT_TRUE(fsys::write_file(t / "kept.json", "new"));
  EXPECT_EQ(support::slurp(t / "kept.json"), "new");
  EXPECT_EQ(mode_of(t / "kept.json"), 0604u) << "a replaced file keeps its permissions";

  // A chain of links, relative and absolute, ends at the file replaced; the links stay.
  t.write("real/target.json", "old");
  t.symlink("real/target.json", "first.json");
  t.symlink(t / "first.json", "sub/second.json");
  ASSERT_TRUE(fsys::write_file(t / "sub/second.json", "through links"));
  EXPECT_EQ(support::slurp(t / "real/target.json"), "through links");
  EXPECT_TRUE(std::filesystem::is_symlink(t / "first.json"));
  EXPECT_TRUE(std::filesystem::is_symlink(t / "sub/second.json"));
  // A link to nothing yet: the file it names is made.
  t.symlink("made.json", "dangling.json");
  ASSERT_TRUE(fsys::write_file(t / "dangling.json", "made"));
  EXPECT_EQ(support::slurp(t / "made.json"), "made");
  EXPECT_TRUE(std::filesystem::is_symlink(t / "dangling.json"));
  // A device has no content to lose and cannot be renamed over: it is written in place.
  ASSERT_TRUE(fsys::write_file("/dev/null", "nothing"));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));

  EXPECT_EQ(names_in(t.path()),
            (std::vector<std::string>{"dangling.json", "first.json", "kept.json", "made.json",
                                      "new.json", "real", "sub"}));
  EXPECT_EQ(names_in(t / "real"), (std::vector<std::string>{"target.json"}));
}

// A write that fails, wherever it fails, leaves the file as it was and nothing beside it.
TEST(WriteFile, AFailedWriteLeavesTheFileAsItWas) {
  support::TempDir t;
  const std::string old = "the user's keystone";
  t.write("out/ks.json", old);
  const std::string big(64 * 1024, 'x');
  struct Row {
    const char* what;
    std::function<std::string()> write;  // run in a child process: the error's text
    std::string failure;
  };
  const auto text_of = [](const std::expected<void, fsys::IoError>& written) {
    return written ? std::string("written") : written.error().text();
  };
  const Row rows[] = {
      {.what = "the file may grow no further (a full disk)",
       .write =
           [&] {
             ::signal(SIGXFSZ, SIG_IGN);
             const rlimit limit{.rlim_cur = 4096, .rlim_max = RLIM_INFINITY};
             ::setrlimit(RLIMIT_FSIZE, &limit);
             return text_of(fsys::write_file(t / "out/ks.json", big));
           },
       .failure = "File too large (os error 27)"},
      {.what = "a directory the user may not write in",
       .write =
           [&] {
             return support::as_unprivileged(
                 [&] { return text_of(fsys::write_file(t / "out/ks.json", "new")); });
           },
       .failure = "Permission denied (os error 13)"},
      {.what = "a loop of links",
       .write =
           [&] {
             t.symlink("loop.json", "out/loop.json");
             const std::string text = text_of(fsys::write_file(t / "out/loop.json", "new"));
             std::filesystem::remove(t / "out/loop.json");
             return text;
           },
       .failure = "Too many levels of symbolic links (os error 40)"},
      {.what = "a directory",
       .write = [&] { return text_of(fsys::write_file(t.path(), "new")); },
       .failure = "Is a directory (os error 21)"},
  };
  ASSERT_EQ(::chmod(t.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod((t / "out").c_str(), 0555), 0);
  ASSERT_EQ(::chmod((t / "out/ks.json").c_str(), 0666), 0);
  for (const Row& row : rows) {
    EXPECT_EQ(support::in_child(row.write), row.failure) << row.what;
    EXPECT_EQ(support::slurp(t / "out/ks.json"), old) << row.what;
    EXPECT_EQ(names_in(t / "out"), std::vector<std::string>{"ks.json"}) << row.what;
  }
  ::chmod((t / "out").c_str(), 0755);
}

// ---------------------------------------------------------------------------------------------
// Path components

// The functions that return a view into their text take a literal, a view or a named string,
// and refuse a temporary string, whose view would dangle.
template <typename Text>
constexpr bool views_into = requires(Text t) {
  fsys::components(static_cast<Text&&>(t));
  fsys::file_name(static_cast<Text&&>(t));
  fsys::file_stem(static_cast<Text&&>(t));
  fsys::extension(static_cast<Text&&>(t));
  text::trim(static_cast<Text&&>(t));
  text::trim_start(static_cast<Text&&>(t));
  text::trim_end(static_cast<Text&&>(t));
};
static_assert(views_into<const char*> && views_into<std::string_view> &&
              views_into<const std::string&> && views_into<std::string&>);
static_assert(!views_into<std::string>);

TEST(PathRules, FileNameStemAndExtension) {
  struct Row {
    std::string path, name, stem, extension;
  };
  const Row rows[] = {
      {.path = "src/a.rs", .name = "a.rs", .stem = "a", .extension = "rs"},
      {.path = "a.rs", .name = "a.rs", .stem = "a", .extension = "rs"},
      {.path = "src/a.b.rs", .name = "a.b.rs", .stem = "a.b", .extension = "rs"},
      {.path = "src/.hidden", .name = ".hidden", .stem = ".hidden", .extension = ""},
      {.path = "src/.hidden.rs", .name = ".hidden.rs", .stem = ".hidden", .extension = "rs"},
      {.path = ".rs", .name = ".rs", .stem = ".rs", .extension = ""},
      {.path = "..rs", .name = "..rs", .stem = ".", .extension = "rs"},
      {.path = "src/foo.", .name = "foo.", .stem = "foo", .extension = ""},
      {.path = "keystone.json", .name = "keystone.json", .stem = "keystone", .extension = "json"},
      {.path = "dir.json/", .name = "dir.json", .stem = "dir", .extension = "json"},
      {.path = "a//b.rs", .name = "b.rs", .stem = "b", .extension = "rs"},
      {.path = "a/./b.rs", .name = "b.rs", .stem = "b", .extension = "rs"},
      {.path = "a/.", .name = "a", .stem = "a", .extension = ""},
      {.path = "./a.rs", .name = "a.rs", .stem = "a", .extension = "rs"},
      {.path = "/a.rs", .name = "a.rs", .stem = "a", .extension = "rs"},
      {.path = "", .name = "", .stem = "", .extension = ""},
      {.path = ".", .name = "", .stem = "", .extension = ""},
      {.path = "./", .name = "", .stem = "", .extension = ""},
      {.path = "..", .name = "", .stem = "", .extension = ""},
      {.path = "src/..", .name = "", .stem = "", .extension = ""},
      {.path = "/", .name = "", .stem = "", .extension = ""},
      {.path = "//.", .name = "", .stem = "", .extension = ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(fsys::file_name(row.path), row.name) << "file name of \"" << row.path << '"';
    EXPECT_EQ(fsys::file_stem(row.path), row.stem) << "stem of \"" << row.path << '"';
    EXPECT_EQ(fsys::extension(row.path), row.extension) << "extension of \"" << row.path << '"';
  }
}

TEST(PathRules, ComponentsAndTheirRanges) {
  struct Row {
    std::string path;
    std::vector<std::string> texts;
  };
  const Row rows[] = {
      {.path = "a/b", .texts = {"a", "b"}},
      {.path = "/a//b/", .texts = {"/", "a", "b"}},
      {.path = "./a/./b/.", .texts = {".", "a", "b"}},
      {.path = "/./a", .texts = {"/", "a"}},
      {.path = "a/../b", .texts = {"a", "..", "b"}},
      {.path = "", .texts = {}},
  };
  for (const Row& row : rows) {
    std::vector<std::string> texts;
    for (const fsys::Component& c : fsys::components(row.path)) {
      texts.emplace_back(c.text);
      EXPECT_EQ(row.path.substr(c.begin, c.end - c.begin), c.text) << "range in " << row.path;
    }
    EXPECT_EQ(texts, row.texts) << "components of \"" << row.path << '"';
  }
}

// ---------------------------------------------------------------------------------------------
// Writing

// A file written in pieces holds them in order, replacing what it held; the first piece that
// cannot be written is refused, ends the writing and is the error returned.
TEST(WriteFile, InPieces) {
  support::TempDir dir;
  const std::string path = dir / "out.txt";
  ASSERT_TRUE(fsys::write_file(path, "an older and longer text"));
  const auto pieces = [](const fsys::PieceWriter& write) {
    for (const char* piece : {"one ", "", "two ", "three"}) {
      if (!write(piece)) return;
    }
  };
  ASSERT_TRUE(fsys::write_file(path, pieces));
  EXPECT_EQ(support::slurp(path), "one two three");

  std::vector<bool> taken;
  const auto failed = fsys::write_file("/dev/full", [&](const fsys::PieceWriter& write) {
    for (const char* piece : {"a", "b"}) taken.push_back(write(piece));
  });
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "No space left on device (os error 28)");
  EXPECT_EQ(taken, (std::vector<bool>{false, false}));

  const auto unopened = fsys::write_file(dir / "missing/out.txt", pieces);
  ASSERT_FALSE(unopened);
  EXPECT_EQ(unopened.error().message, "No such file or directory (os error 2)");
}

}  // namespace
