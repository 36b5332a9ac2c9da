// The Rust lexer: source text to a flat vector of tokens with paired delimiters.
//
// It reads the token rules of current Rust, rule for rule, so that token texts come out as the
// printing rule of token.hpp gives them: the literal forms (and the corner cases of where a
// number ends), the same spacing of punctuation, doc comments turned into doc attributes. The
// groups being lexed are stacked through their open tokens, so nesting depth costs no call stack.
// Identifiers are read eight bytes at a time and tagged with the keyword they spell.
#include "lexer.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

#include "lex_chars.hpp"
#include "utf8.hpp"

namespace rust {

namespace {

using lex_chars::kAscii;
using lex_chars::kDigit;
using lex_chars::kHex;
using lex_chars::kPunct;

constexpr std::size_t kReject = std::numeric_limits<std::size_t>::max();
// What a reused buffer keeps whatever the size of the text: 256 KB of tokens and of own text.
constexpr std::size_t kKeptTokens = std::size_t{1} << 14;
constexpr std::size_t kKeptText = std::size_t{1} << 18;
constexpr std::string_view kBom = "\xEF\xBB\xBF";
// rustc's rendering of a macro expansion error, read as one literal.
constexpr std::string_view kErrorLiteral = "(/*ERROR*/)";

// Bytes that may begin white space or a comment.
constexpr std::uint8_t kSkipCheck = lex_chars::kSpace | lex_chars::kNonAscii | lex_chars::kSlash;

bool has(int b, std::uint8_t cls) { return b >= 0 && b < 128 && (kAscii[b] & cls) != 0; }
bool octal(int b) { return b >= '0' && b <= '7'; }

// ---------------------------------------------------------------------------------------------
// Identifiers a word at a time, and their keywords

constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHighBits = kOnes * 0x80;

// The number of leading bytes of `word` (eight bytes of text, the first in the lowest byte) that
// are ASCII letters, digits or '_', from 0 to 8. Each byte is tested in place: with its high bit
// cleared, adding a constant below 0x81 never carries into the next byte, so the high bit of a
// sum tells whether the byte reached a bound.
constexpr unsigned ident_run(std::uint64_t word) {
  const std::uint64_t low = word & ~kHighBits;
  // Per byte, the high bit set when the low seven bits lie in [lo, hi].
  const auto within = [](std::uint64_t v, unsigned lo, unsigned hi) {
    return (v + kOnes * (0x80 - lo)) & ~(v + kOnes * (0x7f - hi));
  };
  // Setting bit 5 folds the capitals onto the small letters and moves no other byte into them.
  const std::uint64_t word_bytes =
      within(low, '0', '9') | within(low | kOnes * 0x20, 'a', 'z') | within(low, '_', '_');
  const std::uint64_t stops = (~word_bytes | word) & kHighBits;  // non-ASCII bytes stop it too
  return stops == 0 ? 8 : static_cast<unsigned>(std::countr_zero(stops)) / 8;
}
static_assert([] {
  for (unsigned b = 0; b < 256; ++b) {
    // Byte b among letters, first or sixth: the run is 8 when b is an identifier character,
    // else the bytes before it.
    const bool ident = b < 0x80 && (kAscii[b] & lex_chars::kIdentContinue) != 0;
    const std::uint64_t letters = kOnes * 'Z';
    if (ident_run((letters & ~std::uint64_t{0xff}) | b) != (ident ? 8u : 0u)) return false;
    const std::uint64_t sixth = (letters & ~(std::uint64_t{0xff} << 40)) | std::uint64_t{b} << 40;
    if (ident_run(sixth) != (ident ? 8u : 5u)) return false;
  }
  return true;
}());

// The keywords' spellings, indexed by Keyword.
constexpr std::string_view kSpellings[] = {
    "",
#define KEYWORD(name, spelling, kind) spelling,
#include "parser/keywords.def"
#undef KEYWORD
};

// A word of at most eight bytes as one number, its first byte lowest, as a load of eight bytes
// of text gives it once the bytes past the word are cleared.
constexpr std::uint64_t packed_word(std::string_view s) {
  std::uint64_t word = 0;
  for (std::size_t k = 0; k < s.size(); ++k) {
    word |= std::uint64_t{static_cast<unsigned char>(s[k])} << (8 * k);
  }
  return word;
}

// The keywords by a perfect hash of their packed spellings: (word * multiplier) >> 56 gives each
// keyword a slot of its own among 256, so a lookup is one multiplication and one comparison. The
// multiplier is searched for at compile time.
struct KeywordTable {
  std::uint64_t multiplier = 0;
  std::array<std::uint64_t, 256> words{};  // 0 in an empty slot, which no word packs to
  std::array<Keyword, 256> keywords{};

  constexpr KeywordTable() {
    std::uint64_t state = 0;
    for (int attempt = 0; attempt < 1000000; ++attempt) {
      // splitmix64: well-mixed odd multipliers.
      state += 0x9E3779B97F4A7C15;
      std::uint64_t z = state;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
      multiplier = (z ^ (z >> 31)) | 1;
      if (place()) return;
    }
    multiplier = 0;
  }
  constexpr bool place() {
    words.fill(0);
    keywords.fill(Keyword::None);
    for (std::size_t k = 1; k < std::size(kSpellings); ++k) {
      const std::uint64_t word = packed_word(kSpellings[k]);
      const std::size_t slot = slot_of(word);
      if (words[slot] != 0) return false;
      words[slot] = word;
      keywords[slot] = Keyword(k);
    }
    return true;
  }
  constexpr std::size_t slot_of(std::uint64_t word) const { return (word * multiplier) >> 56; }
  constexpr Keyword find(std::uint64_t word) const {
    const std::size_t slot = slot_of(word);
    return words[slot] == word ? keywords[slot] : Keyword::None;
  }
};
constexpr KeywordTable kKeywordTable;
static_assert(kKeywordTable.multiplier != 0, "every keyword has a slot of its own");
static_assert([] {
  for (std::size_t k = 1; k < std::size(kSpellings); ++k) {
    if (kSpellings[k].empty() || kSpellings[k].size() > 8) return false;
    if (kKeywordTable.find(packed_word(kSpellings[k])) != Keyword(k)) return false;
  }
  return kKeywordTable.find(packed_word("selfish")) == Keyword::None;
}());

class Lexer {
 public:
  // Lexes `text` into `storage` (emptied, its capacity kept).
  explicit Lexer(std::string_view text, TokenBuffer::Storage storage = {})
      : s_(reinterpret_cast<const unsigned char*>(text.data())),
        n_(text.size()),
        text_(text),
        tokens_(std::move(storage.tokens)),
        synthetic_(std::move(storage.synthetic)) {}

  // Lexes the whole text; on an error the tokens read so far are dropped.
  std::expected<void, LexError> run() {
    auto result = run_tokens();
    if (!result) tokens_.clear();
    return result;
  }
  // The tokens, once run.
  TokenBuffer finish() && { return TokenBuffer(text_, std::move(synthetic_), std::move(tokens_)); }

  /// The position past the white space and ordinary comments at `i`: it stops at a doc comment
  /// and at a block comment that does not close. Kept inline in the token loop, which runs it
  /// between most tokens.
  [[gnu::always_inline]] inline std::size_t skip_whitespace(std::size_t i) const;

 private:
  int at(std::size_t i) const { return i < n_ ? s_[i] : -1; }
  bool starts(std::size_t i, std::string_view lit) const {
    if (i > n_ || n_ - i < lit.size()) return false;
    for (std::size_t k = 0; k < lit.size(); ++k) {
      if (s_[i + k] != static_cast<unsigned char>(lit[k])) return false;
    }
    return true;
  }
  char32_t char_at(std::size_t i, std::size_t& len) const {
    return lex_chars::decode(s_, n_, i, len);
  }

  // The length of the character at `i` when it may start an identifier (XID_Start or '_'), else
  // 0. Most identifiers start with an ASCII letter, which needs no decoding.
  std::size_t ident_start_length(std::size_t i) const {
    if (i >= n_) return 0;
    if (s_[i] < 0x80) return (kAscii[s_[i]] & lex_chars::kIdentStart) != 0 ? 1 : 0;
    std::size_t len = 0;
    return lex_chars::is_ident_start_uni(char_at(i, len)) ? len : 0;
  }
  bool ident_start_at(std::size_t i) const { return ident_start_length(i) != 0; }
  // The bytes [i, i + 8) as one number, the first lowest; i + 8 <= n_.
  std::uint64_t load_word(std::size_t i) const {
    std::uint64_t word;
    std::memcpy(&word, s_ + i, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = std::byteswap(word);
    return word;
  }
  // The end of the XID_Continue characters from `i` on. The ASCII run is read inline; only a
  // non-ASCII character calls out.
  std::size_t ident_rest(std::size_t i) const {
    while (i < n_ && (kAscii[s_[i]] & lex_chars::kIdentContinue) != 0) ++i;
    return i < n_ && s_[i] >= 0x80 ? ident_rest_beyond_ascii(i) : i;
  }
  // ident_rest from an ASCII identifier character at `i`, eight bytes at a time while the text
  // has eight more.
  std::size_t ident_rest_ascii(std::size_t i) const {
    while (n_ - i >= 8) {
      const unsigned run = ident_run(load_word(i));
      i += run;
      if (run < 8) return s_[i] < 0x80 ? i : ident_rest_beyond_ascii(i);
    }
    return ident_rest(i);
  }
  // The keyword the `length` bytes at `begin` spell, if any.
  Keyword keyword_at(std::size_t begin, std::size_t length) const {
    if (length > 8) return Keyword::None;
    std::uint64_t word = 0;
    if (n_ - begin >= 8) {
      word = load_word(begin);
      if (length < 8) word &= (std::uint64_t{1} << (8 * length)) - 1;
    } else {
      for (std::size_t k = 0; k < length; ++k) word |= std::uint64_t{s_[begin + k]} << (8 * k);
    }
    return kKeywordTable.find(word);
  }
  std::size_t ident_rest_beyond_ascii(std::size_t i) const;
  std::size_t ident_not_raw(std::size_t i) const;
  std::size_t ident_any(std::size_t i, bool& raw) const;
  std::size_t ident(std::size_t i, bool& raw) const;
  std::size_t literal_suffix(std::size_t i) const {
    const std::size_t e = ident_not_raw(i);
    return e == kReject ? i : e;
  }
  std::size_t word_break(std::size_t i) const;

  std::size_t block_comment(std::size_t i) const;
  std::size_t line_end(std::size_t i) const;

  // The three families of quoted literals differ in the escapes and characters they allow:
  // Str ("..." and '.'), Byte (b"..." and b'.': ASCII only, byte escapes) and C (c"...": no NUL).
  enum class Quoted { Str, Byte, C };
  static bool forbidden(unsigned char b, Quoted q) {
    return (q == Quoted::Byte && b >= 0x80) || (q == Quoted::C && b == 0);
  }
  std::size_t backslash_u(std::size_t i, char32_t& value) const;
  std::size_t escape(std::size_t i, Quoted q) const;
  std::size_t trailing_backslash(std::size_t i, int last) const;
  std::size_t cooked_string(std::size_t i, Quoted q) const;
  std::size_t raw_string(std::size_t i, Quoted q) const;
  std::size_t byte_literal(std::size_t i) const;
  std::size_t char_literal(std::size_t i) const;
  std::size_t float_digits(std::size_t i) const;
  std::size_t float_literal(std::size_t i) const;
  std::size_t int_literal(std::size_t i) const;

  // Read after every punctuation character.
  [[gnu::always_inline]] inline bool punct_follows(std::size_t i) const;
  bool doc_comment(std::size_t i, std::size_t& next);
  std::size_t leaf(std::size_t i);

  void push(TokenKind kind, std::size_t begin, std::size_t length, std::uint8_t detail,
            std::uint8_t flags = 0) {
    Token t;
    t.begin = static_cast<std::uint32_t>(begin);
    t.length = static_cast<std::uint32_t>(length);
    t.kind = kind;
    t.detail = detail;
    t.flags = flags;
    tokens_.push_back(t);
  }
  // An identifier, tagged with the keyword it spells unless it is raw.
  void push_ident(std::size_t begin, std::size_t end, bool raw) {
    Token t;
    t.begin = static_cast<std::uint32_t>(begin);
    t.length = static_cast<std::uint32_t>(end - begin);
    t.kind = TokenKind::Ident;
    t.flags = raw ? Token::kRaw : 0;
    t.keyword = raw ? Keyword::None : keyword_at(begin, end - begin);
    tokens_.push_back(t);
  }
  std::size_t push_literal(std::size_t begin, std::size_t end, LitKind kind) {
    if (end != kReject) push(TokenKind::Literal, begin, end - begin, std::uint8_t(kind));
    return end;
  }
  std::expected<void, LexError> run_tokens();
  LexError error(std::size_t offset, const char* message) const {
    return LexError{static_cast<std::uint32_t>(offset), message};
  }

  const unsigned char* s_;
  std::size_t n_;
  std::string_view text_;
  std::vector<Token> tokens_;
  std::string synthetic_;
  std::uint32_t doc_ident_ = std::numeric_limits<std::uint32_t>::max();
};

// ident_rest from a non-ASCII character on.
std::size_t Lexer::ident_rest_beyond_ascii(std::size_t i) const {
  std::size_t len = 0;
  for (;;) {
    while (i < n_ && (kAscii[s_[i]] & lex_chars::kIdentContinue) != 0) ++i;
    if (i >= n_ || s_[i] < 0x80) return i;
    if (!lex_chars::is_ident_continue_uni(char_at(i, len))) return i;
    i += len;
  }
}

// An identifier without the raw prefix: XID_Start or '_', then XID_Continue characters.
std::size_t Lexer::ident_not_raw(std::size_t i) const {
  const std::size_t len = ident_start_length(i);
  if (len == 0) return kReject;
  return s_[i] < 0x80 ? ident_rest_ascii(i) : ident_rest(i + len);
}

std::size_t Lexer::ident_any(std::size_t i, bool& raw) const {
  raw = starts(i, "r#");
  const std::size_t begin = raw ? i + 2 : i;
  const std::size_t end = ident_not_raw(begin);
  if (end == kReject || !raw) return end;
  const std::string_view sym = text_.substr(begin, end - begin);
  if (sym == "_" || sym == "super" || sym == "self" || sym == "Self" || sym == "crate") {
    return kReject;
  }
  return end;
}

// An identifier where a literal prefix would have started a literal is not one.
std::size_t Lexer::ident(std::size_t i, bool& raw) const {
  const int b0 = at(i);
  const int b1 = at(i + 1);
  const int b2 = at(i + 2);
  switch (b0) {
    case 'r':  // r" r#" r##
      if (b1 == '"' || (b1 == '#' && (b2 == '"' || b2 == '#'))) return kReject;
      break;
    case 'b':  // b" b' br" br#
      if (b1 == '"' || b1 == '\'' || (b1 == 'r' && (b2 == '"' || b2 == '#'))) return kReject;
      break;
    case 'c':  // c" cr" cr#
      if (b1 == '"' || (b1 == 'r' && (b2 == '"' || b2 == '#'))) return kReject;
      break;
    default:
      break;
  }
  return ident_any(i, raw);
}

// A number may not run straight into an identifier character.
std::size_t Lexer::word_break(std::size_t i) const {
  if (i >= n_) return i;
  std::size_t len = 0;
  return lex_chars::is_ident_continue(char_at(i, len)) ? kReject : i;
}

inline std::size_t Lexer::skip_whitespace(std::size_t i) const {
  while (i < n_) {
    const unsigned char b = s_[i];
    if (b == '/') {
      const int b1 = at(i + 1);
      const int b2 = at(i + 2);
      if (b1 == '/') {
        // An ordinary line comment; "///" (but not "////") and "//!" are doc comments.
        if ((b2 == '/' && at(i + 3) != '/') || b2 == '!') return i;
        i = line_end(i);
        continue;
      }
      if (b1 == '*') {
        // "/**/" and "/***" open ordinary comments; "/**" and "/*!" open doc comments.
        if (b2 == '!' || (b2 == '*' && at(i + 3) != '/' && at(i + 3) != '*')) return i;
        const std::size_t e = block_comment(i);
        if (e == kReject) return i;
        i = e;
        continue;
      }
      return i;
    }
    if (b < 0x80) {
      if ((kAscii[b] & lex_chars::kSpace) == 0) return i;
      ++i;
      // Indentation: runs of spaces, eight at a time.
      while (n_ - i >= 8 && std::memcmp(s_ + i, "        ", 8) == 0) i += 8;
      while (i < n_ && (kAscii[s_[i]] & lex_chars::kSpace) != 0) ++i;
      continue;
    }
    std::size_t len = 0;
    if (!lex_chars::is_whitespace_uni(char_at(i, len))) return i;
    i += len;
  }
  return i;
}

// A block comment from its "/*", nested comments counted; the end just past its "*/".
std::size_t Lexer::block_comment(std::size_t i) const {
  std::size_t depth = 0;
  const std::size_t upper = n_ - 1;
  std::size_t j = i;
  while (j < upper) {
    const unsigned char b = s_[j];
    if (b == '/' && s_[j + 1] == '*') {
      ++depth;
      ++j;
    } else if (b == '*' && s_[j + 1] == '/') {
      --depth;
      if (depth == 0) return j + 2;
      ++j;
    }
    ++j;
  }
  return kReject;
}

// The position of the next line feed, or the end of the text.
std::size_t Lexer::line_end(std::size_t i) const {
  const void* nl = i < n_ ? std::memchr(s_ + i, '\n', n_ - i) : nullptr;
  return nl == nullptr ? n_ : static_cast<const unsigned char*>(nl) - s_;
}

// \u{...} from the '{': one to six hex digits, underscores after the first, a valid scalar.
std::size_t Lexer::backslash_u(std::size_t i, char32_t& value) const {
  if (at(i) != '{') return kReject;
  ++i;
  value = 0;
  int len = 0;
  while (i < n_) {
    const unsigned char c = s_[i++];
    if (const int digit = utf8::hex_digit(static_cast<char>(c)); digit >= 0) {
      if (len == 6) return kReject;
      value = value * 16 + static_cast<char32_t>(digit);
      ++len;
    } else if (c == '_' && len > 0) {
      continue;
    } else if (c == '}' && len > 0) {
      const bool scalar = value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
      return scalar ? i : kReject;
    } else {
      return kReject;
    }
  }
  return kReject;
}

// An escape from its backslash, one that a literal of family `q` allows: \x with two hex digits
// (the first octal for Str, not both zero for C), \u{...} (not for Byte, not zero for C), or one
// of \n \r \t \\ \' \" and \0 (not for C).
std::size_t Lexer::escape(std::size_t i, Quoted q) const {
  switch (at(i + 1)) {
    case 'x': {
      const int hi = at(i + 2);
      const int lo = at(i + 3);
      if (!(q == Quoted::Str ? octal(hi) : has(hi, kHex)) || !has(lo, kHex)) return kReject;
      if (q == Quoted::C && hi == '0' && lo == '0') return kReject;
      return i + 4;
    }
    case 'u': {
      if (q == Quoted::Byte) return kReject;
      char32_t value = 0;
      const std::size_t e = backslash_u(i + 2, value);
      return q == Quoted::C && value == 0 ? kReject : e;
    }
    case '0':
      return q == Quoted::C ? kReject : i + 2;
    case 'n':
    case 'r':
    case 't':
    case '\\':
    case '\'':
    case '"':
      return i + 2;
    default:
      return kReject;
  }
}

// After a backslash and line break inside a string: the white space that follows is skipped; a
// carriage return must be followed by a line feed.
std::size_t Lexer::trailing_backslash(std::size_t i, int last) const {
  for (;;) {
    if (last == '\r') {
      if (at(i) != '\n') return kReject;
      ++i;
    }
    const int b = at(i);
    if (b == ' ' || b == '\t' || b == '\n' || b == '\r') {
      last = b;
      ++i;
      continue;
    }
    if (b < 0) return kReject;
    return i;
  }
}

// "...", b"..." or c"..." from just past the opening quote.
std::size_t Lexer::cooked_string(std::size_t i, Quoted q) const {
  while (i < n_) {
    const unsigned char b = s_[i];
    if (b == '"') return literal_suffix(i + 1);
    if (b == '\r') {
      if (at(i + 1) != '\n') return kReject;
      i += 2;
      continue;
    }
    if (b == '\\') {
      const int c = at(i + 1);
      i = c == '\n' || c == '\r' ? trailing_backslash(i + 2, c) : escape(i, q);
      if (i == kReject) return kReject;
      continue;
    }
    if (forbidden(b, q)) return kReject;
    ++i;
  }
  return kReject;
}

// A raw string from its first '#' or quote (just past r, br or cr): at most 255 hashes, closed
// by a quote and as many hashes; a carriage return must be followed by a line feed.
std::size_t Lexer::raw_string(std::size_t i, Quoted q) const {
  std::size_t j = i;
  while (at(j) == '#') ++j;
  if (at(j) != '"' || j - i > 255) return kReject;
  const std::size_t hashes = j - i;
  ++j;
  while (j < n_) {
    const unsigned char b = s_[j];
    if (b == '"') {
      std::size_t k = 0;
      while (k < hashes && at(j + 1 + k) == '#') ++k;
      if (k == hashes) return literal_suffix(j + 1 + hashes);
    } else if (b == '\r') {
      if (at(j + 1) != '\n') return kReject;
      ++j;
    } else if (forbidden(b, q)) {
      return kReject;
    }
    ++j;
  }
  return kReject;
}

// b'.' from the b.
std::size_t Lexer::byte_literal(std::size_t i) const {
  std::size_t j = i + 2;
  const int b = at(j);
  if (b < 0) return kReject;
  j = b == '\\' ? escape(j, Quoted::Byte) : j + 1;
  if (j == kReject || at(j) != '\'') return kReject;
  return literal_suffix(j + 1);
}

// '.' from the quote: any one character or an escape, then the closing quote.
std::size_t Lexer::char_literal(std::size_t i) const {
  std::size_t j = i + 1;
  if (j >= n_) return kReject;
  if (s_[j] == '\\') {
    j = escape(j, Quoted::Str);
    if (j == kReject) return kReject;
  } else {
    std::size_t len = 1;
    char_at(j, len);
    j += len;
  }
  if (at(j) != '\'') return kReject;
  return literal_suffix(j + 1);
}

// The digits of a float: a fraction (a '.' not followed by another '.' or an identifier) and/or
// an exponent. An exponent without digits leaves the float before it, when there is a fraction.
std::size_t Lexer::float_digits(std::size_t i) const {
  if (!has(at(i), kDigit)) return kReject;
  std::size_t j = i + 1;
  bool has_dot = false;
  bool has_exp = false;
  while (j < n_) {
    const unsigned char c = s_[j];
    if (has(c, kDigit) || c == '_') {
      ++j;
    } else if (c == '.') {
      if (has_dot) break;
      if (at(j + 1) == '.' || ident_start_at(j + 1)) return kReject;
      ++j;
      has_dot = true;
    } else if (c == 'e' || c == 'E') {
      ++j;
      has_exp = true;
      break;
    } else {
      break;
    }
  }
  if (!has_dot && !has_exp) return kReject;
  if (has_exp) {
    const std::size_t before_exp = has_dot ? j - 1 : kReject;
    bool has_sign = false;
    bool has_value = false;
    while (j < n_) {
      const unsigned char c = s_[j];
      if (c == '+' || c == '-') {
        if (has_value) break;
        if (has_sign) return before_exp;
        ++j;
        has_sign = true;
      } else if (has(c, kDigit)) {
        ++j;
        has_value = true;
      } else if (c == '_') {
        ++j;
      } else {
        break;
      }
    }
    if (!has_value) return before_exp;
  }
  return j;
}

std::size_t Lexer::float_literal(std::size_t i) const {
  std::size_t j = float_digits(i);
  if (j == kReject) return kReject;
  if (ident_start_at(j)) j = ident_not_raw(j);
  return word_break(j);
}

// An integer in base 2, 8, 10 or 16 with underscores, then an optional suffix. A decimal digit
// too large for the base rejects the number; a letter digit too large ends it.
std::size_t Lexer::int_literal(std::size_t i) const {
  int base = 10;
  if (starts(i, "0x")) {
    base = 16;
    i += 2;
  } else if (starts(i, "0o")) {
    base = 8;
    i += 2;
  } else if (starts(i, "0b")) {
    base = 2;
    i += 2;
  }
  bool empty = true;
  while (i < n_) {
    const unsigned char b = s_[i];
    if (const int digit = utf8::hex_digit(static_cast<char>(b)); digit >= 0) {
      if (digit >= base) {
        if (b <= '9') return kReject;
        break;
      }
    } else if (b == '_') {
      if (empty && base == 10) return kReject;
      ++i;
      continue;
    } else {
      break;
    }
    ++i;
    empty = false;
  }
  if (empty) return kReject;
  if (ident_start_at(i)) i = ident_not_raw(i);
  return word_break(i);
}

// Whether a punctuation character starts at `i` (the '/' of a comment does not count).
inline bool Lexer::punct_follows(std::size_t i) const {
  if (!has(at(i), kPunct)) return false;
  return !(s_[i] == '/' && (at(i + 1) == '/' || at(i + 1) == '*'));
}

// A doc comment at `i` becomes # [doc = "..."] (with ! for an inner one).
bool Lexer::doc_comment(std::size_t i, std::size_t& next) {
  bool inner = false;
  std::size_t text_begin = 0;
  std::size_t text_end = 0;
  std::size_t end = 0;
  if (starts(i, "//!") || (starts(i, "///") && at(i + 3) != '/')) {
    inner = s_[i + 2] == '!';
    text_begin = i + 3;
    end = line_end(text_begin);
    text_end = end;
    if (end < n_ && end > text_begin && s_[end - 1] == '\r') --text_end;
  } else if (starts(i, "/*!") || (starts(i, "/**") && at(i + 3) != '*')) {
    inner = s_[i + 2] == '!';
    end = block_comment(i);
    if (end == kReject) return false;
    text_begin = i + 3;
    text_end = end - 2;
  } else {
    return false;
  }
  // A carriage return inside the text must start a CRLF pair. Most comments have none, so the
  // text is searched for one rather than read byte by byte.
  for (std::size_t k = text_begin; k < text_end; ++k) {
    const void* cr = std::memchr(s_ + k, '\r', text_end - k);
    if (cr == nullptr) break;
    k = static_cast<std::size_t>(static_cast<const unsigned char*>(cr) - s_);
    if (k + 1 >= text_end || s_[k + 1] != '\n') return false;
  }

  const std::size_t span = end - i;
  push(TokenKind::Punct, i, span, '#');
  if (inner) push(TokenKind::Punct, i, span, '!');
  const auto open = static_cast<std::uint32_t>(tokens_.size());
  push(TokenKind::Open, i, span, std::uint8_t(Delim::Bracket));
  if (doc_ident_ == std::numeric_limits<std::uint32_t>::max()) {
    doc_ident_ = static_cast<std::uint32_t>(synthetic_.size());
    synthetic_ += "doc";
  }
  push(TokenKind::Ident, doc_ident_, 3, 0, Token::kSynthetic);
  push(TokenKind::Punct, i, span, '=');
  const std::size_t lit_begin = synthetic_.size();
  synthetic_ += '"';
  lex_chars::append_escaped(s_ + text_begin, text_end - text_begin, synthetic_);
  synthetic_ += '"';
  push(TokenKind::Literal, lit_begin, synthetic_.size() - lit_begin, std::uint8_t(LitKind::Str),
       Token::kSynthetic);
  const auto close = static_cast<std::uint32_t>(tokens_.size());
  push(TokenKind::Close, i, span, std::uint8_t(Delim::Bracket));
  tokens_[open].partner = close;
  tokens_[close].partner = open;
  next = end;
  return true;
}

// One literal, punctuation or identifier at `i`; the position past it, or kReject.
std::size_t Lexer::leaf(std::size_t i) {
  const unsigned char b = s_[i];
  std::size_t e = kReject;
  switch (b) {
    case '"':
      return push_literal(i, cooked_string(i + 1, Quoted::Str), LitKind::Str);
    case 'r':
      e = push_literal(i, raw_string(i + 1, Quoted::Str), LitKind::RawStr);
      break;
    case 'b':
      if (at(i + 1) == '"') {
        e = push_literal(i, cooked_string(i + 2, Quoted::Byte), LitKind::ByteStr);
      } else if (at(i + 1) == 'r') {
        e = push_literal(i, raw_string(i + 2, Quoted::Byte), LitKind::RawByteStr);
      } else if (at(i + 1) == '\'') {
        e = push_literal(i, byte_literal(i), LitKind::Byte);
      }
      break;
    case 'c':
      if (at(i + 1) == '"') {
        e = push_literal(i, cooked_string(i + 2, Quoted::C), LitKind::CStr);
      } else if (at(i + 1) == 'r') {
        e = push_literal(i, raw_string(i + 2, Quoted::C), LitKind::RawCStr);
      }
      break;
    case '\'': {
      e = push_literal(i, char_literal(i), LitKind::Char);
      if (e != kReject) return e;
      // A lifetime or label: the quote, joint, and then the identifier as the next token.
      bool raw = false;
      const std::size_t after = ident_any(i + 1, raw);
      if (after == kReject || at(after) == '\'' || (at(after) == '#' && !raw)) return kReject;
      push(TokenKind::Punct, i, 1, '\'', Token::kJoint | Token::kLifetime);
      return i + 1;
    }
    case '(':
      if (starts(i, kErrorLiteral)) {
        return push_literal(i, i + kErrorLiteral.size(), LitKind::Error);
      }
      return kReject;
    default:
      if (b >= '0' && b <= '9') {
        e = push_literal(i, float_literal(i), LitKind::Float);
        if (e == kReject) e = push_literal(i, int_literal(i), LitKind::Integer);
        return e;
      }
      if (has(b, kPunct)) {
        if (b == '/' && (at(i + 1) == '/' || at(i + 1) == '*')) return kReject;
        push(TokenKind::Punct, i, 1, b, punct_follows(i + 1) ? Token::kJoint : 0);
        return i + 1;
      }
      if (has(b, lex_chars::kIdentStart)) {
        // The common identifier: an ASCII start other than the r, b and c of raw identifiers and
        // literal prefixes (their cases above) is an identifier as it stands.
        e = ident_rest_ascii(i);
        push_ident(i, e, false);
        return e;
      }
      break;
  }
  if (e != kReject) return e;
  bool raw = false;
  e = ident(i, raw);
  if (e == kReject) return kReject;
  push_ident(raw ? i + 2 : i, e, raw);
  return e;
}

const char* leaf_error(unsigned char b) {
  switch (b) {
    case '"':
      return "unterminated or invalid string literal";
    case '\'':
      return "invalid character literal or lifetime";
    case '/':
      return "unterminated block comment or carriage return in doc comment";
    default:
      if (b >= '0' && b <= '9') return "invalid number literal";
      return "unexpected character";
  }
}

// What a byte may begin, for the dispatch of the token loop.
enum class Begins : std::uint8_t {
  Leaf,    // what leaf() reads: literals, lifetimes, raw identifiers, errors
  Space,   // white space, or a non-ASCII byte (white space, an identifier or an error)
  Slash,   // a comment, or the punctuation
  Word,    // an identifier from an ASCII letter or '_' (but r, b and c)
  Prefix,  // r, b or c: an identifier, unless a raw identifier or a literal follows
  Punct,   // punctuation other than '/' and the quote
  Paren,   // '(', or the error literal
  Open,    // '[' or '{'
  Close,   // ')', ']' or '}'
};
constexpr std::array<Begins, 256> kBegins = [] {
  std::array<Begins, 256> t{};
  for (int c = 0; c < 256; ++c) {
    if ((kAscii[c] & (lex_chars::kSpace | lex_chars::kNonAscii)) != 0) {
      t[c] = Begins::Space;
    } else if ((kAscii[c] & lex_chars::kIdentStart) != 0) {
      t[c] = c == 'r' || c == 'b' || c == 'c' ? Begins::Prefix : Begins::Word;
    } else if ((kAscii[c] & kPunct) != 0 && c != '/' && c != '\'') {
      t[c] = Begins::Punct;
    }
  }
  t['/'] = Begins::Slash;
  t['('] = Begins::Paren;
  t['['] = t['{'] = Begins::Open;
  t[')'] = t[']'] = t['}'] = Begins::Close;
  return t;
}();

std::expected<void, LexError> Lexer::run_tokens() {
  if (n_ >= std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(error(0, "source text too large"));
  }
  // Storage kept from a far larger text is given back, so that a buffer reused from file to file
  // holds about what the file at hand needs rather than what the largest one did.
  const std::size_t want = n_ / 4 + 16;
  if (tokens_.capacity() > std::max<std::size_t>(4 * want, kKeptTokens))
    tokens_ = std::vector<Token>();
  if (synthetic_.capacity() > std::max<std::size_t>(2 * n_, kKeptText)) synthetic_ = std::string();
  tokens_.reserve(want);
  // The Open tokens of the groups being lexed form a stack through their `partner`, which holds
  // the index of the Open below until the group closes; kNoOpen ends it.
  constexpr std::uint32_t kNoOpen = std::numeric_limits<std::uint32_t>::max();
  std::uint32_t open = kNoOpen;
  const auto delim_of = [](unsigned char b) {
    return b == '(' || b == ')'   ? Delim::Paren
           : b == '[' || b == ']' ? Delim::Bracket
                                  : Delim::Brace;
  };
  std::size_t i = starts(0, kBom) ? kBom.size() : 0;
  while (i < n_) {
    const unsigned char b = s_[i];
    switch (kBegins[b]) {
      case Begins::Prefix: {
        // Only r", r#, b", b', br, c" and cr may begin something else (see leaf()).
        const int next = at(i + 1);
        if (next == '"' || next == '#' || next == '\'' || next == 'r') break;
        [[fallthrough]];
      }
      case Begins::Word: {
        const std::size_t e = ident_rest_ascii(i);
        push_ident(i, e, false);
        i = e;
        continue;
      }
      case Begins::Punct:
        push(TokenKind::Punct, i, 1, b, punct_follows(i + 1) ? Token::kJoint : 0);
        ++i;
        continue;
      case Begins::Space: {
        // Most tokens follow one another directly or after one space: skip the call then.
        if (b == ' ' && i + 1 < n_ && (kAscii[s_[i + 1]] & kSkipCheck) == 0) {
          ++i;
          continue;
        }
        const std::size_t e = skip_whitespace(i);
        if (e == i) break;  // a non-ASCII character other than white space
        i = e;
        continue;
      }
      case Begins::Slash: {
        // An ordinary comment is skipped, a doc comment becomes its attribute; what remains is
        // the punctuation or a block comment that does not close.
        const std::size_t e = skip_whitespace(i);
        if (e != i) {
          i = e;
          continue;
        }
        if (doc_comment(i, i)) continue;
        break;
      }
      case Begins::Paren:
        if (starts(i, kErrorLiteral)) break;
        [[fallthrough]];
      case Begins::Open: {
        const auto o = static_cast<std::uint32_t>(tokens_.size());
        push(TokenKind::Open, i, 1, std::uint8_t(delim_of(b)));
        tokens_[o].partner = open;
        open = o;
        ++i;
        continue;
      }
      case Begins::Close: {
        if (open == kNoOpen) return std::unexpected(error(i, "unexpected closing delimiter"));
        const std::uint32_t o = open;
        open = tokens_[o].partner;
        const Delim delim = delim_of(b);
        if (tokens_[o].delim() != delim) {
          return std::unexpected(error(i, "mismatched closing delimiter"));
        }
        const auto c = static_cast<std::uint32_t>(tokens_.size());
        push(TokenKind::Close, i, 1, std::uint8_t(delim));
        tokens_[o].partner = c;
        tokens_[c].partner = o;
        ++i;
        continue;
      }
      case Begins::Leaf:
        break;
    }
    const std::size_t e = leaf(i);
    if (e == kReject) return std::unexpected(error(i, leaf_error(b)));
    i = e;
  }
  if (open != kNoOpen) return std::unexpected(error(tokens_[open].begin, "unclosed delimiter"));
  return {};
}

}  // namespace

std::string_view strip_file_prelude(std::string_view source) {
  if (source.starts_with(kBom)) source.remove_prefix(kBom.size());
  if (!source.starts_with("#!")) return source;
  // "#!" opens an inner attribute when '[' follows past white space and ordinary comments.
  const std::string_view rest = source.substr(2);
  if (rest.substr(Lexer(rest).skip_whitespace(0)).starts_with('[')) return source;
  // The shebang line goes; its line feed stays.
  const std::size_t nl = source.find('\n');
  return nl == std::string_view::npos ? source.substr(source.size()) : source.substr(nl);
}

std::expected<void, LexError> lex(std::string_view source, TokenBuffer& out) {
  Lexer lexer(source, std::move(out).release());
  auto result = lexer.run();
  out = std::move(lexer).finish();
  return result;
}

std::expected<TokenBuffer, LexError> lex(std::string_view source) {
  TokenBuffer out;
  if (auto lexed = lex(source, out); !lexed) return std::unexpected(std::move(lexed.error()));
  return out;
}

}  // namespace rust
