#pragma once

namespace pwk {

struct Catalogue;

// Lists the bound collection ordered by the artist's first two characters, sixteen to a page.
void ViewCollection(Catalogue& cat);

}  // namespace pwk
