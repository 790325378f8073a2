#pragma once
// Screens run headless: a console fed from a script of keys, files in a temporary drive.

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "shell/console.hpp"
#include "shell/dos_keys.hpp"
#include "shell/program_stop.hpp"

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
  std::deque<KeyEvent> keys;
  int waits = 0;  // keys handed out
};

class CountingEvents : public ConsoleEvents {
 public:
  void Beep() override { ++beeps; }
  int beeps = 0;
};

// The program console for one test, installed while it lives.
class HeadlessConsole {
 public:
  HeadlessConsole();
  ~HeadlessConsole();

  // Queue typed characters (code page 437 bytes), one key each.
  HeadlessConsole& Type(std::string_view text);
  HeadlessConsole& Press(int ch);
  HeadlessConsole& PressExtended(int scan);

  // The text of a row from a column, and a cell's colours.
  std::string Text(int column, int row, int length) const {
    return console.TextAt(column, row, length);
  }
  const Cell& At(int column, int row) const { return console.CellAt(column, row); }
  // Whole row as text, 80 characters.
  std::string Row(int row) const { return console.TextAt(1, row, kScreenColumns); }

  ScriptedKeys keys;
  CountingEvents events;
  Console console;
};

// A temporary drive C with its \PWK directory; PWK_DRIVE_C points at it while it lives.
class TempDrive {
 public:
  TempDrive();
  ~TempDrive();
  TempDrive(const TempDrive&) = delete;
  TempDrive& operator=(const TempDrive&) = delete;

  const std::string& Root() const { return root_; }
  // Host path of a file in \PWK.
  std::string Data(std::string_view name) const { return root_ + "/PWK/" + std::string(name); }
  void Write(std::string_view name, std::string_view bytes) const;
  std::string Read(std::string_view name) const;
  bool Exists(std::string_view name) const;

 private:
  std::string root_;
  std::string old_drive_;
  bool had_drive_ = false;
};

// Runs an action that should stop the program; the stop it threw, or exit code -1 when it
// returned.
template <class Action>
ProgramStop StopOf(Action action) {
  try {
    action();
  } catch (const ProgramStop& stop) {
    return stop;
  }
  return ProgramStop{-1, {}};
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
