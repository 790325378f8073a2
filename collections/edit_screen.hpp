#pragma once

namespace pwk {

// Changes or deletes one entry of the bound collection, found by its title.
void EditScreen();

}  // namespace pwk
