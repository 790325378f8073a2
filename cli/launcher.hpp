#pragma once
// platterwick without a subcommand: the installer where no drive has \PWK yet, then the
// catalogue, started from the installed \PWK.

#include <filesystem>
#include <string>

#include "host/settings.hpp"

namespace pwk::cli {

// The folder that holds PWK.EXE, INSTALL.EXE, README.EXE and COMMAND.COM for a platterwick
// program at `program`: beside it (the build's dist folder, an unpacked archive), else
// ../lib/platterwick (an installed prefix). Empty when neither holds all four.
std::filesystem::path ProgramsFolder(const std::filesystem::path& program);

// The drive whose \PWK the programs work on: `chosen` ('C' or 'D') when it has one, else,
// with none chosen (0), C when it has one, else D; 0 when there is none.
char InstalledDrive(const host::DriveMap& drives, char chosen);

// The line that says so: the \PWK folders looked for and the command that installs.
std::string NotInstalledMessage(const host::DriveMap& drives, char drive);

// Runs the installer where the drives to look at (`drive`, or C and D when it is 0) have
// no \PWK, then replaces this process with PWK.EXE in the first \PWK found. Returns only
// when that cannot be done: the exit status. The programs get the environment that this
// one was started with, but for the drive roots, made absolute.
int InstallThenStart(char drive, host::Settings settings);

}  // namespace pwk::cli
