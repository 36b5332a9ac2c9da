// The keywords of Rust as the lexer tags identifier tokens with them (parser/keywords.def lists
// them, with the class the parser gives each).
#pragma once

#include <cstdint>

namespace rust {

enum class Keyword : std::uint8_t {
  None,  // not a keyword (or a raw identifier)
#define KEYWORD(name, spelling, kind) name,
#include "parser/keywords.def"
#undef KEYWORD
};

}  // namespace rust
