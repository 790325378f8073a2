#pragma once
// How the program ends early: a run-time error, Ctrl-Break or a terminating signal.
// Each unwinds to main as a ProgramStop, which restores the terminal and exits.

#include <source_location>
#include <string>

namespace pwk {

inline constexpr int kExitBreak = 255;

struct ProgramStop {
  int exit_code = 0;
  std::string message;  // "Runtime error NNN at XXXX:YYYY." or empty
};

// Run-time error numbers.
inline constexpr int kErrFileNotFound = 2;
inline constexpr int kErrPathNotFound = 3;
inline constexpr int kErrAccessDenied = 5;
inline constexpr int kErrDiskWrite = 101;
inline constexpr int kErrDriveNotReady = 152;
inline constexpr int kErrDeviceWrite = 160;
inline constexpr int kErrDeviceRead = 161;
inline constexpr int kErrGeneralFailure = 162;

// "Runtime error 002 at 1A2B:0040." for a call site.
std::string RuntimeErrorMessage(int number, const std::source_location& where);

// Follows every file and printer operation: error 0 passes; any other number writes
// the run-time error message at the cursor and stops the program with it.
void IoCheck(int error, const std::source_location& where = std::source_location::current());

}  // namespace pwk
