#include "json.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

#include "text.hpp"

namespace json {

namespace {

bool needs_escape(char c) { return static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\'; }

// The offset of the first byte at or after `from` that needs an escape (a byte below 0x20, '"'
// or '\'), or the size of `s`. Eight bytes are tested at once: in each test the lowest flagged
// byte is exactly the first that matches, since no byte below it borrows.
std::size_t next_escape(std::string_view s, std::size_t from) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  const auto below = [](std::uint64_t w, std::uint64_t n) { return (w - kOnes * n) & ~w; };
  std::size_t i = from;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, s.data() + i, 8);
    if constexpr (std::endian::native == std::endian::big) word = std::byteswap(word);
    const std::uint64_t flagged =
        (below(word, 0x20) | below(word ^ (kOnes * '"'), 1) | below(word ^ (kOnes * '\\'), 1)) &
        kHighs;
    if (flagged != 0) return i + static_cast<std::size_t>(std::countr_zero(flagged) / 8);
  }
  while (i < s.size() && !needs_escape(s[i])) ++i;
  return i;
}

}  // namespace

void quote(std::string_view s, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t run = 0;  // start of the characters not yet written, which need no escape
  for (std::size_t i = next_escape(s, 0); i < s.size(); i = next_escape(s, run)) {
    const char c = s[i];
    const auto byte = static_cast<unsigned char>(c);
    out.append(s.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += "\\u00";
        out += kHex[byte >> 4];
        out += kHex[byte & 0xf];
    }
  }
  out.append(s.data() + run, s.size() - run);
  out += '"';
}

std::size_t PrettyWriter::begin(char open) {
  prefix();
  const std::size_t offset = out_.size();
  out_ += open;
  filled_.push_back(false);
  return offset;
}

void PrettyWriter::repeat(std::string_view value) {
  prefix();
  out_ += value;
}

void PrettyWriter::end(char close) {
  const bool filled = filled_.back();
  filled_.pop_back();
  if (filled) newline();
  out_ += close;
}

void PrettyWriter::key(std::string_view name) {
  prefix();
  put_string(name);
  out_ += ": ";
  after_key_ = true;
}

void PrettyWriter::text(std::string_view s) {
  prefix();
  put_string(s);
}

void PrettyWriter::texts(const std::vector<std::string>& items) {
  begin('[');
  for (const std::string& item : items) text(item);
  end(']');
}

void PrettyWriter::boolean(bool b) {
  prefix();
  out_ += b ? "true" : "false";
}

void PrettyWriter::count(std::size_t n) {
  prefix();
  out_ += std::to_string(n);
}

// Before a value: nothing right after its key; otherwise the separator and the value's own line.
void PrettyWriter::prefix() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (filled_.empty()) return;
  if (filled_.back()) out_ += ',';
  filled_.back() = true;
  newline();
}

void PrettyWriter::newline() {
  out_ += '\n';
  out_.append(2 * filled_.size(), ' ');
}

void PrettyWriter::put_string(std::string_view s) {
  std::string repaired;
  if (!text::is_utf8(s)) {
    ok_ = false;
    repaired = text::lossy(s);
    s = repaired;
  }
  quote(s, out_);
}

}  // namespace json
