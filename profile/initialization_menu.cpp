#include "profile/initialization_menu.hpp"

namespace pwk {

void InitializationMenu() {}  // not built yet

}  // namespace pwk
