#include "text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Text, LossyReplacesEachIllFormedSubpart) {
  struct Row {
    std::string in, out;
  };
  const Row rows[] = {
      {"plain", "plain"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xE2\x82", "\xEF\xBF\xBD"},  // truncated three-byte sequence: one U+FFFD
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate: three
      {"\xC3\xA9", "\xC3\xA9"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(text::lossy(row.in), row.out) << row.in;
    EXPECT_EQ(text::is_utf8(row.in), row.in == row.out) << row.in;
  }
}

// The reference vectors of SipHash-2-4 with 128-bit output: key 00 01 .. 0f, message 00 01 ..
// of each length; the lengths cover a message shorter than a word, whole words, and a tail.
TEST(Text, SipHash128ReferenceVectors) {
  struct Row {
    std::size_t length;
    text::Digest expected;
  };
  const Row rows[] = {
      {0, {0xe6a825ba047f81a3, 0x930255c71472f66d}},
      {7, {0x53c1dbd8beebf1a1, 0x3982f01fa64ab8c0}},
      {8, {0x61f55862baa9623b, 0xb49714f364e2830f}},
      {15, {0x11a8b03399e99354, 0xd9c3cf970fec087e}},
      {63, {0x4a83502f77d15051, 0x7cbd3f979a063e50}},
  };
  std::string message;
  for (int i = 0; i < 64; ++i) message += static_cast<char>(i);
  for (const Row& row : rows) {
    const text::Digest got =
        text::siphash_128(0x0706050403020100, 0x0f0e0d0c0b0a0908, message.substr(0, row.length));
    EXPECT_EQ(got, row.expected) << "length " << row.length;
  }
  EXPECT_EQ(text::digest("{ x }"), text::digest(std::string("{ x }")));
  EXPECT_NE(text::digest("{ x }"), text::digest("{ y }"));
  EXPECT_NE(text::digest(""), text::digest(std::string(1, '\0')));
}

// Texts of every size, small ones filling blocks and large ones taking blocks of their own, stay
// where they were put while more are kept.
TEST(Text, ArenaKeepsEveryTextInPlace) {
  text::Arena arena;
  std::vector<std::string> originals;
  for (const std::size_t size : {0, 1, 255, 256, 300, 5000, 16384, 16385, 70000, 3}) {
    originals.push_back(std::string(size, static_cast<char>('a' + size % 26)));
  }
  for (int i = 0; i < 3000; ++i) originals.push_back("text " + std::to_string(i));
  std::vector<std::string_view> kept;
  for (const std::string& original : originals) {
    kept.push_back(arena.keep(original));
    EXPECT_TRUE(original.empty() || kept.back().data() != original.data());
  }
  for (std::size_t i = 0; i < originals.size(); ++i) {
    ASSERT_EQ(kept[i], originals[i]) << "text " << i;
  }
}

TEST(Text, PaddingCountsScalarValues) {
  EXPECT_EQ(text::pad_right("é", 3), "é  ");
  EXPECT_EQ(text::pad_right("abcd", 2), "abcd");
  EXPECT_EQ(text::pad_left("7", 4), "   7");
  EXPECT_EQ(text::pad_left("12345", 4), "12345");
}

TEST(Text, EscapeControlsAsRustDoes) {
  // Control characters are U+0000 to U+001F and U+007F to U+009F; their neighbours, and
  // multi-byte characters whose continuation bytes fall in 0x80 to 0x9F, stay as they are.
  struct Row {
    const char* name;
    std::string in, out;
  };
  const Row rows[] = {
      {.name = "NUL", .in = std::string("a\0b", 3), .out = "a\\u{0}b"},
      {.name = "U+001F", .in = "\x1f", .out = "\\u{1f}"},
      {.name = "U+0020", .in = " ", .out = " "},
      {.name = "U+007E", .in = "~", .out = "~"},
      {.name = "U+007F", .in = "\x7f", .out = "\\u{7f}"},
      {.name = "U+0080", .in = "\xc2\x80", .out = "\\u{80}"},
      {.name = "U+009F", .in = "\xc2\x9f", .out = "\\u{9f}"},
      {.name = "U+00A0", .in = "\xc2\xa0", .out = "\xc2\xa0"},
      {.name = "tab, line feed, carriage return", .in = "\t\n\r", .out = "\\u{9}\\u{a}\\u{d}"},
      {.name = "terminal sequences",
       .in = "evil\x1b[2K\x1b[1A.rs",
       .out = "evil\\u{1b}[2K\\u{1b}[1A.rs"},
      {.name = "continuation bytes 0x80 to 0x9F",
       .in = "\u0100\u0101\u20ac\U0001F600",
       .out = "\u0100\u0101\u20ac\U0001F600"},
      {.name = "backslash and quote unchanged", .in = "a\\u{1b}\"", .out = "a\\u{1b}\""},
      {.name = "empty", .in = "", .out = ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(text::escape_controls(row.in), row.out) << row.name;
    EXPECT_EQ(text::has_control(row.in), row.in != row.out) << row.name;
  }
  // Padding counts the characters of the escaped text.
  EXPECT_EQ(text::pad_right(text::escape_controls("\x1b"), 8), "\\u{1b}  ");
}

TEST(Text, UnicodeProperties) {
  EXPECT_TRUE(text::is_uppercase(U'É'));
  EXPECT_TRUE(text::is_lowercase(U'é'));
  EXPECT_TRUE(text::is_whitespace(U'\u3000'));
  EXPECT_TRUE(text::is_numeric(U'\u0663'));  // ARABIC-INDIC DIGIT THREE
  EXPECT_FALSE(text::is_alphanumeric(U'-'));
  EXPECT_EQ(text::to_lower(U'\u0130'), "i\xCC\x87");  // full mapping: two characters
  EXPECT_EQ(text::trim("\u00a0 x \t"), "x");
}

}  // namespace
