// UTF-8 text helpers shared by the reports and surveys: validation, lossy conversion of file
// names, counting and padding by Unicode scalar values, and Unicode character properties (ICU).
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace text {

/// A temporary `std::string` given to a function that returns a view into its text argument:
/// such a function has a deleted overload `f(TemporaryString auto&&)`, so a view into a temporary
/// cannot compile, while a literal or a named string still takes the `std::string_view` one.
template <typename T>
concept TemporaryString = std::same_as<T, std::string>;

/// Whether `bytes` is well-formed UTF-8 (no surrogates, no overlong forms, at most U+10FFFF).
bool is_utf8(std::string_view bytes);

/// `bytes` with every ill-formed sequence replaced by U+FFFD, one replacement per maximal
/// ill-formed subpart (the usual lossy conversion).
std::string lossy(std::string_view bytes);

/// Decodes the scalar value at `pos` of valid UTF-8 text and advances `pos` past it.
char32_t decode(std::string_view text, std::size_t& pos);

/// The number of Unicode scalar values in valid UTF-8 text.
std::size_t char_count(std::string_view text);

/// `value` followed by spaces up to `width` scalar values; a longer value is returned whole.
std::string pad_right(std::string_view value, std::size_t width);

/// Spaces up to `width` scalar values, then `value`; a longer value is returned whole.
std::string pad_left(std::string_view value, std::size_t width);

/// Whether `text` holds a control character: U+0000 to U+001F or U+007F to U+009F.
bool has_control(std::string_view text);

/// `text` with every control character (U+0000 to U+001F, U+007F to U+009F) written as Rust
/// escapes it, `\u{1b}`: lower-case hexadecimal without leading zeros; every other character is
/// copied unchanged. Text taken from the input (a file name, a signature, a keystone's module
/// path) goes through it before it enters a report, so that it cannot move the cursor, erase a
/// line or change colours on the reader's terminal.
std::string escape_controls(std::string_view text);

/// Every occurrence of `from` replaced by `to`, scanning from the left without overlap.
std::string replace_all(std::string_view haystack, std::string_view from, std::string_view to);

/// Storage for many small texts that live and go together: each kept text is copied into large
/// blocks, where it never moves, and all of them are freed at once with the arena.
class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  /// A copy of `text`, valid while the arena lives.
  std::string_view keep(std::string_view text);

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;  // the unused end of the last block
  std::size_t left_ = 0;
  std::size_t next_size_ = 256;  // blocks grow to a limit, so a small arena stays small
};

/// A 128-bit digest of a text, for telling texts apart without keeping them.
struct Digest {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  bool operator==(const Digest&) const = default;
};

/// SipHash-2-4 with its 128-bit output under a key drawn at random once per process: two texts
/// have the same digest only by a chance of 2^-128, and none can be made to collide on purpose.
Digest digest(std::string_view text);

/// SipHash-2-4 with its 128-bit output under the key whose little-endian halves are k0 and k1.
Digest siphash_128(std::uint64_t k0, std::uint64_t k1, std::string_view text);

// Unicode properties, as the Rust standard library defines them for `char`.
bool is_whitespace(char32_t c);    // White_Space
bool is_alphabetic(char32_t c);    // Alphabetic
bool is_numeric(char32_t c);       // general category Nd, Nl or No
bool is_alphanumeric(char32_t c);  // alphabetic or numeric
bool is_uppercase(char32_t c);     // Uppercase
bool is_lowercase(char32_t c);     // Lowercase

/// The full lowercase mapping of one character (may be several characters).
std::string to_lower(char32_t c);

/// The whole text lowercased, with the context-sensitive rules of full case mapping.
std::string to_lower(std::string_view text);

/// `text` with leading (and for `trim`, also trailing) white space removed; a view into `text`,
/// so a temporary text is refused.
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);
std::string_view trim(std::string_view text);
std::string_view trim_start(TemporaryString auto&& text) = delete;
std::string_view trim_end(TemporaryString auto&& text) = delete;
std::string_view trim(TemporaryString auto&& text) = delete;

}  // namespace text
