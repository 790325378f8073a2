#pragma once

#include "base/clock.hpp"
#include "collections/printout_banner.hpp"

namespace pwk {

class EntryStore;
struct Catalogue;
struct MediaType;
struct OwnerProfile;

// Prints the media's collection ordered by the artist's first three characters, with the
// owner's address.
void AlphabeticalPrintout(Catalogue& cat, const MediaType& media);

// The printout's bytes: the banner with the date and the media's name, slots 1..count of
// the store in printing order, then the total and the owner's address, into the sink a
// piece at a time.
void WritePrintout(const EntryStore& store, int count, const MediaType& media, const Date& date,
                   const OwnerProfile& owner, const ByteSink& sink);

}  // namespace pwk
