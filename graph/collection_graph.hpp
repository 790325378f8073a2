#pragma once

namespace pwk {

// Bars of the four collection sizes; returns on Enter.
void CollectionGraph();

// The bar of one count at the cursor, ten entries to a cell, then a line end.
void DrawBar(int count);

}  // namespace pwk
