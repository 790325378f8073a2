#pragma once

namespace pwk {

struct Catalogue;
struct MediaType;

// Adds entries to the media's collection, one per pass; returns on Esc at the next-entry
// prompt.
void DataEntryScreen(Catalogue& cat, const MediaType& media);

}  // namespace pwk
