#pragma once
// A change run in a child process killed (SIGKILL) at a step of its save, through the
// save-step seam: what a power cut or a kill leaves behind, for the next program to find.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <stdexcept>

#include "host/replacement_file.hpp"

namespace pwk::testing {

// How the child ended.
struct ChildEnd {
  bool killed = false;     // by SIGKILL: the step was reached
  bool succeeded = false;  // ran to its end with status 0
};

// The steps a rewrite and a change of several files reach, in their order.
inline constexpr host::SaveStep kRewriteSteps[] = {
    host::SaveStep::kTemporaryMade, host::SaveStep::kPieceWritten, host::SaveStep::kFlushed,
    host::SaveStep::kRecorded,      host::SaveStep::kRenamed,      host::SaveStep::kRecordRemoved};

// The seam's state in the child: which step kills, and how many more times it may pass.
inline std::optional<host::SaveStep> gKillingStep;
inline int gKillCountdown = 0;
inline void KillAtTheStep(host::SaveStep reached) {
  if ((!gKillingStep || reached == *gKillingStep) && --gKillCountdown == 0) ::raise(SIGKILL);
}

// Runs action (which returns an exit status) in a child process.
template <typename Action>
ChildEnd InAChild(Action action) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(action());
  int status = 0;
  if (::waitpid(child, &status, 0) != child) throw std::runtime_error("waitpid failed");
  return {WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL,
          WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

// The same, the child killed the nth time it reaches the step (steps of every kind
// counted when step is nullopt).
template <typename Action>
ChildEnd KilledAt(std::optional<host::SaveStep> step, int nth, Action action) {
  return InAChild([&] {
    gKillingStep = step;
    gKillCountdown = nth;
    host::SetSaveStepHook(KillAtTheStep);
    return action();
  });
}

}  // namespace pwk::testing
