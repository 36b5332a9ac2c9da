/*
 * Tests how a keystone's modules are drawn as Graphviz DOT and as Mermaid, along with the helpers
 * behind both: titles, labels, escaping, internal edges and waves. Whole DOT outputs are compared
 * with text built from the fixed pieces below, and most outputs are also passed to Graphviz. In
 * the shown cases, an artifact dependency puts the dependent module one wave after what it needs,
 * while a contract keeps both modules in the same wave. A module that needs itself as an artifact
 * drops the wave clusters and paints every module red.
 */
#include "graph.hpp"

#include <gtest/gtest.h>

#include "keystone_builders.hpp"
#include "support.hpp"

namespace {

using namespace builders;

// The part of every DOT document before its label. `compound=true` and the graph attributes come
// first, whatever the keystone holds.
const std::string kHead =
    "digraph keystone {\n"
    "  rankdir=LR;\n"
    "  compound=true;\n"
    "  graph [fontname=\"Helvetica\", fontsize=11, labelloc=\"t\"];\n";
// `\\n\\n` stays as a literal `\n` in the C++ text, so Graphviz breaks the label line twice before
// the key.
const std::string kKey =
    "\\n\\nA → B: A depends on B · dashed = contract (same wave) · heavy = artifact (wave "
    "barrier)";
// Added to the label only by the rendering that takes fills, as `head(title, true)` shows.
const std::string kLegend =
    " · fill: blue = entry point, green = pub surface, yellow = crate-internal, red = private";
// Node and edge defaults come after the label and before any clusters. The blank line ends the
// header.
const std::string kTail =
    "  node [shape=box, style=\"rounded,filled\", fillcolor=\"#f6f8fa\", color=\"#c9d1d9\", "
    "fontname=\"Helvetica\", fontsize=10];\n"
    "  edge [fontname=\"Helvetica\", fontsize=8, color=\"#8a8a8a\"];\n"
    "\n";
// Each wave cluster repeats this line right after its `label=`.
const std::string kStyle = "    style=dashed; color=\"#b8c4cf\"; fontsize=10;\n";

// Builds the expected header for a title, which has already been cut and escaped. For example,
// `head("idea")` gives kHead, then `label="idea` plus the key, the closing quote and kTail.
std::string head(const std::string& title, bool legend = false) {
  return kHead + "  label=\"" + title + kKey + (legend ? kLegend : "") + "\";\n" + kTail;
}

// With no modules, nothing follows the header except the closing brace.
TEST(Dot, EmptyKeystone) {
  const std::string dot = graph::to_dot(keystone_of({}, "Maps code. Checks design"));
  EXPECT_EQ(dot, head("Maps code") + "}\n");
  support::graphviz_accepts(dot);
}

// The title is the idea up to its first period, with the text before the first line break kept and
// trimmed. "surveyed: ./src" gives "surveyed:". Up to 110 characters are kept whole. At 111
// characters, the title becomes 107 characters plus "…". Characters are counted, not bytes, so 111
// two-byte "é" also become 107 "é".
TEST(Dot, Titles) {
  struct Row {
    std::string idea, title;
  };
  const std::string s110(110, 'x'), s111(111, 'y'), e111 = [] {
    std::string s;
    for (int i = 0; i < 111; ++i) s += "é";
    return s;
  }();
  std::string e107;
  for (int i = 0; i < 107; ++i) e107 += "é";
  const Row rows[] = {
      {"Maps code. Checks design", "Maps code"},
      {"  Line one\nLine two", "Line one"},
      {"", ""},
      {"surveyed: ./src", "surveyed:"},
      {s110, s110},
      {s111, std::string(107, 'y') + "…"},
      {e111, e107 + "…"},
      {"say \"hi\" \\ back", "say \\\"hi\\\" \\\\ back"},
  };
  for (const Row& row : rows) {
    const std::string dot = graph::to_dot(keystone_of({}, row.idea));
    EXPECT_EQ(dot, head(row.title) + "}\n") << row.idea;
  }
}

// Module a needs b as an artifact, so b is in wave 0 and a is in wave 1. The artifact edge is
// drawn heavy and red.
TEST(Dot, ArtifactChainMakesTwoWaves) {
  const auto k = keystone_of({module("src/a.rs", {artifact("src/b.rs")}), module("src/b.rs")});
  const std::string dot = graph::to_dot(k);
  EXPECT_EQ(dot, head("idea") +
                     "  subgraph cluster_wave0 {\n"
                     "    label=\"wave 0  (1 module)\";\n" +
                     kStyle +
                     "    \"src/b.rs\" [label=\"b.rs\"];\n"
                     "  }\n"
                     "\n"
                     "  subgraph cluster_wave1 {\n"
                     "    label=\"wave 1  (1 module)\";\n" +
                     kStyle +
                     "    \"src/a.rs\" [label=\"a.rs\"];\n"
                     "  }\n"
                     "\n"
                     "  \"src/a.rs\" -> \"src/b.rs\" [penwidth=2.0, color=\"#c0392b\"];\n"
                     "}\n");
  support::graphviz_accepts(dot);
}

// `serde` is not a module, so it has no node and no edge. Only the dashed contract edge a→b is
// drawn.
TEST(Dot, ContractSharesAWaveAndSelfCycleIsRed) {
  const std::string shared =
      graph::to_dot(keystone_of({module("a", {contract("b"), artifact("serde")}), module("b")}));
  EXPECT_EQ(shared, head("idea") +
                        "  subgraph cluster_wave0 {\n"
                        "    label=\"wave 0  (2 modules)\";\n" +
                        kStyle +
                        "    \"a\" [label=\"a\"];\n"
                        "    \"b\" [label=\"b\"];\n"
                        "  }\n"
                        "\n"
                        "  \"a\" -> \"b\" [style=dashed];\n"
                        "}\n");
  // A self-artifact is a cycle. No clusters are drawn, and both modules are painted red, including
  // b, which is not in the cycle.
  const std::string cyclic =
      graph::to_dot(keystone_of({module("a", {artifact("a")}), module("b")}));
  EXPECT_EQ(cyclic, head("idea") +
                        "  \"a\" [label=\"a\", fillcolor=\"#ffe9e9\", color=\"#c0392b\"];\n"
                        "  \"b\" [label=\"b\", fillcolor=\"#ffe9e9\", color=\"#c0392b\"];\n"
                        "  \"a\" -> \"a\" [penwidth=2.0, color=\"#c0392b\"];\n"
                        "}\n");
  support::graphviz_accepts(shared);
  support::graphviz_accepts(cyclic);
}

// Paths keep their quote, which is escaped, and a line feed becomes a space. The repeated path is
// drawn twice, and both copies get its fill. The `elsewhere` fill names no module and is ignored.
TEST(Dot, FillsEscapesAndRepeatedPaths) {
  const auto k = keystone_of({module("src/x\"y.rs"), module("src/a/mod.rs"), module("src/a/mod.rs"),
                              module("line\nfeed")});
  graph::Fills fills{{"src/a/mod.rs", "#dff5df"}, {"elsewhere", "#f5dcdc"}};
  const std::string dot = graph::to_dot_with_fills(k, fills);
  EXPECT_EQ(dot, head("idea", true) +
                     "  subgraph cluster_wave0 {\n"
                     "    label=\"wave 0  (4 modules)\";\n" +
                     kStyle +
                     "    \"src/x\\\"y.rs\" [label=\"x\\\"y.rs\"];\n"
                     "    \"src/a/mod.rs\" [label=\"a/mod.rs\", fillcolor=\"#dff5df\"];\n"
                     "    \"src/a/mod.rs\" [label=\"a/mod.rs\", fillcolor=\"#dff5df\"];\n"
                     "    \"line feed\" [label=\"line feed\"];\n"
                     "  }\n"
                     "\n"
                     "}\n");
  // Fills that hold no module path still bring the legend.
  EXPECT_NE(
      graph::to_dot_with_fills(keystone_of({module("a")}), {{"zzz", "#fff3cd"}}).find(kLegend),
      std::string::npos);
  support::graphviz_accepts(dot);
}

// Each label is the leaf, unless another path in the list ends with the same leaf. Then the parent
// is put in front, and at most these two parts are kept. `x/a/mod.rs` and `y/a/mod.rs` both become
// `a/mod.rs`. The path being labelled does not have to be in the list.
TEST(Labels, LeafOrParentAndLeaf) {
  const std::vector<std::string_view> all{"src/cli/mod.rs", "src/core/mod.rs", "src/lib.rs"};
  EXPECT_EQ(graph::label_for("src/cli/mod.rs", all), "cli/mod.rs");
  EXPECT_EQ(graph::label_for("src/core/mod.rs", all), "core/mod.rs");
  EXPECT_EQ(graph::label_for("src/lib.rs", all), "lib.rs");
  const std::vector<std::string_view> twins{"x/a/mod.rs", "y/a/mod.rs", "mod.rs"};
  EXPECT_EQ(graph::label_for("x/a/mod.rs", twins), "a/mod.rs");
  EXPECT_EQ(graph::label_for("y/a/mod.rs", twins), "a/mod.rs");
  EXPECT_EQ(graph::label_for("mod.rs", twins), "mod.rs");
  EXPECT_EQ(graph::label_for("a/mod.rs", twins), "a/mod.rs");
  // With a trailing slash, the leaf is empty. The rows give "" or "dir/" depending on whether
  // another path also ends in a slash.
  EXPECT_EQ(graph::label_for("dir/", {"dir/", "x"}), "");
  EXPECT_EQ(graph::label_for("dir/", {"dir/", "x/"}), "dir/");
}

TEST(Escape, QuotesBackslashesAndControls) {
  // A control character is written as the text reports show it, `\u{1b}`, with its backslash
  // doubled for DOT; a line feed becomes a space.
  struct Row {
    const char* name;
    std::string in, out;
  };
  // Non-ASCII text such as é and → passes through unchanged. C1 controls like U+0085 (`\xc2\x85`)
  // are escaped like ASCII controls, in lowercase hex with no leading zeros.
  const Row rows[] = {
      {.name = "backslash, quote, line feed", .in = "a\\b\"c\nd", .out = "a\\\\b\\\"c d"},
      {.name = "braces and non-ASCII", .in = "{é→}", .out = "{é→}"},
      {.name = "carriage return and tab", .in = "d\re\t", .out = "d\\\\u{d}e\\\\u{9}"},
      {.name = "NUL", .in = std::string("a\0b", 3), .out = "a\\\\u{0}b"},
      {.name = "ESC and U+0085", .in = "\x1b[2K\xc2\x85", .out = "\\\\u{1b}[2K\\\\u{85}"},
  };
  for (const Row& row : rows) EXPECT_EQ(graph::escape(row.in), row.out) << row.name;
}

TEST(Dot, ControlCharactersInModulePathsReachGraphvizEscaped) {
  // Raw, a NUL ends Graphviz's string and the file is refused; escaped, the drawing shows the
  // escape as text.
  const auto k = keystone_of({module(std::string("src/a\0.rs", 9), {contract("src/\x1b[2K.rs")}),
                              module("src/\x1b[2K.rs")});
  const std::string dot = graph::to_dot(k);
  EXPECT_NE(dot.find("  \"src/a\\\\u{0}.rs\" [label=\"a\\\\u{0}.rs\"];\n"), std::string::npos)
      << dot;
  EXPECT_NE(dot.find("  \"src/a\\\\u{0}.rs\" -> \"src/\\\\u{1b}[2K.rs\" [style=dashed];\n"),
            std::string::npos)
      << dot;
  ASSERT_TRUE(support::graphviz_accepts(dot));
  support::TempDir dir;
  dir.write("g.dot", dot);
  std::string svg;
  // Runs the real `dot` program to check that the drawing shows the escape as text. The last check
  // makes sure no raw ESC byte reached the SVG.
  ASSERT_EQ(support::run_shell("dot -Tsvg " + (dir / "g.dot"), &svg), 0);
  EXPECT_NE(svg.find(">a\\u{0}.rs</text>"), std::string::npos) << svg;
  EXPECT_NE(svg.find(">\\u{1b}[2K.rs</text>"), std::string::npos) << svg;
  EXPECT_EQ(svg.find('\x1b'), std::string::npos);
}

TEST(Mermaid, Shapes) {
  struct Row {
    const char* name;
    keystone::Keystone keystone;
    graph::Fills fills;
    std::string expected;
  };
  const Row rows[] = {
      {"empty", keystone_of({}), {}, "graph LR\n"},
      {"artifact",
       keystone_of({module("src/a.rs", {artifact("src/b.rs")}), module("src/b.rs")}),
       {},
       "graph LR\n  subgraph wave0[\"wave 0\"]\n    m1[\"b.rs\"]\n  end\n"
       "  subgraph wave1[\"wave 1\"]\n    m0[\"a.rs\"]\n  end\n  m0 ==> m1\n"},
      {"contract",
       keystone_of({module("src/a.rs", {contract("src/b.rs")}), module("src/b.rs")}),
       {},
       "graph LR\n  subgraph wave0[\"wave 0\"]\n    m0[\"a.rs\"]\n    m1[\"b.rs\"]\n  end\n"
       "  m0 -.-> m1\n"},
      {"self cycle with fills",
       keystone_of({module("a", {artifact("a")}), module("b\"q")}),
       {{"a", "#dbe9f7"}, {"b\"q", "#f5dcdc"}, {"other", "#fff3cd"}},
       "graph LR\n  m0[\"a\"]\n  m1[\"b'q\"]\n  m0 ==> m0\n  style m0 fill:#dbe9f7\n"
       "  style m1 fill:#f5dcdc\n"},
      {"control characters escaped, quotes as apostrophes",
       keystone_of({module("a\x1b[2K\"b\nc"), module(std::string("d\0", 2))}),
       {},
       "graph LR\n  subgraph wave0[\"wave 0\"]\n    m0[\"a\\u{1b}[2K'b\\u{a}c\"]\n"
       "    m1[\"d\\u{0}\"]\n  end\n"},
      {"repeated path takes its later identifier",
       keystone_of({module("x"), module("y"), module("x")}),
       {{"x", "#dff5df"}},
       "graph LR\n  subgraph wave0[\"wave 0\"]\n    m2[\"x\"]\n    m1[\"y\"]\n    m2[\"x\"]\n"
       "  end\n  style m2 fill:#dff5df\n  style m2 fill:#dff5df\n"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(graph::to_mermaid_with_fills(row.keystone, row.fills), row.expected) << row.name;
  }
}

// Internal edges keep the repeated artifact and the self contract, but drop `zz`, which is no
// module: 3 edges. A self contract does not stop a from getting a wave.
TEST(Edges, RepeatsAndSelfEdgesKept) {
  const auto k = keystone_of(
      {module("a", {artifact("b"), artifact("b"), contract("a"), artifact("zz")}), module("b")});
  const auto edges = graph::internal_edges(k.modules);
  ASSERT_EQ(edges.size(), 3u);
  EXPECT_EQ(edges[2].to, "a");
  EXPECT_EQ(edges[2].needs, keystone::DependencyNeeds::Contract);
  const auto waves = graph::wave_of(k);
  EXPECT_EQ(waves.at("a"), 1u);
  EXPECT_EQ(waves.at("b"), 0u);
}

}  // namespace
