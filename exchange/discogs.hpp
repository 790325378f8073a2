#pragma once
// What a Discogs collection export means for the catalogue.

#include <optional>
#include <string>
#include <string_view>

namespace pwk::exchange {

// The artist without Discogs's disambiguation numbers: each " (N)" ending a name, wherever
// the name stands ("Kate Bush (2), Peter Gabriel (3)" is "Kate Bush, Peter Gabriel").
std::string WithoutDisambiguation(std::string_view artist);

// The media of a Format field, which names its medium first ("Vinyl, LP, Album",
// "2xCD, Album", "Reel-To-Reel, 7\""): the first medium name in it, without its Nx count,
// passing over Box Set and All Media. CD, CDr, SACD are Compact Discs; Cassette is
// Cassette Tapes; Vinyl, Shellac, Flexi-disc, Lathe Cut, Acetate are Albums; 8-Track
// Cartridge is 8-Track Tapes. nullopt for any other medium (Reel-To-Reel, DAT, File, DVD)
// and for a Format that names none.
std::optional<char> MediaOfFormat(std::string_view format);

}  // namespace pwk::exchange
