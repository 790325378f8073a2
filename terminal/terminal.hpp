#pragma once
// The one piece that knows terminals: shows the console model through ncursesw and
// turns terminal input into DOS keys.

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "console/console.hpp"
#include "terminal/terminal_keys.hpp"

// curses' own type; only terminal.cpp includes curses.
struct screen;
typedef struct screen SCREEN;

namespace pwk {

class Terminal final : public KeySource, public ConsoleEvents {
 public:
  // Takes over the terminal, or explains why it cannot (no TERM, a "dumb" one, ...).
  static std::unique_ptr<Terminal> Open(const Console& console, std::string* why);
  ~Terminal() override;

  KeyEvent WaitKey() override;
  void FlushTypeAhead() override;
  void PollBreak() override;
  StopRequest PendingStop() override;
  void Beep() override;
  void Show() override { Present(); }
  void Suspend() override { Restore(); }
  void Resume() override;

  // Paints the model's changes; ncurses sends only what differs from the terminal.
  void Present();
  // Hands the terminal back as it was found; safe to call more than once.
  void Restore();

 private:
  Terminal(const Console& console, SCREEN* screen);
  bool TooSmall() const;
  void PaintCells();
  // Reads one byte or event, waiting at most timeout_ms, and queues the keys it
  // completes; false when the terminal had nothing.
  bool ReadInput(int timeout_ms);
  int InputWaitMs() const;
  // Queues every key already typed, without waiting.
  void TakeTypedKeys();

  const Console& console_;
  SCREEN* screen_;  // freed with the terminal, after endwin
  uint64_t painted_version_ = ~uint64_t{0};
  bool active_ = false;
  bool sixteen_colours_ = false;
  KeyDecoder decoder_;
  std::deque<KeyEvent> queued_;
  std::chrono::steady_clock::time_point last_poll_{};
};

}  // namespace pwk
