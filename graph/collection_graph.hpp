#pragma once

namespace pwk {

// Bars of the four collection sizes; returns on Enter.
void CollectionGraph();

}  // namespace pwk
