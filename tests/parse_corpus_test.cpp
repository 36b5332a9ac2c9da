// The parser's golden corpus, kept as data under tests/parse/<area>/:
//   <case>.rs        a small Rust source file
//   <case>.expected  the JSON line `survey-dump tests/parse` prints for it (its path taken
//                    relative to tests/parse): the file's survey record, or {"parsed":false}
//                    for a file that must not parse; then, for such a file, the line
//                    `line:column: message` of why it does not parse, as `survey-dump --why`
//                    prints it after the file's path
// survey-dump runs once over the whole corpus; each case compares its own lines, so a file
// refused for another reason or at another place fails its case. A case without an .expected
// fails, and so does an .expected without its source. Every message of a failure has a case.
// Set UPDATE_GOLDEN=1 to rewrite the expectations from what the parser does now.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>
#include <vector>

#include "support.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = fs::path(QK_SOURCE_DIR) / "tests" / "parse";

// Every file of the corpus with extension `ext`, as its path relative to the corpus without
// the extension, in byte order.
std::vector<std::string> corpus_stems(const std::string& ext) {
  std::vector<std::string> stems;
  if (!fs::is_directory(kCorpus)) return stems;
  for (const auto& entry : fs::recursive_directory_iterator(kCorpus)) {
    if (!entry.is_regular_file() || entry.path().extension() != ext) continue;
    std::string rel = fs::relative(entry.path(), kCorpus).generic_string();
    rel.resize(rel.size() - ext.size());
    stems.push_back(std::move(rel));
  }
  std::sort(stems.begin(), stems.end());
  return stems;
}

// The "path" member that opens a survey-dump line (corpus paths need no JSON escapes).
std::string record_path(const std::string& line) {
  const std::string key = "{\"path\":\"";
  if (!line.starts_with(key)) return {};
  const std::size_t close = line.find('"', key.size());
  if (close == std::string::npos) return {};
  return line.substr(key.size(), close - key.size());
}

// What survey-dump --why prints over the corpus for each file, by path: its JSON line, then for
// a file that does not parse the line of why. Read once for all cases.
const std::map<std::string, std::string>& dumped() {
  static const std::map<std::string, std::string> lines = [] {
    const support::TempDir scratch;
    const std::string why_file = scratch / "why";
    std::string out;
    support::run_shell(
        std::string(QK_BINARY_DIR) + "/survey-dump --why " + kCorpus.string() + " 2>" + why_file,
        &out);
    std::map<std::string, std::string> by_path;
    std::istringstream records(out);
    std::string line;
    while (std::getline(records, line)) by_path[record_path(line)] = line + "\n";
    // Each line of why is "ROOT/<path>.rs:line:column: message".
    const std::string root = kCorpus.string() + "/";
    std::istringstream whys(support::slurp(why_file));
    while (std::getline(whys, line)) {
      const std::size_t path_end = line.find(".rs:");
      if (!line.starts_with(root) || path_end == std::string::npos) {
        ADD_FAILURE() << "survey-dump --why printed an unexpected line: " << line;
        continue;
      }
      const std::string path = line.substr(root.size(), path_end + 3 - root.size());
      by_path[path] += line.substr(path_end + 4) + "\n";
    }
    return by_path;
  }();
  return lines;
}

bool updating() {
  const char* update = std::getenv("UPDATE_GOLDEN");
  return update && *update && std::string(update) != "0";
}

class ParseCase : public testing::TestWithParam<std::string> {};

TEST_P(ParseCase, MatchesGolden) {
  const std::string& stem = GetParam();
  const auto it = dumped().find(stem + ".rs");
  ASSERT_NE(it, dumped().end()) << "survey-dump printed no record for " << stem << ".rs";
  const fs::path expected = kCorpus / (stem + ".expected");
  if (updating()) {
    std::ofstream(expected, std::ios::binary | std::ios::trunc) << it->second;
    return;
  }
  ASSERT_TRUE(fs::exists(expected)) << stem << ".rs has no .expected";
  EXPECT_EQ(it->second, support::slurp(expected.string())) << "record of " << stem << ".rs";
}

// The messages of failures.def by name; in Token's, `{}` stands for the token's spelling.
struct Message {
  std::string_view name, text;

  // Whether `given` is this message, the spelling of some token in place of a `{}`.
  bool matches(std::string_view given) const {
    const std::size_t hole = text.find("{}");
    if (hole == text.npos) return given == text;
    const std::string_view before = text.substr(0, hole), after = text.substr(hole + 2);
    return given.size() > before.size() + after.size() && given.starts_with(before) &&
           given.ends_with(after);
  }
};
constexpr Message kMessages[] = {
#define FAILURE(name, text) {#name, text},
#include "parser/failures.def"
#undef FAILURE
};

// A message no file of the corpus is refused with could change, or stop being given, and no test
// would notice. Nothing's message is the one no reader gives.
TEST(ParseCorpus, EveryMessageHasACase) {
  std::vector<std::string> given;  // the message of each file that does not parse
  for (const auto& [path, lines] : dumped()) {
    const std::size_t why = lines.find('\n') + 1;
    const std::size_t message = lines.find(": ", why);
    if (message != std::string::npos)
      given.push_back(lines.substr(message + 2, lines.size() - message - 3));
  }
  for (const Message& m : kMessages) {
    if (m.name == "Nothing") continue;
    EXPECT_TRUE(
        std::any_of(given.begin(), given.end(), [&](const std::string& g) { return m.matches(g); }))
        << "no file of tests/parse is refused with the message of " << m.name << ": " << m.text;
  }
}

// An expectation whose source is gone would go unnoticed otherwise.
TEST(ParseCorpus, EveryExpectationHasItsSource) {
  const std::vector<std::string> sources = corpus_stems(".rs");
  for (const std::string& stem : corpus_stems(".expected")) {
    EXPECT_TRUE(std::binary_search(sources.begin(), sources.end(), stem))
        << stem << ".expected has no " << stem << ".rs";
  }
}

// The dump walks as the survey does: a file that is not UTF-8 is a file that does not parse, an
// entry that is no regular file is no source file, and a file whose read fails stops the dump
// with a message naming it.
TEST(SurveyDump, LeavesOutWhatTheSurveyLeavesOut) {
  const std::string tool = std::string(QK_BINARY_DIR) + "/survey-dump";
  support::TempDir dir;
  dir.write("bad.rs", "fn \xFF() {}");
  dir.symlink("gone", ".#bad.rs");
  std::string out;
  EXPECT_EQ(support::run_shell("'" + tool + "' --why '" + dir.path() + "' 2>&1", &out), 0);
  EXPECT_EQ(out, dir / "bad.rs: stream did not contain valid UTF-8\n" +
                     "{\"path\":\"bad.rs\",\"parsed\":false}\n");
  dir.symlink("/proc/self/mem", "mem.rs");  // a read that fails: a process's own memory at 0
  EXPECT_EQ(support::run_shell("'" + tool + "' '" + dir.path() + "' 2>&1", &out), 1);
  EXPECT_EQ(out, dir / "mem.rs: Input/output error (os error 5)\n");
}

INSTANTIATE_TEST_SUITE_P(Golden, ParseCase, testing::ValuesIn(corpus_stems(".rs")),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return support::test_name(info.param);
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ParseCase);

}  // namespace
