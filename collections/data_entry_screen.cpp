#include "collections/data_entry_screen.hpp"

namespace pwk {

void DataEntryScreen() {}  // not built yet

}  // namespace pwk
