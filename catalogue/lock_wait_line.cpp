#include "catalogue/lock_wait_line.hpp"

#include <algorithm>

namespace pwk {

std::string LockWaitLine::Text(const std::string& holder) {
  std::string name;
  // A program's name comes from the host: only printable ASCII is shown of it.
  for (char c : holder) name += c >= ' ' && c <= '~' ? c : '?';
  return "Waiting for " + name + " to finish with this catalogue...";
}

bool LockWaitLine::KeepWaiting(Milliseconds waited, const std::function<std::string()>& holder) {
  if (!covered_ && waited >= kShowAfter) {
    covered_.emplace();
    for (int column = 1; column <= kScreenColumns; ++column)
      (*covered_)[column - 1] = console_.CellAt(column, kRow);
    // In the colours of the line it covers: the screen's own status line.
    const Attribute colours{kWhite, console_.CellAt(1, kRow).attr.bg, false};
    const std::string text = Text(holder());
    for (int column = 1; column <= kScreenColumns; ++column) {
      const size_t at = static_cast<size_t>(column - 3);
      const char c = column >= 3 && at < text.size() ? text[at] : ' ';
      console_.PutCellAt(column, kRow, Cell{static_cast<uint8_t>(c), colours});
    }
    console_.Show();
  }
  // Ctrl-C and the terminating signals end the program here as at any console action.
  console_.CheckBreak();
  return waited < host::PatientWaiter::kGiveUpAfter;
}

void LockWaitLine::WaitEnded() {
  if (!covered_) return;
  for (int column = 1; column <= kScreenColumns; ++column)
    console_.PutCellAt(column, kRow, (*covered_)[column - 1]);
  covered_.reset();
  console_.Show();
}

}  // namespace pwk
