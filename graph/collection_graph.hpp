#pragma once

namespace pwk {

class Console;
struct Catalogue;

// Bars of the four collection sizes; returns on Enter.
void CollectionGraph(Catalogue& cat);

// The bar of one count at the cursor, ten entries to a cell, then a line end.
void DrawBar(Console& con, long count);

}  // namespace pwk
