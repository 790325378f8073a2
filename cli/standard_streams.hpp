#pragma once
// The command's standard input, output and error as a shell may hand them over: closed
// (2>&-), full (2>/dev/full) or a pipe nobody reads any more.

#include <string_view>

namespace pwk::cli {

// Gives a closed standard descriptor /dev/null, opened so that using it fails as a closed
// one does (EBADF): a file the command opens later can never take its number and receive
// its messages.
void TakeClosedStandardDescriptors();

// Writes a message on standard error; one that cannot be written is given up silently.
void SayOnStandardError(std::string_view message);

// Writes text on standard output and flushes it; false when it could not be written whole,
// after saying so on standard error.
bool WriteStandardOutput(std::string_view text);

}  // namespace pwk::cli
