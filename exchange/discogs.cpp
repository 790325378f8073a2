#include "exchange/discogs.hpp"

#include <array>

#include "exchange/ascii_case.hpp"

namespace pwk::exchange {

namespace {

struct FormatWord {
  std::string_view word;
  char media;
};

constexpr std::array<FormatWord, 9> kFormatWords = {{
    {"CD", 'D'},
    {"CDr", 'D'},
    {"Cassette", 'C'},
    {"Vinyl", 'A'},
    {"LP", 'A'},
    {"12\"", 'A'},
    {"10\"", 'A'},
    {"7\"", 'A'},
    {"8-Track Cartridge", '8'},
}};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::optional<char> MediaOfWord(std::string_view word) {
  word = Trimmed(word);
  // A count of items in front: 2xCD, 3xVinyl.
  size_t digits = 0;
  while (digits < word.size() && IsDigit(word[digits])) ++digits;
  if (digits > 0 && digits < word.size() && (word[digits] == 'x' || word[digits] == 'X'))
    word.remove_prefix(digits + 1);
  for (const FormatWord& known : kFormatWords)
    if (SameIgnoringCase(word, known.word)) return known.media;
  return std::nullopt;
}

}  // namespace

std::string_view WithoutDisambiguation(std::string_view artist) {
  if (artist.size() < 4 || artist.back() != ')') return artist;
  size_t open = artist.size() - 2;
  while (open > 0 && IsDigit(artist[open])) --open;
  if (artist[open] != '(' || open == artist.size() - 2 || open < 1 || artist[open - 1] != ' ')
    return artist;
  return artist.substr(0, open - 1);
}

std::optional<char> MediaOfFormat(std::string_view format) {
  while (!format.empty()) {
    const size_t end = format.find_first_of(",+");
    if (std::optional<char> media = MediaOfWord(format.substr(0, end))) return media;
    if (end == std::string_view::npos) break;
    format.remove_prefix(end + 1);
  }
  return std::nullopt;
}

}  // namespace pwk::exchange
