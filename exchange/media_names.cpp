/*
 * Ties each media letter to its short name and plural through one table, and takes display names
 * from the store's MediaByLetter. Names go to letters through MediaByName, which reports an
 * unknown one as nullopt; letters go to names or menu places through lookups that throw on a
 * letter they do not know.
 */
#include "exchange/media_names.hpp"

#include <stdexcept>
#include <string>

#include "exchange/ascii_case.hpp"
#include "store/media.hpp"

namespace pwk::exchange {

namespace {

struct Names {
  char letter;
  std::string_view name;
  std::string_view plural;
};

constexpr std::array<Names, 5> kNames = {{
    {'D', "cd", "Compact Discs"},
    {'C', "tape", "Cassette Tapes"},
    {'8', "8track", "8-Track Tapes"},
    {'A', "album", "Albums"},
    {'W', "wish", "Wish List"},
}};

const Names& NamesOf(char letter) {
  for (const Names& names : kNames)
    if (names.letter == letter) return names;
  throw std::invalid_argument("no media type for this letter");
}

}  // namespace

std::optional<char> MediaByName(std::string_view name) {
  for (const Names& names : kNames) {
    if (SameIgnoringCase(name, names.name) ||
        SameIgnoringCase(name, MediaByLetter(names.letter).display_name) ||
        SameIgnoringCase(name, names.plural))
      return names.letter;
  }
  return std::nullopt;
}

std::string KnownMediaNames() {
  std::string text;
  for (size_t i = 0; i < kNames.size(); ++i) {
    // The last name gets " or " before it and the middle ones a comma: with five names, i = 4
    // gives "album or wish".
    if (i > 0) text += i + 1 == kNames.size() ? " or " : ", ";
    text += kNames[i].name;
  }
  text += " (or ";
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (i > 0) text += ", ";
    const std::string_view singular = MediaByLetter(kNames[i].letter).display_name;
    text += singular;
    // "Compact Disc(s)"; the Wish List is one name for both.
    if (kNames[i].plural != singular) text += "(s)";
  }
  text += "), in any case";
  return text;
}

std::string UnknownMedia(std::string_view name) {
  return "unknown media \"" + std::string(name) + "\": use " + KnownMediaNames();
}

std::string_view MediaName(char letter) {
  return NamesOf(letter).name;
}

std::string_view MediaPlural(char letter) {
  return NamesOf(letter).plural;
}

// Callers index their five-file arrays by this: 'A' gives 3, and an unknown letter throws instead
// of giving an index past the end.
size_t MenuIndex(char letter) {
  for (size_t i = 0; i < kMenuOrder.size(); ++i)
    if (kMenuOrder[i] == letter) return i;
  throw std::invalid_argument("no media type for this letter");
}

}  // namespace pwk::exchange
