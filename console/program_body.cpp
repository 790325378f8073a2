#include "console/program_body.hpp"

namespace pwk {

ProgramStop RunBody(Console& console, const std::function<void()>& body) {
  try {
    body();
  } catch (const ProgramStop& stop) {
    if (stop.message.empty()) return stop;
    try {
      console.PutText(stop.message);
      console.PutLine();
    } catch (const ProgramStop& break_meanwhile) {
      // A Ctrl-Break typed before the message was written ends the program instead.
      return break_meanwhile;
    }
    return stop;
  }
  return ProgramStop{};
}

}  // namespace pwk
