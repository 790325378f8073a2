#pragma once

namespace pwk {

struct Catalogue;

// The catalogue from its first screen to its normal end.
void RunCatalogue(Catalogue& cat);

}  // namespace pwk
