#pragma once

namespace pwk {

struct Catalogue;

// The menu of the collection bound in the catalogue's CurrentMedia; returns on Esc or 0.
void CollectionMenu(Catalogue& cat);

}  // namespace pwk
