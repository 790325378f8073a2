#include "wishlist/wish_list_menu.hpp"

namespace pwk {

void WishListMenu() {}  // not built yet

}  // namespace pwk
