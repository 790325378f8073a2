// Media names: one set of names taken everywhere, and the list given for one it does not
// know.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "exchange/media_names.hpp"

namespace pwk::exchange {
namespace {

TEST(MediaByName, ShortSingularAndPluralNamesInAnyCase) {
  const struct {
    std::string name;
    std::optional<char> letter;
  } cases[] = {
      {"cd", 'D'},
      {"CD", 'D'},
      {"Compact Disc", 'D'},
      {"Compact Discs", 'D'},
      {"COMPACT DISCS", 'D'},
      {"tape", 'C'},
      {"cassette tapes", 'C'},
      {"8track", '8'},
      {"8-TRACK TAPE", '8'},
      {"8-Track Tapes", '8'},
      {"album", 'A'},
      {"ALBUMS", 'A'},
      {"wish", 'W'},
      {"wish list", 'W'},
      {"vhs", std::nullopt},
      {"", std::nullopt},
      {"cds", std::nullopt},
      {"Compact Disc ", std::nullopt},  // callers trim; a name is taken whole
      {"albumss", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(MediaByName(c.name), c.letter) << '"' << c.name << '"';
}

TEST(MediaByName, EveryMediaIsKnownByEachOfItsNames) {
  for (char letter : kMenuOrder) {
    EXPECT_EQ(MediaByName(MediaName(letter)), letter);
    EXPECT_EQ(MediaByName(MediaPlural(letter)), letter);
  }
}

TEST(UnknownMedia, NamesTheNamesTaken) {
  EXPECT_EQ(UnknownMedia("vhs"),
            "unknown media \"vhs\": use cd, tape, 8track, album or wish (or Compact Disc(s), "
            "Cassette Tape(s), 8-Track Tape(s), Album(s), Wish List), in any case");
}

}  // namespace
}  // namespace pwk::exchange
