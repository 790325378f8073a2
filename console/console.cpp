/*
 * Keeps a text screen in memory and reads keys and lines for it. Text goes through WriteRaw, which
 * carries out the control codes, wraps and scrolls inside the viewport, while the cursor is held
 * in screen coordinates. Text writes, clearing and key reads run CheckBreak, so each of them may
 * leave by a ProgramStop exception. GetLine builds its editing on ReadKeyCode and keeps its buffer
 * between calls, so that an earlier line can be recalled.
 */
#include "console/console.hpp"

#include <algorithm>
#include <stdexcept>

#include "base/program_stop.hpp"

namespace pwk {

Console::Console(KeySource* keys, ConsoleEvents* events) : keys_(keys), events_(events) {}

namespace {
// Coordinates reach the console as bytes: only the low eight bits of a value count.
int AsByte(int value) {
  return value & 0xFF;
}
}  // namespace

void Console::SetViewport(int x1, int y1, int x2, int y2) {
  x1 = AsByte(x1);
  y1 = AsByte(y1);
  x2 = AsByte(x2);
  y2 = AsByte(y2);
  // An invalid rectangle changes nothing, not even the cursor.
  if (x1 < 1 || x1 > x2 || x2 > kScreenColumns || y1 < 1 || y1 > y2 || y2 > kScreenRows) return;
  view_ = {x1, y1, x2, y2};
  cursor_x_ = x1;
  cursor_y_ = y1;
  ++version_;
}

void Console::ClearViewport() {
  CheckBreak();
  for (int y = view_.y1; y <= view_.y2; ++y)
    for (int x = view_.x1; x <= view_.x2; ++x) cells_[y - 1][x - 1] = Cell{' ', attr_};
  cursor_x_ = view_.x1;
  cursor_y_ = view_.y1;
  ++version_;
}

void Console::MoveTo(int column, int row) {
  // The position is relative to the viewport: with x1 at 10, column 1 is screen column 10. One
  // outside the viewport leaves the cursor alone.
  column = AsByte(column);
  row = AsByte(row);
  if (column < 1 || column > view_.x2 - view_.x1 + 1) return;
  if (row < 1 || row > view_.y2 - view_.y1 + 1) return;
  cursor_x_ = view_.x1 + column - 1;
  cursor_y_ = view_.y1 + row - 1;
  ++version_;
}

void Console::SetForeground(int colour) {
  // 31 gives foreground 15 with blinking; 15 gives the same colour steady.
  colour &= 0xFF;
  attr_.fg = static_cast<uint8_t>(colour & 15);
  attr_.blink = colour >= kBlink;
}

void Console::SetBackground(int colour) {
  attr_.bg = static_cast<uint8_t>(colour & 7);
}

void Console::PutText(std::string_view text, int width) {
  CheckBreak();
  // Text is set to the right of the width: "42" in width 5 gets three blanks before it. Longer
  // text is not cut.
  for (int pad = width - static_cast<int>(text.size()); pad > 0; --pad) WriteRaw(' ');
  for (char c : text) WriteRaw(static_cast<uint8_t>(c));
}

void Console::PutChar(uint8_t ch, int width) {
  CheckBreak();
  for (int pad = width - 1; pad > 0; --pad) WriteRaw(' ');
  WriteRaw(ch);
}

void Console::PutInt(long value, int width) {
  PutText(std::to_string(value), width);
}

void Console::PutLine() {
  CheckBreak();
  WriteRaw(kEnter);
  WriteRaw(kLineFeed);
}

void Console::WriteRaw(uint8_t ch) {
  switch (ch) {
    case kBell:
      if (events_ != nullptr) events_->Beep();
      // The bell changes no cell and no cursor, so the version stays.
      return;
    case kBackspace:
      if (cursor_x_ > view_.x1) --cursor_x_;
      break;
    case kLineFeed:
      LineFeed();
      break;
    case kEnter:
      cursor_x_ = view_.x1;
      break;
    default:
      cells_[cursor_y_ - 1][cursor_x_ - 1] = Cell{ch, attr_};
      // The wrap comes at once and not with the next character, so filling the bottom right cell
      // of the viewport scrolls it.
      if (++cursor_x_ > view_.x2) {
        cursor_x_ = view_.x1;
        LineFeed();
      }
  }
  ++version_;
}

void Console::LineFeed() {
  if (cursor_y_ < view_.y2)
    ++cursor_y_;
  else
    ScrollUp();
}

void Console::ScrollUp() {
  // Rows count from 1 but the array from 0, so cells_[y] is the row below y.
  for (int y = view_.y1; y < view_.y2; ++y)
    for (int x = view_.x1; x <= view_.x2; ++x) cells_[y - 1][x - 1] = cells_[y][x - 1];
  for (int x = view_.x1; x <= view_.x2; ++x) cells_[view_.y2 - 1][x - 1] = Cell{' ', attr_};
}

void Console::CheckBreak() {
  if (keys_ == nullptr) return;
  keys_->PollBreak();
  const StopRequest stop = keys_->PendingStop();
  // A termination by signal 15 ends with code 143, and without the ^C echo.
  if (stop.kind == StopRequest::kTerminate) throw ProgramStop{128 + stop.signal, {}, {}};
  if (stop.kind != StopRequest::kBreak) return;
  keys_->FlushTypeAhead();
  pending_scan_ = 0;
  // The echo uses WriteRaw because PutText would run this check again.
  WriteRaw('^');
  WriteRaw('C');
  WriteRaw(kEnter);
  WriteRaw(kLineFeed);
  throw ProgramStop{kExitBreak, {}, {}};
}

int Console::ReadKeyCode(bool discard_pending) {
  // GetLine discards the second half of an extended key; F1 would otherwise type its scan code 59
  // as a semicolon.
  if (discard_pending) pending_scan_ = 0;
  int code;
  if (pending_scan_ != 0) {
    code = pending_scan_;
    pending_scan_ = 0;
  } else {
    CheckBreak();
    if (keys_ == nullptr) throw std::logic_error("console has no key source");
    KeyEvent key = keys_->WaitKey();
    // The empty key means a stop was requested during the wait; the check below normally throws
    // before this code is returned.
    if (key.ch == 0 && key.scan == 0) {
      code = kCtrlBreakCode;
    } else if (key.ch == 0) {
      code = kNoKey;
      pending_scan_ = key.scan;
    } else {
      code = key.ch;
    }
  }
  CheckBreak();
  return code;
}

int Console::GetKey() {
  return ReadKeyCode(false);
}

std::string Console::GetLine(int max_length) {
  int k = 0;
  auto erase_one = [&] {
    // Only the position moves back; the character stays in the buffer, where Ctrl-D can find it.
    --k;
    PutChar(kBackspace);
    PutChar(' ');
    PutChar(kBackspace);
  };
  // Ctrl-D: the character the previous line (or an erased one) left at the next position.
  auto recall_one = [&] {
    // The stored Enter, being below 32, ends a recall: after "ABC", Ctrl-F on an empty line brings
    // back three characters and stops.
    if (k >= kLineBufferSize || k >= line_buffer_filled_ || line_buffer_[k] < 32) return false;
    PutChar(line_buffer_[k++]);
    return true;
  };
  for (;;) {
    int code = ReadKeyCode(true);
    if (code >= 32) {
      if (k < kLineBufferSize) {
        line_buffer_[k++] = static_cast<uint8_t>(code);
        line_buffer_filled_ = std::max(line_buffer_filled_, k);
        PutChar(static_cast<uint8_t>(code));
      }
    } else if (code == kBackspace || code == kCtrlS) {
      if (k > 0) erase_one();
    } else if (code == kEsc || code == kCtrlA) {
      while (k > 0) erase_one();
    } else if (code == kCtrlD) {
      recall_one();
    } else if (code == kCtrlF) {
      while (recall_one()) {
      }
    } else if (code == kEnter) {
      // With 126 characters typed, Enter lands in the one extra element of the buffer.
      line_buffer_[k] = kEnter;
      line_buffer_filled_ = std::max(line_buffer_filled_, k + 1);
      PutLine();
      break;
    }
  }
  // max_length shortens only the result; typing and recall work on the whole buffer.
  return std::string(line_buffer_.begin(), line_buffer_.begin() + std::min(k, max_length));
}

std::string Console::TextOf(int column, int row, int length) const {
  std::string text;
  for (int x = column; x < column + length && x <= kScreenColumns; ++x)
    text.push_back(static_cast<char>(CellAt(x, row).ch));
  return text;
}

}  // namespace pwk
