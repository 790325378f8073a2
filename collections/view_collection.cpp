#include "collections/view_collection.hpp"

namespace pwk {

void ViewCollection() {}  // not built yet

}  // namespace pwk
