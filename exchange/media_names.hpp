#pragma once
// Media as named on the command line and in files: cd, tape, album, 8track, wish, or the
// display names ("Compact Disc", ...), in any case.

#include <array>
#include <optional>
#include <string_view>

namespace pwk::exchange {

// The main menu's order, top to bottom: Compact Disc, Cassette Tape, 8-Track Tape, Album,
// Wish List.
inline constexpr std::array<char, 5> kMenuOrder = {'D', 'C', '8', 'A', 'W'};

// The media letter of a name; nullopt for a name it does not know.
std::optional<char> MediaByName(std::string_view name);
// The short name of a media letter: what export writes and import reads.
std::string_view MediaName(char letter);
// "Compact Discs", "Wish List": a media's entries spoken of as a whole.
std::string_view MediaPlural(char letter);
// The position of a letter in kMenuOrder.
size_t MenuIndex(char letter);

}  // namespace pwk::exchange
