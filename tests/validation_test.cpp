/*
 * Tests keystone validation through its public entry points. `k.validate()` reports only the first
 * broken rule, and `verdict` flattens that result into one string so each table row compares a
 * single value. `render_verdict` produces the map report's closing line. `looks_internal_path`
 * decides which dependency targets must name a listed module. The builders' `module(...)` output
 * counts as valid on its own, as the "valid" rows show. The local helpers strip exactly one part
 * from it to break a chosen rule.
 */
#include "validation.hpp"

#include <gtest/gtest.h>

#include "keystone_builders.hpp"

namespace {

using namespace builders;

std::string verdict(const keystone::Keystone& k) {
  const auto result = k.validate();
  return result ? "valid" : result.error().text();
}

// Both helpers take the module by value and return the changed copy, so they nest, as in
// without_exposes(without_laws(module("a"))).
keystone::Module without_laws(keystone::Module m) {
  m.laws.clear();
  return m;
}
keystone::Module without_exposes(keystone::Module m) {
  m.exposes.clear();
  return m;
}

// The rows fix the order of checks. Module x lacks laws, yet the duplicate "a" is reported, so
// duplicates are checked across all modules first. In "modules in order", a lacks exposes while b
// lacks laws, and a's error wins, so the law and expose checks run module by module in list order.
TEST(Validate, FirstBrokenRuleWins) {
  struct Row {
    const char* name;
    keystone::Keystone keystone;
    std::string expected;
  };
  // Targets are compared verbatim, so "./src/x.rs" does not match module "src/x.rs". Unknown
  // targets are reported even when a cycle also exists. A cycle is printed from the module where
  // it is re-entered, so x -> a -> b -> a yields "a -> b -> a". A cycle made only of contract
  // dependencies still counts.
  const Row rows[] = {
      {"no modules", keystone_of({}), "keystone has no modules"},
      {"duplicates before laws", keystone_of({without_laws(module("x")), module("a"), module("a")}),
       "duplicate module path: a"},
      {"no laws before exposes", keystone_of({without_exposes(without_laws(module("a")))}),
       "module 'a' has no laws"},
      {"modules in order", keystone_of({without_exposes(module("a")), without_laws(module("b"))}),
       "module 'a' exposes nothing"},
      {"unknown internal target", keystone_of({module("a", {artifact("src/x.rs")})}),
       "module 'a' depends on unknown internal module 'src/x.rs'"},
      {"no normalisation of targets",
       keystone_of({module("src/x.rs"), module("a", {contract("./src/x.rs")})}),
       "module 'a' depends on unknown internal module './src/x.rs'"},
      {"outside targets ignored",
       keystone_of({module("a", {artifact("serde"), artifact("src"), artifact("library/x"),
                                 artifact(""), artifact("@scope/pkg")})}),
       "valid"},
      {"unknown target found before a cycle",
       keystone_of({module("a", {artifact("b")}), module("b", {artifact("a")}),
                    module("c", {artifact("lib/none")})}),
       "module 'c' depends on unknown internal module 'lib/none'"},
      {"self dependency, contract", keystone_of({module("a", {contract("a")})}),
       "dependency cycle: a -> a"},
      {"two-cycle", keystone_of({module("a", {artifact("b")}), module("b", {artifact("a")})}),
       "dependency cycle: a -> b -> a"},
      {"two-cycle listed the other way",
       keystone_of({module("b", {artifact("a")}), module("a", {artifact("b")})}),
       "dependency cycle: b -> a -> b"},
      {"three-cycle",
       keystone_of({module("a", {artifact("b")}), module("b", {artifact("c")}),
                    module("c", {artifact("a")})}),
       "dependency cycle: a -> b -> c -> a"},
      {"cycle re-entered below the root",
       keystone_of({module("x", {artifact("a")}), module("a", {artifact("b")}),
                    module("b", {artifact("a")})}),
       "dependency cycle: a -> b -> a"},
      {"contract-only cycle still a cycle",
       keystone_of({module("a", {contract("b")}), module("b", {contract("a")})}),
       "dependency cycle: a -> b -> a"},
      {"repeated dependency",
       keystone_of({module("a", {artifact("b"), artifact("b")}), module("b")}), "valid"},
      {"diamond",
       keystone_of({module("a", {artifact("b"), artifact("c")}), module("b", {artifact("d")}),
                    module("c", {artifact("d")}), module("d")}),
       "valid"},
  };
  for (const Row& row : rows) EXPECT_EQ(verdict(row.keystone), row.expected) << row.name;
}

// The map report's last line, on a keystone derived from code; a module path may hold control
// characters, which the line shows escaped.
TEST(Validate, MapVerdict) {
  struct Row {
    const char* name;
    keystone::Keystone keystone;
    std::string line;
  };
  const Row rows[] = {
      {"valid", keystone_of({module("a"), module("b", {artifact("a")})}),
       "Map: VALID DAG (2 modules)\n"},
      {"no modules", keystone_of({}), "Map: 0 modules — keystone has no modules\n"},
      {"broken, with a control character",
       keystone_of({module("a"), without_laws(module("src/\x1b[2J.rs"))}),
       "Map: 2 modules — module 'src/\\u{1b}[2J.rs' has no laws\n"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(validation::render_verdict(row.keystone), row.line) << row.name;
  }
}

// An internal path is one of the listed prefixes including its slash, or an absolute path. Bare
// "src" and "lib", "library/x", "core/src/x" and the differently cased "Src/x" all fall outside.
TEST(Validate, LooksInternalPath) {
  for (const char* yes :
       {"src/a", "./a", "../a", "/abs", "public/x", "app/x", "lib/x", "pages/x", "components/x"}) {
    EXPECT_TRUE(validation::looks_internal_path(yes)) << yes;
  }
  for (const char* no : {"", "@src/x", "src", "lib", "library/x", "core/src/x", "serde", "Src/x"}) {
    EXPECT_FALSE(validation::looks_internal_path(no)) << no;
  }
}

// Each of the 200000 modules depends on the next, and the last wraps to m0, making one cycle
// through all of them. A search that recursed once per module would run that deep.
TEST(Validate, LongChainDoesNotExhaustTheStack) {
  keystone::Keystone k;
  const int n = 200000;
  for (int i = 0; i < n; ++i) {
    keystone::Module m = module("m" + std::to_string(i));
    m.depends_on.push_back(artifact("m" + std::to_string((i + 1) % n)));
    k.modules.push_back(std::move(m));
  }
  const auto result = k.validate();
  ASSERT_FALSE(result);
  // The cycle lists every module once plus m0 repeated at the end, hence n + 1 names.
  EXPECT_EQ(result.error().cycle.size(), static_cast<std::size_t>(n + 1));
  EXPECT_EQ(result.error().cycle.front(), "m0");
  EXPECT_EQ(result.error().cycle.back(), "m0");
}

}  // namespace
