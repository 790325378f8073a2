#pragma once
// A program's life on the terminal: the console set up, the body run, and on every way
// out (normal end, run-time error, Ctrl-Break, SIGHUP, SIGTERM) the terminal restored
// before the message is repeated on standard error.

#include <functional>

namespace pwk {

class Console;

// Runs the body on a console shown in the terminal; returns the exit code.
int RunOnTerminal(const char* program_name, const std::function<void(Console&)>& body);

}  // namespace pwk
