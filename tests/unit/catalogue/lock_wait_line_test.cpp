// PWK.EXE's wait for another program's lock, in simulated time: the bottom line after a
// second, the line put back after the wait, Ctrl-C, and the give-up after 30 seconds.
#include "catalogue/lock_wait_line.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "console/screen_kit.hpp"
#include "host/host_files.hpp"
#include "store/entry_store.hpp"
#include "tests/support/headless.hpp"

namespace pwk {
namespace {

using namespace std::chrono_literals;
using Milliseconds = host::LockWaiter::Milliseconds;

// Another process holding the lock file's lock until told to let go.
class Holder {
 public:
  // Returns only once the child has reported 'y' through the pipe, so the lock is certainly held
  // before a test tries to save. A child that could not take it sends 'n', and the constructor
  // throws.
  explicit Holder(const std::string& lock_file) {
    if (::pipe(to_) != 0 || ::pipe(from_) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      const int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT, 0600);
      const char ready = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
      (void)!::write(from_[1], &ready, 1);
      // The child keeps the lock simply by blocking in this read. Its exit closes the descriptor,
      // which drops the lock, and _exit keeps it from running the test program's own cleanup.
      char order;
      (void)!::read(to_[0], &order, 1);  // until told or the test ends
      ::_exit(0);
    }
    char ready = 0;
    if (::read(from_[0], &ready, 1) != 1 || ready != 'y') throw std::runtime_error("no lock");
  }
  ~Holder() { Release(); }
  // Waits for the child to be gone, so the lock is free when this returns. Setting pid_ to -1
  // makes a second call do nothing, as when the destructor follows a test that has already
  // released it.
  void Release() {
    if (pid_ <= 0) return;
    (void)!::write(to_[1], "r", 1);
    int status;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  pid_t Pid() const { return pid_; }

 private:
  int to_[2], from_[2];
  pid_t pid_ = -1;
};

// The screen's line in simulated time: each pause moves the clock on and runs what the
// test planned for that moment.
struct SimulatedLine final : LockWaitLine {
  using LockWaitLine::LockWaitLine;
  Milliseconds Now() override { return now; }
  // An action runs in the first pause that ends at or after its time, so its time need not fall on
  // a pause's end. The exchange empties the entry before the call, so that it runs once and not
  // again at each later pause.
  void Pause(Milliseconds pause) override {
    now += pause;
    for (auto& [at, action] : plan)
      if (action && now - start >= at) std::exchange(action, nullptr)();
  }
  // The clock starts away from zero; the times in plan are counted from start, not from zero.
  Milliseconds start{50'000}, now{50'000};
  std::map<Milliseconds, std::function<void()>> plan;
};

class LockWaitLineTest : public ::testing::Test {
 protected:
  // The order matters: the bottom row is painted, the cursor moved off it to 3,24, and only then
  // are the cells copied as the state a wait must restore. The data file is made empty, so that a
  // save that fails can be told by its still being empty.
  void SetUp() override {
    // A data entry screen's bottom lines: the date in white on black.
    PaintBlock(screen.console, 1, 23, 80, 25, kBlack);
    screen.console.SetForeground(kWhite);
    screen.console.MoveTo(7, 25);
    DateLine(screen.console, testing::kTestDay);
    screen.console.MoveTo(3, 24);
    for (int column = 1; column <= kScreenColumns; ++column)
      before[column - 1] = screen.At(column, 25);
    drive.Write("CDDATA.DAT", "");
    // The waiter that was installed before is kept and put back in TearDown, since line is gone
    // once the test's fixture is destroyed.
    outer = host::SetLockWaiter(&line);
  }
  void TearDown() override { host::SetLockWaiter(outer); }
  bool LineAsBefore() const {
    for (int column = 1; column <= kScreenColumns; ++column)
      if (!(screen.At(column, 25) == before[column - 1])) return false;
    return true;
  }
  // Data entry's save of one entry.
  void Save() {
    Entry entry{"QUEEN", "JAZZ"};
    AppendEntries(drive.Data("CDDATA.DAT"), &entry, 1);
  }

  testing::HeadlessConsole screen;
  testing::TempDrive drive;
  SimulatedLine line{screen.console};
  host::LockWaiter* outer = nullptr;
  std::array<Cell, kScreenColumns> before{};
  // Declared after drive, whose root it needs, and before holder_name, which needs its process
  // number. Destruction runs the other way, so the child is ended before the drive's directory is
  // removed.
  Holder holder{drive.Root() + "/PWK/" + host::kLockFileName};
  // The holder is a fork and so bears the test program's own name, of which Linux keeps 15
  // characters: "lock_wait_line_".
  const std::string holder_name = "lock_wait_line_ (process " + std::to_string(holder.Pid()) + ")";
};

TEST_F(LockWaitLineTest, ShownAfterASecondAndPutBackWhenTheLockIsHad) {
  const std::string text = "  Waiting for " + holder_name + " to finish with this catalogue...";
  bool shown_early = false;
  // The two checks at 980 ms and 1020 ms close in on the one-second mark: the row must still be
  // untouched at the first and carry the text at the second.
  line.plan[980ms] = [&] { shown_early = !LineAsBefore(); };
  line.plan[1020ms] = [&] {  // after the wait at 1000 ms
    EXPECT_EQ(screen.Row(25).substr(0, text.size()), text);
    EXPECT_EQ(screen.At(3, 25).attr, (Attribute{kWhite, kBlack, false}));
    EXPECT_EQ(screen.At(80, 25).attr.bg, kBlack);
    EXPECT_GT(screen.events.shows, 0) << "the terminal was not shown the line";
  };
  // The holder is gone before this pause returns, so the next attempt at the lock can succeed and
  // the save goes through.
  line.plan[5000ms] = [&] { holder.Release(); };
  Save();
  EXPECT_FALSE(shown_early);
  EXPECT_EQ(drive.Read("CDDATA.DAT"), "QUEEN\r\nJAZZ\r\n");
  EXPECT_TRUE(LineAsBefore()) << screen.Row(25);
  EXPECT_EQ(screen.console.CursorColumn(), 3);
  EXPECT_EQ(screen.console.CursorRow(), 24);
}

TEST_F(LockWaitLineTest, CtrlCEndsTheWait) {
  line.plan[3000ms] = [&] { screen.keys.RequestBreak(); };
  const ProgramStop stop = testing::StopOf(screen.console, [&] { Save(); });
  EXPECT_EQ(stop.exit_code, kExitBreak);
  // The break is noticed at the end of the very pause in which it was asked for; a wait that
  // looked only after a further pause would end later than 3000 ms.
  EXPECT_EQ(line.now - line.start, 3000ms);
  EXPECT_EQ(drive.Read("CDDATA.DAT"), "");
}

// With nothing planned, the holder keeps its lock throughout. The 30 seconds pass only on the
// simulated clock, so the test itself does not wait for them.
TEST_F(LockWaitLineTest, GivesUpAfterThirtySecondsNamingTheHolder) {
  const ProgramStop stop = testing::StopOf(screen.console, [&] { Save(); });
  EXPECT_EQ(stop.exit_code, kErrAccessDenied);
  EXPECT_EQ(stop.detail, "cannot take the lock of " + drive.Root() + "/PWK: " + holder_name +
                             " still holds it after 30 s");
  EXPECT_EQ(line.now - line.start, 30'000ms);
  EXPECT_TRUE(LineAsBefore()) << "the error is written on the screen as it was";
  EXPECT_EQ(drive.Read("CDDATA.DAT"), "");
}

TEST(LockWaitLineText, NamesTheHolderInPrintableCharacters) {
  EXPECT_EQ(LockWaitLine::Text("PWK.EXE (process 812)"),
            "Waiting for PWK.EXE (process 812) to finish with this catalogue...");
  EXPECT_EQ(LockWaitLine::Text("another program"),
            "Waiting for another program to finish with this catalogue...");
  // Replacement goes byte by byte: the two bytes C3 B6 of one UTF-8 letter give two question
  // marks, and the escape character gives the third.
  EXPECT_EQ(LockWaitLine::Text("b\xc3\xb6rk\x1b (process 1)"),
            "Waiting for b??rk? (process 1) to finish with this catalogue...");
}

}  // namespace
}  // namespace pwk
