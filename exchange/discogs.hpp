#pragma once
// What a Discogs collection export means for the catalogue.

#include <optional>
#include <string_view>

namespace pwk::exchange {

// The artist without Discogs's trailing disambiguation number: "Nirvana (2)" is "Nirvana".
std::string_view WithoutDisambiguation(std::string_view artist);

// The media of a Format field ("2xCD, Album", "Vinyl, LP, Album, RE", "Cassette, Album"):
// the first of its comma- or plus-separated words that names one. CD, CDr (with any
// count, 2xCD) are Compact Discs; Cassette is Cassette Tapes; Vinyl, LP, 12", 10", 7" are
// Albums; 8-Track Cartridge is 8-Track Tapes. nullopt for any other (File, DVD...).
std::optional<char> MediaOfFormat(std::string_view format);

}  // namespace pwk::exchange
