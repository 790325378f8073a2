#pragma once
// How PWK.EXE waits for another program's save: after a second the screen's bottom line
// says so, naming that program; Ctrl-C ends the program as it does anywhere; after 30 s
// the save gives up (a run-time error naming the holder). The line is put back as it was
// once the wait is over.

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "console/console.hpp"
#include "host/data_lock.hpp"

namespace pwk {

class LockWaitLine : public host::LockWaiter {
 public:
  static constexpr Milliseconds kShowAfter{1000};
  static constexpr int kRow = kScreenRows;

  explicit LockWaitLine(Console& console) : console_(console) {}

  bool KeepWaiting(Milliseconds waited, const std::function<std::string()>& holder) override;
  void WaitEnded() override;

  // The line's text for a holder ("PWK.EXE (process 812)", "another program").
  static std::string Text(const std::string& holder);

 private:
  Console& console_;
  std::optional<std::array<Cell, kScreenColumns>> covered_;  // the line as it was
};

// Makes a LockWaitLine the waiter of every data lock while it lives.
class ScopedLockWaitLine {
 public:
  explicit ScopedLockWaitLine(Console& console)
      : line_(console), outer_(host::SetLockWaiter(&line_)) {}
  ~ScopedLockWaitLine() { host::SetLockWaiter(outer_); }
  ScopedLockWaitLine(const ScopedLockWaitLine&) = delete;
  ScopedLockWaitLine& operator=(const ScopedLockWaitLine&) = delete;

 private:
  LockWaitLine line_;
  host::LockWaiter* outer_;
};

}  // namespace pwk
