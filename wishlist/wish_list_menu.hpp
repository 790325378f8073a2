#pragma once

namespace pwk {

// The wish list's own menu: four collection screens on \PWK\WISHFILE.DAT.
void WishListMenu();

}  // namespace pwk
