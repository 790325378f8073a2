#pragma once
// COMMAND.COM: the small command interpreter the installer hands its command lines to.
// It knows COPY, CLS and DIR/W and answers as a DOS interpreter does.

#include <csignal>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_paths.hpp"

namespace pwk::command {

// Where the interpreter's messages go: standard output in the program, a string in tests.
using Output = std::function<void(std::string_view)>;

inline constexpr int kSucceeded = 0;
inline constexpr int kFailed = 1;
// Ctrl-C ended the command; the program then ends by the signal itself.
inline constexpr int kInterrupted = -1;

// Set by Ctrl-C (SIGINT); a copy in progress notices it between two blocks.
extern volatile std::sig_atomic_t gInterrupted;

// The arguments after the program name, as the installer passes them: "/C", "Copy",
// "PWK.EXE", "C:\PWK". They are joined at blanks and read as one command line.
int RunCommandLine(const host::DriveMap& drives, const std::vector<std::string>& args,
                   const Output& out);

// COPY source target: a file into a directory or onto a file.
int CopyCommand(const host::DriveMap& drives, std::string_view source, std::string_view target,
                const Output& out);
// DIR/W: a wide listing of the working directory.
int WideListing(const host::DriveMap& drives, const Output& out);

// A message line as DOS writes it: the text and 13 10.
void Say(const Output& out, std::string_view text);

}  // namespace pwk::command
