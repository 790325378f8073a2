#pragma once

#include "base/clock.hpp"
#include "host/settings.hpp"

namespace pwk {

class Console;

// The catalogue from its first screen to its normal end. The catalogue that the main menu
// and its screens work on is made once the start-up screens and the first-run setup are
// done, so that the date it keeps is read then.
void RunCatalogue(Console& con, const Clock& clock, host::Settings settings);

}  // namespace pwk
