#pragma once

namespace pwk {

struct Catalogue;

// Adds entries to the bound collection, one per pass; returns on Esc at the next-entry prompt.
void DataEntryScreen(Catalogue& cat);

}  // namespace pwk
