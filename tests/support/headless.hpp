#pragma once
// Screens run headless: a console fed from a script of keys, files in a temporary drive,
// a catalogue built on them with a fixed clock.

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/clock.hpp"
#include "base/program_stop.hpp"
#include "console/console.hpp"
#include "console/dos_keys.hpp"
#include "console/program_body.hpp"
#include "host/host_files.hpp"
#include "host/host_paths.hpp"
#include "store/catalogue.hpp"

namespace pwk::testing {

// Thrown when a screen asks for a key the script does not have: the test ends there
// instead of hanging.
struct OutOfKeys : std::runtime_error {
  OutOfKeys() : std::runtime_error("the screen waited for a key the script does not have") {}
};

class ScriptedKeys : public KeySource {
 public:
  KeyEvent WaitKey() override;
  void FlushTypeAhead() override { keys.clear(); }
  StopRequest PendingStop() override;
  // As a Ctrl-C or a terminating signal would: noticed at the next console action.
  void RequestBreak() { break_requested = true; }
  void RequestTermination(int signal) { terminate_signal = signal; }

  std::deque<KeyEvent> keys;
  int waits = 0;  // keys handed out
  bool break_requested = false;
  int terminate_signal = 0;
};

class CountingEvents : public ConsoleEvents {
 public:
  void Beep() override { ++beeps; }
  void Show() override { ++shows; }
  int beeps = 0;
  int shows = 0;
};

// A console for one test, its keys from a script.
class HeadlessConsole {
 public:
  HeadlessConsole();
  // The console as new, no key left in the script: a later screen starts on a clean one
  // while the catalogue built on this console stays.
  HeadlessConsole& Fresh();

  // Queue typed characters (code page 437 bytes), one key each.
  HeadlessConsole& Type(std::string_view text);
  HeadlessConsole& Press(int ch);
  HeadlessConsole& PressExtended(int scan);

  // The text of a row from a column, and a cell's colours.
  std::string Text(int column, int row, int length) const {
    return console.TextOf(column, row, length);
  }
  const Cell& At(int column, int row) const { return console.CellAt(column, row); }
  // Whole row as text, 80 characters.
  std::string Row(int row) const { return console.TextOf(1, row, kScreenColumns); }

  ScriptedKeys keys;
  CountingEvents events;
  Console console;
};

// A temporary drive C with its \PWK directory, removed with everything in it.
class TempDrive {
 public:
  TempDrive();
  ~TempDrive();
  TempDrive(const TempDrive&) = delete;
  TempDrive& operator=(const TempDrive&) = delete;

  const std::string& Root() const { return root_; }
  // Drive C at this drive's root, no other drive.
  host::DriveMap Drives() const;
  // Host path of a file in \PWK.
  std::string Data(std::string_view name) const { return root_ + "/PWK/" + std::string(name); }
  void Write(std::string_view name, std::string_view bytes) const;
  std::string Read(std::string_view name) const;
  bool Exists(std::string_view name) const;

 private:
  std::string root_;
};

// The day the tests' clocks show unless a test sets its own: Monday, March 2, 2026.
inline constexpr Date kTestDay = DateOf(2026, 3, 2);

// Holds the clock for TestCatalogue, built before the catalogue that refers to it.
struct FixedClockHolder {
  explicit FixedClockHolder(Date today) : fixed_clock(today) {}
  FixedClock fixed_clock;
};

// A catalogue for one test: its console, a fixed clock, the drives given (a temporary
// drive C) and the printer setting given (empty: LPT1.PRN in \PWK).
class TestCatalogue : private FixedClockHolder, public Catalogue {
 public:
  TestCatalogue(Console& screen, host::DriveMap test_drives, std::string printer_setting = {},
                Date today = kTestDay)
      : FixedClockHolder(today),
        Catalogue(screen, fixed_clock,
                  host::Settings{.drives = std::move(test_drives),
                                 .printer = std::move(printer_setting)}) {}
  TestCatalogue(Console& screen, const TempDrive& drive, std::string printer_setting = {},
                Date today = kTestDay)
      : TestCatalogue(screen, drive.Drives(), std::move(printer_setting), today) {}
};

// Runs an action that should stop the program, as the program's top level runs its body:
// a run-time error's message is written on the console at the cursor. The stop it ended
// with, or exit code -1 when it returned.
template <class Action>
ProgramStop StopOf(Console& console, Action action) {
  bool returned = false;
  ProgramStop stop = RunBody(console, [&] {
    action();
    returned = true;
  });
  if (returned) stop.exit_code = -1;
  return stop;
}

// The exit code of the stop the action ends with, as StopOf runs it; nullopt when it returns.
template <class Action>
std::optional<int> StopCode(Console& console, Action action) {
  const ProgramStop stop = StopOf(console, action);
  if (stop.exit_code == -1) return std::nullopt;
  return stop.exit_code;
}

// Runs the action with the writes failing as the fault says, and the disk sound again
// afterwards, however the action ends; gives what the action gives.
template <class Action>
auto WithWriteFault(host::WriteFault fault, Action action) {
  struct Healed {
    ~Healed() { host::InjectWriteFault({}); }
  } healed;
  host::InjectWriteFault(fault);
  return action();
}

// A small tmpfs mounted on a fresh directory, for full and read-only disks. Root may
// mount here; where mounting is refused, Mounted() is false and Why() says why.
class ScratchMount {
 public:
  explicit ScratchMount(const std::string& size = "64k");
  ~ScratchMount();
  ScratchMount(const ScratchMount&) = delete;
  ScratchMount& operator=(const ScratchMount&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Why() const { return why_; }
  const std::string& Path() const { return path_; }
  // Makes the mount read-only; false (and Why()) when refused.
  bool MakeReadOnly();

 private:
  std::string path_;
  std::string why_;
  bool mounted_ = false;
};

// Runs a screen until it returns (true) or waits for a key the script does not have (false).
bool RunsToTheEnd(const std::function<void()>& screen);

// Reads a whole host file; throws when it cannot be read.
std::string ReadHostFile(const std::string& path);
void WriteHostFile(const std::string& path, std::string_view bytes);

}  // namespace pwk::testing
