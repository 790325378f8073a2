#pragma once

namespace pwk {

class Console;
struct Catalogue;

// Bars of the four collection sizes; returns on Enter.
void CollectionGraph(Catalogue& cat);

// The bar of one count at the cursor, then a line end: fifty cells stand for scale
// entries (ten entries to a cell at 500).
void DrawBar(Console& con, long count, long scale = 500);

}  // namespace pwk
