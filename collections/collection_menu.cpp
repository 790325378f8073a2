#include "collections/collection_menu.hpp"

namespace pwk {

void CollectionMenu() {}  // not built yet

}  // namespace pwk
