#pragma once

namespace pwk {

// The menu of the collection bound in CurrentMedia; returns on Esc or 0.
void CollectionMenu();

}  // namespace pwk
