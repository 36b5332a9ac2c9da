#include "text.hpp"

#include <gtest/gtest.h>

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
