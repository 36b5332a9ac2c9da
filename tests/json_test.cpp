#include "json.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

// Text is passed over a word at a time where it needs no escape: every ASCII character and a few
// longer ones, at every place in and around a word, in texts of every length around one and two
// words, are written as the JSON library writes them.
TEST(Json, QuoteEscapesEveryCharacterWhereverItStands) {
  std::vector<std::string> characters;
  for (int c = 0; c < 0x80; ++c) characters.emplace_back(1, static_cast<char>(c));
  for (const char* other : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}) {
    characters.emplace_back(other);
  }
  for (std::size_t length = 1; length <= 20; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      for (const std::string& character : characters) {
        std::string text(length, 'a');
        text.replace(at, 1, character);
        // A second escape in the same word.
        if (const std::size_t second = at + character.size() + 2; second < text.size()) {
          text[second] = '"';
        }
        std::string out;
        json::quote(text, out);
        ASSERT_EQ(out, nlohmann::json(text).dump())
            << "length " << length << ", character " << static_cast<int>(character[0]) << " at "
            << at;
      }
    }
  }
}

}  // namespace
