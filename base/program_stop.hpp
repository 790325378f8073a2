#pragma once
// How the program ends early: a run-time error, Ctrl-Break or a terminating signal.
// Each unwinds to the program's top level as a ProgramStop, which writes the message,
// restores the terminal and exits.

#include <functional>
#include <source_location>
#include <string>
#include <string_view>

namespace pwk {

inline constexpr int kExitBreak = 255;

struct ProgramStop {
  int exit_code = 0;
  std::string message;  // "Runtime error NNN at XXXX:YYYY." or empty
  // What the error met, in plain words, for standard error only: "cannot open for
  // reading: /path/ETDATA.DAT: No such file or directory". Empty when there is nothing
  // more to say.
  std::string detail;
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

// "operation: path: host error text", the detail line of a host error (errno).
std::string HostErrorDetail(std::string_view operation, std::string_view path, int error);

// A wait on something outside the program (a printer that takes no more bytes, a spooler
// still at work) calls PollStop every few milliseconds: the hook the program's top level
// installs throws the ProgramStop of a Ctrl-C or a terminating signal that came meanwhile,
// so no outside program can hold this one. Without a hook a wait goes on.
void SetStopPoll(std::function<void()> poll);
void PollStop();

// Follows every file and printer operation: error 0 passes; any other number stops the
// program with its run-time error message and the detail.
void IoCheck(int error, std::string detail,
             const std::source_location& where = std::source_location::current());

}  // namespace pwk
