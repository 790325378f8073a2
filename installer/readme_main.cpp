// README.EXE: shows the user guide and ends.
#include "base/program_info.hpp"
#include "installer/user_guide.hpp"
#include "terminal/program_main.hpp"

namespace {

// The empty list stands where INSTALL.EXE names its settings; this program names none.
const pwk::ProgramInfo kInfo{
    "README.EXE",
    "README.EXE [--help | --version]",
    "Shows the Platterwick user guide in the terminal a page at a time: any key turns\n"
    "the page, Esc ends. Other arguments are ignored.",
    {},
    "  0    the guide was read or left with Esc\n"
    "  1    no terminal it can drive (TERM unset or \"dumb\", or not a terminal)\n"
    "  255  Ctrl-C\n"};

}  // namespace

int main(int argc, char** argv) {
  // An answered request ends the program here, before RunOnTerminal. Otherwise the guide is shown
  // with its default text, kUserGuide, since the lambda passes the console alone.
  if (auto answered = pwk::AnswerInfoRequest(argc, argv, kInfo)) return *answered;
  return pwk::RunOnTerminal("README.EXE",
                            [](pwk::Console& console) { pwk::install::ShowUserGuide(console); });
}
