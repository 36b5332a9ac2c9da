// The parser's entry: a whole Rust file into the records of syntax.hpp.
//
// Which files parse and how they split into items decide what the survey sees, so the grammar is
// current Rust's, rule for rule: where a struct literal may stand, how operators bind, which
// constructs are kept as unparsed ("verbatim") tokens. The parser keeps no syntax tree: while it
// checks the grammar it records the spacing of each syntax token (multi-character operators
// joined), the edits where the printed form differs from the source, the call sites, and the items
// the survey walks. Of an expression it keeps the shape only until the outermost expression is
// read, to find where printing adds parentheses (parens.hpp).
#include <algorithm>
#include <string>

#include "lexer.hpp"
#include "state.hpp"

namespace rust::parser {

Parser::Parser(File& file)
    : file_(file), tokens_(file.tokens.tokens().data()), token_count_(file.tokens.size()) {
  file_.marks.assign(token_count_, 0);
}

bool Parser::parse() {
  pos_ = 0;
  end_ = token_count_;
  file_.attr_first = static_cast<std::uint32_t>(file_.attrs.size());
  if (!inner_attrs(true)) return false;
  file_.attr_count = static_cast<std::uint32_t>(file_.attrs.size()) - file_.attr_first;
  if (!item_list(&Parser::item, file_.root_first, file_.root_count)) return false;
  apply_verbatim();
  return true;
}

Failure Parser::failure() const {
  return failure_.token != kNoToken ? failure_ : Failure{pos_, Expected::Nothing, {}};
}

[[gnu::cold, gnu::noinline]] bool Parser::fail_at(std::uint32_t token, Expected expected,
                                                  std::string_view spelling) {
  if (failure_.token == kNoToken || token > failure_.token) {
    failure_ = Failure{token, expected, spelling};
  }
  return false;
}

bool Parser::fail_close() {
  return fail(Expected::Token, end_ < token_count_ ? close_char(tokens_[end_].delim()) : "");
}

bool Parser::fail_punct(char c) {
  // The punctuation and delimiter characters, each a static text of its own.
  static constexpr std::string_view kPunctuation = "~!@#$%^&*-=+|;:,<.>/?'()[]{}";
  const std::size_t at = kPunctuation.find(c);
  return fail(Expected::Token, kPunctuation.substr(at == kPunctuation.npos ? 0 : at, 1));
}

void Parser::apply_verbatim() {
  std::sort(verbatim_ranges_.begin(), verbatim_ranges_.end(),
            [](const TokenRange& a, const TokenRange& b) { return a.first < b.first; });
  std::uint32_t done = 0;  // tokens before this one are marked or outside every range
  for (const TokenRange& r : verbatim_ranges_) {
    for (std::uint32_t i = std::max(r.first, done); i < r.last; ++i) {
      file_.marks[i] |= kMarkVerbatim;
    }
    done = std::max(done, r.last);
  }
  verbatim_ranges_.clear();
}

void Parser::close_list(std::size_t base, std::uint32_t& first, std::uint32_t& count) {
  first = static_cast<std::uint32_t>(file_.item_lists.size());
  count = static_cast<std::uint32_t>(item_stack_.size() - base);
  file_.item_lists.insert(file_.item_lists.end(),
                          item_stack_.begin() + static_cast<std::ptrdiff_t>(base),
                          item_stack_.end());
  item_stack_.resize(base);
}

namespace {

// The message of each failure, indexed by Expected.
constexpr std::string_view kFailureTexts[] = {
#define FAILURE(name, text) text,
#include "failures.def"
#undef FAILURE
};

// The message of a failure: what was expected, or why what was there is refused; the spelling of
// an expected token stands in for the `{}` of its text.
std::string message(const Failure& failure) {
  const std::string_view text = kFailureTexts[static_cast<std::size_t>(failure.expected)];
  const std::size_t hole = text.find("{}");
  if (hole == text.npos) return std::string(text);
  std::string out(text.substr(0, hole));
  out += failure.spelling;
  out += text.substr(hole + 2);
  return out;
}

// The byte offset in the lexed text of token `token`, or the text's end past the last token. The
// text of a doc comment's identifier and string lies in the buffer's own text; the punctuation
// before them covers the comment in the source.
std::uint32_t offset_of(const TokenBuffer& tokens, std::uint32_t token) {
  if (token >= tokens.size()) return static_cast<std::uint32_t>(tokens.source().size());
  while (token > 0 && tokens[token].synthetic()) --token;
  return tokens[token].begin;
}

}  // namespace
}  // namespace rust::parser

namespace rust {

SourcePosition source_position(std::string_view text, std::uint32_t offset) {
  const std::string_view before = text.substr(0, offset);
  const std::size_t line_end = before.rfind('\n');
  const std::string_view line = line_end == before.npos ? before : before.substr(line_end + 1);
  SourcePosition at;
  at.line = 1 + static_cast<std::uint32_t>(std::count(before.begin(), before.end(), '\n'));
  // A character begins at every byte but the continuation bytes of UTF-8; a byte-order mark
  // before the first line is none of its characters.
  at.column = 1 + static_cast<std::uint32_t>(std::count_if(line.begin(), line.end(), [](char c) {
                return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
              }));
  if (at.line == 1 && line.starts_with("\xEF\xBB\xBF")) --at.column;
  return at;
}

std::expected<void, ParseError> parse_file(std::string_view source, File& file) {
  const std::string_view lexed_text = strip_file_prelude(source);
  const auto prelude = static_cast<std::uint32_t>(lexed_text.data() - source.data());
  file.clear();
  if (auto lexed = lex(lexed_text, file.tokens); !lexed) {
    return std::unexpected(ParseError{prelude + lexed.error().offset, lexed.error().message});
  }
  parser::Parser parser(file);
  if (!parser.parse()) {
    const parser::Failure failure = parser.failure();
    return std::unexpected(ParseError{prelude + parser::offset_of(file.tokens, failure.token),
                                      parser::message(failure)});
  }
  // Both are mostly recorded in order already; a stable sort of a sorted range would change
  // nothing but still allocate its buffer.
  const auto by_first = [](const Edit& a, const Edit& b) {
    return a.first != b.first ? a.first < b.first : a.last > b.last;
  };
  if (!std::is_sorted(file.edits.begin(), file.edits.end(), by_first)) {
    std::stable_sort(file.edits.begin(), file.edits.end(), by_first);
  }
  const auto by_position = [](const CallSite& a, const CallSite& b) {
    return a.position < b.position;
  };
  if (!std::is_sorted(file.calls.begin(), file.calls.end(), by_position)) {
    std::stable_sort(file.calls.begin(), file.calls.end(), by_position);
  }
  return {};
}

std::expected<File, ParseError> parse_file(std::string_view source) {
  File file;
  if (auto parsed = parse_file(source, file); !parsed) {
    return std::unexpected(std::move(parsed.error()));
  }
  return file;
}

}  // namespace rust
