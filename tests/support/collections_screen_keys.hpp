#pragma once
// Keys for the collection screens' tests that also keep what the screen showed at each
// key wait, so a test can look at a screen it has already left.

#include <array>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "tests/support/headless.hpp"

namespace pwk::testing {

struct ScreenShot {
  std::array<Cell, kScreenColumns * kScreenRows> cells;
  int cursor_column = 0;
  int cursor_row = 0;

  const Cell& At(int column, int row) const {
    return cells[(row - 1) * kScreenColumns + column - 1];
  }
  std::string Text(int column, int row, int length) const {
    std::string text;
    for (int x = column; x < column + length && x <= kScreenColumns; ++x)
      text.push_back(static_cast<char>(At(x, row).ch));
    return text;
  }
  bool operator==(const ScreenShot&) const = default;
};

inline ScreenShot TakeShot(const Console& console) {
  ScreenShot shot;
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column)
      shot.cells[(row - 1) * kScreenColumns + column - 1] = console.CellAt(column, row);
  shot.cursor_column = console.CursorColumn();
  shot.cursor_row = console.CursorRow();
  return shot;
}

class ShotKeys : public KeySource {
 public:
  explicit ShotKeys(Console& console) : console_(console) { console.SetKeySource(this); }
  ~ShotKeys() override { console_.SetKeySource(nullptr); }

  ShotKeys& Type(std::string_view text) {
    for (char c : text) keys_.push_back(CharKey(static_cast<uint8_t>(c)));
    return *this;
  }
  ShotKeys& Press(int ch) {
    keys_.push_back(CharKey(ch));
    return *this;
  }
  ShotKeys& PressExtended(int scan) {
    keys_.push_back(ExtendedKey(scan));
    return *this;
  }
  KeyEvent WaitKey() override {
    shots.push_back(TakeShot(console_));
    if (keys_.empty()) throw OutOfKeys();
    KeyEvent key = keys_.front();
    keys_.pop_front();
    return key;
  }
  bool Done() const { return keys_.empty(); }

  std::vector<ScreenShot> shots;  // one per key wait, the last one's too

 private:
  Console& console_;
  std::deque<KeyEvent> keys_;
};

}  // namespace pwk::testing
