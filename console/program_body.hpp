#pragma once
// A program's body and the way it ends, apart from the terminal: what both the program's
// top level and the tests run a screen through.

#include <functional>

#include "base/program_stop.hpp"
#include "console/console.hpp"

namespace pwk {

// Runs the body; a stop it ends with is returned (exit code 0 and no message when it
// returns). A run-time error's message is written on the console at the cursor first,
// where the program stood when it met the error.
ProgramStop RunBody(Console& console, const std::function<void()>& body);

}  // namespace pwk
