#pragma once
// Media as named on the command line and in files, the same everywhere: the short names
// (cd, tape, 8track, album, wish), the display names ("Compact Disc") and their plurals
// ("Compact Discs", the summary's own words), in any case.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace pwk::exchange {

// The main menu's order, top to bottom: Compact Disc, Cassette Tape, 8-Track Tape, Album,
// Wish List.
inline constexpr std::array<char, 5> kMenuOrder = {'D', 'C', '8', 'A', 'W'};

// The media letter of a name; nullopt for a name it does not know.
std::optional<char> MediaByName(std::string_view name);
// The names MediaByName takes, for a message: "cd, tape, 8track, album or wish (or
// Compact Disc(s), ...), in any case".
std::string KnownMediaNames();
// What to say of a name MediaByName does not know: `unknown media "vhs": use ...`.
std::string UnknownMedia(std::string_view name);
// The short name of a media letter: what export writes and import reads.
std::string_view MediaName(char letter);
// "Compact Discs", "Wish List": a media's entries spoken of as a whole.
std::string_view MediaPlural(char letter);
// The position of a letter in kMenuOrder.
size_t MenuIndex(char letter);

}  // namespace pwk::exchange
