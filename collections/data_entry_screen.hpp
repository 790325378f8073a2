#pragma once

namespace pwk {

// Adds entries to the bound collection, one per pass; returns on Esc at the next-entry prompt.
void DataEntryScreen();

}  // namespace pwk
