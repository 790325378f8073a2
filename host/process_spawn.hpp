#pragma once
// Starting another program: the words of a command line, and the child process with its
// standard files, working directory and signal handling set up, without a shell unless
// the caller starts one. One place for the printer spooler, the command interpreter and
// the installer the launcher starts.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/unique_fd.hpp"

namespace pwk::host {

// The words of a command line as DOS reads them: parted at blanks and tabs.
std::vector<std::string> SplitAtBlanks(std::string_view line);

struct SpawnRequest {
  // What a standard file of the child is: this program's own, a descriptor, or /dev/null.
  static constexpr int kInherit = -1;
  static constexpr int kNull = -2;

  std::string program;               // a path; no search along PATH
  std::string name;                  // argv[0]; empty: the program's path
  std::vector<std::string> args;     // after argv[0]
  std::string working_directory;     // empty: this program's
  int input = kInherit;              // standard input
  int output = kInherit;             // standard output
  int errors = kInherit;             // standard error
  std::vector<int> default_signals;  // handled by default in the child, whatever they are here
  // The child leads a process group of its own, so EndProcessGroup reaches what it starts.
  bool own_process_group = false;
};

// Starts the program with no signal blocked; its process id, or -1 with errno set when it
// cannot be started (the program missing or not executable among them).
pid_t Spawn(const SpawnRequest& request);

// Waits for the child to end, across interrupting signals; its wait status. When there is
// none to get (SIGCHLD ignored, as a parent can leave it, and the child reaped by the
// system) it is 0, a normal end: nothing says otherwise.
int WaitForChild(pid_t child);

// The child's end as a descriptor that poll(2) finds readable once the child has ended (a
// pidfd), so one wait can watch it beside other descriptors; empty where the system has
// none, and then the waiter looks with ChildEnded every few milliseconds.
UniqueFd ChildEndFd(pid_t child);
// The child's wait status, the child reaped, once it has ended; nullopt while it runs. As
// for WaitForChild, a child the system reaped already reads as a normal end.
std::optional<int> ChildEnded(pid_t child);
// Ends a child that leads its own process group, with what it started: SIGTERM, then
// SIGKILL once grace has passed without its end; the child is reaped. Waits a bounded
// time only, so it may be called on the way out of the program.
void EndProcessGroup(pid_t child, std::chrono::milliseconds grace);

}  // namespace pwk::host
