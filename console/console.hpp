#pragma once
// The 80x25 colour text screen and keyboard as a pure model: cells of code page 437
// bytes with attributes, a viewport, a cursor and the key reading rules. It knows
// nothing of terminals; a backend shows it and feeds it keys.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/dos_keys.hpp"

namespace pwk {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

struct Attribute {
  uint8_t fg = kLightGrey;  // 0-15
  uint8_t bg = kBlack;      // 0-7
  bool blink = false;
  bool operator==(const Attribute&) const = default;
};

struct Cell {
  uint8_t ch = ' ';
  Attribute attr;
  bool operator==(const Cell&) const = default;
};

struct Rect {
  int x1, y1, x2, y2;  // screen columns and rows, inclusive
  bool operator==(const Rect&) const = default;
};

// A request to stop that came from outside the key stream: Ctrl-Break, or a terminating
// signal (SIGHUP, SIGTERM).
struct StopRequest {
  enum Kind { kNone, kBreak, kTerminate };
  Kind kind = kNone;
  int signal = 0;  // for kTerminate
};

// Where keys come from: the terminal backend, or a script in tests. WaitKey blocks
// until a key is there; it shows the screen first, so a backend renders there. A stop
// requested while it waits makes it return the empty key {0, 0}.
class KeySource {
 public:
  virtual ~KeySource() = default;
  virtual KeyEvent WaitKey() = 0;
  // The stop requested since the last call, taken: a termination before a Ctrl-Break,
  // which then stays for the next call.
  virtual StopRequest PendingStop() { return {}; }
  // Empties the type-ahead (on Ctrl-Break).
  virtual void FlushTypeAhead() {}
  // Takes in keys typed meanwhile without waiting, so a Ctrl-Break among them is
  // noticed at the next console write and not only when its turn to be read comes.
  virtual void PollBreak() {}
};

// What the model hands to the outside besides cells: the bell, a request to show the
// screen at once, and the terminal handed over to another program and taken back.
class ConsoleEvents {
 public:
  virtual ~ConsoleEvents() = default;
  virtual void Beep() {}
  // A screen that works a while without reading a key (a printout) asks for this first.
  virtual void Show() {}
  // The terminal goes back to the state it was found in, for a program that writes on it
  // directly; Resume takes it again and shows the screen.
  virtual void Suspend() {}
  virtual void Resume() {}
};

class Console {
 public:
  static constexpr int kLineBufferSize = 126;

  explicit Console(KeySource* keys = nullptr, ConsoleEvents* events = nullptr);

  void SetKeySource(KeySource* keys) { keys_ = keys; }
  void SetEvents(ConsoleEvents* events) { events_ = events; }

  void SetViewport(int x1, int y1, int x2, int y2);
  void ClearViewport();
  void MoveTo(int column, int row);
  void SetForeground(int colour);
  void SetBackground(int colour);
  void PutText(std::string_view text, int width = 0);
  void PutChar(uint8_t ch, int width = 0);
  void PutInt(long value, int width = 0);
  void PutLine();
  int GetKey();
  std::string GetLine(int max_length);

  // Reads of the model, for the backend and for tests (columns and rows 1-based).
  const Cell& CellAt(int column, int row) const { return cells_[row - 1][column - 1]; }
  std::string TextOf(int column, int row, int length) const;
  int CursorColumn() const { return cursor_x_; }
  int CursorRow() const { return cursor_y_; }
  Rect Viewport() const { return view_; }
  Attribute CurrentAttribute() const { return attr_; }
  // Sets one cell as it is given, the cursor, viewport and colours left as they are: for a
  // line shown for a while over the screen and put back after.
  void PutCellAt(int column, int row, const Cell& cell) {
    cells_[row - 1][column - 1] = cell;
    ++version_;
  }
  // Counts every change of a cell or of the cursor, so a backend can skip a paint.
  uint64_t Version() const { return version_; }

  // Runs the Ctrl-Break and termination tests; a console write or key read calls it.
  void CheckBreak();
  // Shows the screen as it stands now, not only at the next key read.
  void Show() {
    if (events_ != nullptr) events_->Show();
  }
  void Suspend() {
    if (events_ != nullptr) events_->Suspend();
  }
  void Resume() {
    if (events_ != nullptr) events_->Resume();
  }

 private:
  void WriteRaw(uint8_t ch);
  void LineFeed();
  void ScrollUp();
  int ReadKeyCode(bool discard_pending);

  std::array<std::array<Cell, kScreenColumns>, kScreenRows> cells_{};
  Attribute attr_{};
  Rect view_{1, 1, kScreenColumns, kScreenRows};
  int cursor_x_ = 1;
  int cursor_y_ = 1;
  uint8_t pending_scan_ = 0;
  std::array<uint8_t, kLineBufferSize + 1> line_buffer_{};
  int line_buffer_filled_ = 0;  // positions ever written
  uint64_t version_ = 0;
  KeySource* keys_;
  ConsoleEvents* events_;
};

}  // namespace pwk
