/*
 * Turns error numbers into a thrown ProgramStop and gives waiting code a hook through which it can
 * be interrupted. IoCheck uses the error number both as the exit code and in the message, which
 * also names the calling place by file code and line.
 */
#include "base/program_stop.hpp"

#include <cstdio>
#include <cstring>
#include <utility>

namespace pwk {

namespace {

// A fixed 16-bit code for a source file, so a call site keeps its location across runs.
unsigned FileCode(std::string_view path) {
  auto slash = path.find_last_of('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  unsigned hash = 0x1D0F;
  // Multiplies by 33, adds the byte and keeps 16 bits: for a file named just "a", 0x1D0F * 33 +
  // 0x61 leaves 0xBF50.
  for (unsigned char c : path) hash = ((hash << 5) + hash + c) & 0xFFFF;
  return hash;
}

// A static inside the function is built on first use, so setting the hook does not depend on the
// order of static initialisation.
std::function<void()>& StopPollHook() {
  static std::function<void()> hook;
  return hook;
}

}  // namespace

void SetStopPoll(std::function<void()> poll) {
  StopPollHook() = std::move(poll);
}

void PollStop() {
  // An empty std::function would throw when called, hence the test.
  if (const std::function<void()>& hook = StopPollHook()) hook();
}

std::string RuntimeErrorMessage(int number, const std::source_location& where) {
  char text[64];
  std::snprintf(text, sizeof text, "Runtime error %03d at %04X:%04X.", number % 1000,
                FileCode(where.file_name()), static_cast<unsigned>(where.line()) & 0xFFFF);
  return text;
}

std::string HostErrorDetail(std::string_view operation, std::string_view path, int error) {
  std::string detail(operation);
  detail += ": ";
  detail += path;
  detail += ": ";
  detail += std::strerror(error);
  return detail;
}

void IoCheck(int error, std::string detail, const std::source_location& where) {
  if (error == 0) return;
  throw ProgramStop{error, RuntimeErrorMessage(error, where), std::move(detail)};
}

}  // namespace pwk
