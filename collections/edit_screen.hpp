#pragma once

namespace pwk {

struct Catalogue;

// Changes or deletes one entry of the bound collection, found by its title.
void EditScreen(Catalogue& cat);

}  // namespace pwk
