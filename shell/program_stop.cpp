#include "shell/program_stop.hpp"

#include <cstdio>
#include <string_view>

#include "shell/console.hpp"

namespace pwk {

namespace {

// A fixed 16-bit code for a source file, so a call site keeps its location across runs.
unsigned FileCode(std::string_view path) {
  auto slash = path.find_last_of('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  unsigned hash = 0x1D0F;
  for (unsigned char c : path) hash = ((hash << 5) + hash + c) & 0xFFFF;
  return hash;
}

}  // namespace

std::string RuntimeErrorMessage(int number, const std::source_location& where) {
  char text[64];
  std::snprintf(text, sizeof text, "Runtime error %03d at %04X:%04X.", number % 1000,
                FileCode(where.file_name()), static_cast<unsigned>(where.line()) & 0xFFFF);
  return text;
}

void IoCheck(int error, const std::source_location& where) {
  if (error == 0) return;
  ProgramStop stop{error, RuntimeErrorMessage(error, where)};
  Console& console = TheConsole();
  console.PutText(stop.message);
  console.PutLine();
  throw stop;
}

}  // namespace pwk
