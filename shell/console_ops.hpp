/*
 * Thin forwarders that look up TheConsole() on every call and keep no state themselves. Colours,
 * cursor and viewport therefore carry over from one screen function to the next. RunOnTerminal
 * installs the console before it runs the program body and removes it afterwards, so these calls
 * belong inside that body.
 */
#pragma once
// The console operations as the screens call them: on the one program console.

#include <string>
#include <string_view>

#include "shell/console.hpp"

namespace pwk {

inline void SetViewport(int x1, int y1, int x2, int y2) {
  TheConsole().SetViewport(x1, y1, x2, y2);
}
inline void ClearViewport() {
  TheConsole().ClearViewport();
}
inline void MoveTo(int column, int row) {
  TheConsole().MoveTo(column, row);
}
inline void SetForeground(int colour) {
  TheConsole().SetForeground(colour);
}
inline void SetBackground(int colour) {
  TheConsole().SetBackground(colour);
}
inline void PutText(std::string_view text, int width = 0) {
  TheConsole().PutText(text, width);
}
// The cast keeps the low eight bits: 321 would print as character 65.
inline void PutChar(int ch, int width = 0) {
  TheConsole().PutChar(static_cast<uint8_t>(ch), width);
}
inline void PutInt(long value, int width = 0) {
  TheConsole().PutInt(value, width);
}
inline void PutLine() {
  TheConsole().PutLine();
}
inline int GetKey() {
  return TheConsole().GetKey();
}
inline std::string GetLine(int max_length) {
  return TheConsole().GetLine(max_length);
}
inline void ShowScreen() {
  TheConsole().Show();
}

}  // namespace pwk
