#pragma once

namespace pwk {

// The catalogue from its first screen to its normal end.
void RunCatalogue();

}  // namespace pwk
