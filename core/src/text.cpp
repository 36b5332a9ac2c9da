#include "text.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "utf8.hpp"

namespace text {

namespace {

// Length of the well-formed sequence starting at `pos`, or 0 when the bytes there are
// ill-formed; `bad` then receives the length of the maximal ill-formed subpart (at least 1).
std::size_t sequence_length(std::string_view s, std::size_t pos, std::size_t& bad) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = byte(pos);
  // An invalid lead byte (80 to C1, F5 to FF) is a one-byte ill-formed subpart.
  bad = 1;
  if (b0 < 0x80) return 1;
  std::size_t need;
  // lo and hi bound only the second byte. E0 needs A0 or more and F0 needs 90 or more to exclude
  // overlong forms, ED stops at 9F to exclude surrogates, and F4 stops at 8F to stay within
  // U+10FFFF. C0 and C1 are left out above because they only begin overlong forms.
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    // A sequence cut short by the end of the text is ill-formed, and bad counts the bytes present:
    // a final E2 82 gives bad = 2, so lossy writes one U+FFFD for both.
    if (pos + k >= s.size()) {
      bad = k;
      return 0;
    }
    const unsigned char b = byte(pos + k);
    const unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
    if (b < l || b > h) {
      // bad counts the lead and the continuations accepted so far, not the offending byte, which
      // is scanned again as a new start: E2 41 gives bad = 1 and keeps the 'A'.
      bad = k;
      return 0;
    }
  }
  return need + 1;
}

}  // namespace

bool is_utf8(std::string_view bytes) {
  std::size_t pos = 0, bad = 0;
  while (pos < bytes.size()) {
    // Runs of ASCII, the bulk of source text, eight bytes at a time.
    while (pos + 8 <= bytes.size()) {
      std::uint64_t word;
      std::memcpy(&word, bytes.data() + pos, sizeof word);
      // The memcpy reads the word without any alignment need. A high bit anywhere in the word
      // stops the fast path, and the byte-wise path below resumes at that word's first byte.
      if ((word & 0x8080808080808080ULL) != 0) break;
      pos += 8;
    }
    if (pos >= bytes.size()) break;
    if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const std::size_t n = sequence_length(bytes, pos, bad);
    // Only whether the text is well formed matters here, so the subpart length in bad goes unused.
    if (n == 0) return false;
    pos += n;
  }
  return true;
}

std::string lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0, bad = 0;
  while (pos < bytes.size()) {
    const std::size_t n = sequence_length(bytes, pos, bad);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // Skipping the whole maximal subpart gives one replacement per subpart: F0 9F 41 becomes
      // U+FFFD then 'A'.
      pos += bad;
    } else {
      out.append(bytes.substr(pos, n));
      pos += n;
    }
  }
  return out;
}

// Only the lead byte picks the length, and continuation bytes are masked without checks. Bytes
// past the end read as 0. For example, E2 82 AC gives (2 << 12) | (2 << 6) | 0x2C = U+20AC.
char32_t decode(std::string_view s, std::size_t& pos) {
  const auto byte = [&](std::size_t i) -> char32_t {
    return i < s.size() ? static_cast<unsigned char>(s[i]) : 0;
  };
  const char32_t b0 = byte(pos);
  if (b0 < 0x80) {
    pos += 1;
    return b0;
  }
  if (b0 < 0xE0) {
    const char32_t c = ((b0 & 0x1F) << 6) | (byte(pos + 1) & 0x3F);
    pos += 2;
    return c;
  }
  if (b0 < 0xF0) {
    const char32_t c = ((b0 & 0x0F) << 12) | ((byte(pos + 1) & 0x3F) << 6) | (byte(pos + 2) & 0x3F);
    pos += 3;
    return c;
  }
  const char32_t c = ((b0 & 0x07) << 18) | ((byte(pos + 1) & 0x3F) << 12) |
                     ((byte(pos + 2) & 0x3F) << 6) | (byte(pos + 3) & 0x3F);
  pos += 4;
  return c;
}

std::size_t char_count(std::string_view s) {
  std::size_t n = 0;
  for (const char ch : s) {
    // Every byte outside 80 to BF starts a scalar value, so "é" (C3 A9) counts as 1.
    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++n;
  }
  return n;
}

std::string pad_right(std::string_view value, std::size_t width) {
  std::string out(value);
  const std::size_t n = char_count(value);
  // Width is in scalar values, not bytes: "é" padded to 3 gets two spaces.
  if (n < width) out.append(width - n, ' ');
  return out;
}

std::string pad_left(std::string_view value, std::size_t width) {
  const std::size_t n = char_count(value);
  std::string out;
  if (n < width) out.append(width - n, ' ');
  out += value;
  return out;
}

namespace {

// The control character that starts at `pos` of UTF-8 text: its length in bytes (0 when none
// starts there) and its value. U+0080 to U+009F are the two-byte sequences C2 80 to C2 9F.
std::size_t control_at(std::string_view s, std::size_t pos, char32_t& c) {
  const auto b = static_cast<unsigned char>(s[pos]);
  if (b < 0x20 || b == 0x7F) {
    c = b;
    return 1;
  }
  // The C1 controls need the C2 lead, so a continuation byte met alone never matches.
  if (b == 0xC2 && pos + 1 < s.size()) {
    const auto next = static_cast<unsigned char>(s[pos + 1]);
    if (next >= 0x80 && next <= 0x9F) {
      c = next;
      return 2;
    }
  }
  return 0;
}

}  // namespace

bool has_control(std::string_view s) {
  char32_t c;
  for (std::size_t pos = 0; pos < s.size(); ++pos) {
    // Stepping one byte at a time finds no false match inside a valid multibyte sequence, because
    // continuation bytes never equal C2 and lie above 7F.
    if (control_at(s, pos, c) != 0) return true;
  }
  return false;
}

std::string escape_controls(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t start = 0;
  for (std::size_t pos = 0; pos < s.size();) {
    char32_t c;
    const std::size_t n = control_at(s, pos, c);
    if (n == 0) {
      ++pos;
      continue;
    }
    // Unescaped bytes collect as the span from start and are copied with one append before each
    // escape.
    out.append(s.substr(start, pos - start));
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u{%x}", static_cast<unsigned>(c));
    out += escaped;
    pos += n;
    start = pos;
  }
  out.append(s.substr(start));
  return out;
}

std::string replace_all(std::string_view haystack, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(haystack.size());
  std::size_t pos = 0;
  while (true) {
    // An empty `from` would match at every position without advancing, so it matches nothing and
    // the haystack comes back whole.
    const std::size_t hit = from.empty() ? std::string_view::npos : haystack.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(haystack.substr(pos, hit - pos));
    out.append(to);
    // Scanning resumes after the match, so hits never overlap: "aa" in "aaa" is replaced once.
    pos = hit + from.size();
  }
  out.append(haystack.substr(pos));
  return out;
}

bool is_whitespace(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

bool is_alphabetic(char32_t c) {
  // Setting bit 0x20 maps upper case onto lower case, so one range test accepts both cases and
  // nothing else in ASCII.
  if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool is_numeric(char32_t c) {
  if (c < 0x80) return c >= '0' && c <= '9';
  const auto mask = U_GET_GC_MASK(static_cast<UChar32>(c));
  return (mask & (U_GC_ND_MASK | U_GC_NL_MASK | U_GC_NO_MASK)) != 0;
}

bool is_alphanumeric(char32_t c) { return is_alphabetic(c) || is_numeric(c); }

bool is_uppercase(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE);
}

bool is_lowercase(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z';
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE);
}

namespace {

// Lowercases UTF-8 text through ICU's root-locale full case mapping.
std::string icu_lower(std::string_view utf8) {
  // No UTF-16 form needs more code units than the UTF-8 form has bytes, so size + 1 always fits.
  std::vector<UChar> in(utf8.size() + 1);
  int32_t in_len = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8(in.data(), static_cast<int32_t>(in.size()), &in_len, utf8.data(),
                static_cast<int32_t>(utf8.size()), &status);
  // On any ICU failure the text is returned unchanged.
  if (U_FAILURE(status)) return std::string(utf8);
  // Full lowercase mapping can lengthen the text, so the buffer allows three units per input unit.
  std::vector<UChar> low(static_cast<std::size_t>(in_len) * 3 + 4);
  status = U_ZERO_ERROR;
  const int32_t low_len =
      u_strToLower(low.data(), static_cast<int32_t>(low.size()), in.data(), in_len, "", &status);
  if (U_FAILURE(status)) return std::string(utf8);
  // One UTF-16 unit never needs more than three UTF-8 bytes.
  std::string out(static_cast<std::size_t>(low_len) * 3 + 4, '\0');
  int32_t out_len = 0;
  status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &out_len, low.data(), low_len, &status);
  if (U_FAILURE(status)) return std::string(utf8);
  out.resize(static_cast<std::size_t>(out_len));
  return out;
}

}  // namespace

std::string to_lower(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return out;
  }
  utf8::append(out, c);
  // Going through the whole-text mapping lets one character lower to several.
  return icu_lower(out);
}

std::string to_lower(std::string_view s) {
  bool ascii = true;
  for (const char ch : s) ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
  // Any non-ASCII byte sends the whole text to ICU, which applies context rules such as final
  // sigma. Pure ASCII is lowered in place.
  if (!ascii) return icu_lower(s);
  std::string out(s);
  for (char& ch : out) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
  }
  return out;
}

std::string_view trim_start(std::string_view s) {
  std::size_t pos = 0;
  while (pos < s.size()) {
    std::size_t next = pos;
    // decode moves next past one scalar value, so pos stops only at character boundaries.
    if (!is_whitespace(decode(s, next))) break;
    pos = next;
  }
  return s.substr(pos);
}

std::string_view trim_end(std::string_view s) {
  std::size_t end = s.size();
  while (end > 0) {
    std::size_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    std::size_t probe = start;
    if (!is_whitespace(decode(s, probe))) break;
    end = start;
  }
  return s.substr(0, end);
}

std::string_view trim(std::string_view s) { return trim_end(trim_start(s)); }

// ---------------------------------------------------------------------------------------------
// Arena

std::string_view Arena::keep(std::string_view text) {
  constexpr std::size_t kLargestBlock = std::size_t{1} << 16;
  // Empty text takes no space.
  if (text.empty()) return {};
  if (text.size() > left_) {
    // Texts over 16 KiB get a block of their own. free_ and left_ keep pointing into the previous
    // block, so its unused tail still serves smaller texts.
    if (text.size() > kLargestBlock / 4) {  // a block of its own; the last block stays in use
      auto& block = blocks_.emplace_back(std::make_unique_for_overwrite<char[]>(text.size()));
      std::memcpy(block.get(), text.data(), text.size());
      return {block.get(), text.size()};
    }
    // Block sizes double from 256 to at most 64 KiB. A text larger than the next size gets a block
    // that fits it exactly.
    const std::size_t size = std::max(next_size_, text.size());
    next_size_ = std::min(next_size_ * 2, kLargestBlock);
    free_ = blocks_.emplace_back(std::make_unique_for_overwrite<char[]>(size)).get();
    left_ = size;
  }
  char* const at = free_;
  std::memcpy(at, text.data(), text.size());
  free_ += text.size();
  left_ -= text.size();
  return {at, text.size()};
}

// ---------------------------------------------------------------------------------------------
// Digests

namespace {

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }

  void absorb(std::uint64_t m) {
    v3 ^= m;
    // Two rounds per message word are the "2" of SipHash-2-4.
    round();
    round();
    v0 ^= m;
  }

  // Four rounds, then a word of the output.
  std::uint64_t squeeze() {
    // These are the "4" rounds of the finalization.
    for (int i = 0; i < 4; ++i) round();
    return v0 ^ v1 ^ v2 ^ v3;
  }
};

std::uint64_t load_le(const char* p, std::size_t n) {
  std::uint64_t word = 0;
  // Reads the 0 to 7 leftover bytes as a little-endian partial word.
  for (std::size_t i = 0; i < n; ++i) {
    word |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
  }
  return word;
}

}  // namespace

Digest siphash_128(std::uint64_t k0, std::uint64_t k1, std::string_view text) {
  // Setting 0xee in v1 selects the 128-bit output variant.
  SipState s{0x736f6d6570736575 ^ k0, 0x646f72616e646f6d ^ k1 ^ 0xee, 0x6c7967656e657261 ^ k0,
             0x7465646279746573 ^ k1};
  const char* p = text.data();
  const std::size_t whole = text.size() & ~std::size_t{7};
  for (std::size_t i = 0; i < whole; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    // SipHash reads its message words little-endian, so big-endian hosts swap them.
    if constexpr (std::endian::native == std::endian::big) word = std::byteswap(word);
    s.absorb(word);
  }
  // The final word holds the length modulo 256 in its top byte over the leftover bytes: for 11
  // bytes, one full word is absorbed, then (11 << 56) with three bytes below.
  s.absorb((std::uint64_t{text.size()} << 56) | load_le(p + whole, text.size() - whole));
  Digest out;
  // Each output half has its own marker: 0xee into v2 before the low word, 0xdd into v1 before the
  // high word.
  s.v2 ^= 0xee;
  out.low = s.squeeze();
  s.v1 ^= 0xdd;
  out.high = s.squeeze();
  return out;
}

Digest digest(std::string_view text) {
  // The key is drawn on the first call only, and a function-local static is initialized once even
  // under concurrent calls. Each half joins two draws of the device.
  static const auto key = [] {
    std::random_device source;
    const auto draw = [&] { return (std::uint64_t{source()} << 32) | source(); };
    return std::array<std::uint64_t, 2>{draw(), draw()};
  }();
  return siphash_128(key[0], key[1], text);
}

}  // namespace text
