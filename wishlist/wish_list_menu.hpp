#pragma once

namespace pwk {

struct Catalogue;

// The wish list's own menu: four collection screens on \PWK\WISHFILE.DAT.
void WishListMenu(Catalogue& cat);

}  // namespace pwk
