#include "collections/edit_screen.hpp"

namespace pwk {

void EditScreen() {}  // not built yet

}  // namespace pwk
