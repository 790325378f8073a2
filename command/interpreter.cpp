#include "command/interpreter.hpp"

#include <unistd.h>

#include <cctype>

#include "host/process_spawn.hpp"

namespace pwk::command {

volatile std::sig_atomic_t gInterrupted = 0;

namespace {

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

bool IsSwitch(const std::string& word) {
  return !word.empty() && word[0] == '/';
}

int Cls(const Output& out) {
  // Only a terminal is cleared; a pipe gets no escape bytes.
  if (::isatty(STDOUT_FILENO)) out("\x1b[H\x1b[2J");
  return kSucceeded;
}

int Dir(const host::DriveMap& drives, const std::vector<std::string>& switches,
        const std::vector<std::string>& params, const Output& out) {
  bool wide = false;
  for (const std::string& s : switches) {
    if (Upper(s) != "/W") {
      Say(out, "Invalid switch - " + s);
      return kFailed;
    }
    wide = true;
  }
  if (!params.empty()) {
    Say(out, "Too many parameters - " + params.front());
    return kFailed;
  }
  if (!wide) {
    // Only the wide listing is built; a plain DIR is not one of the known commands.
    Say(out, "Bad command or file name");
    return kFailed;
  }
  return WideListing(drives, out);
}

int Copy(const host::DriveMap& drives, const std::vector<std::string>& switches,
         const std::vector<std::string>& params, const Output& out) {
  for (const std::string& s : switches) {
    std::string upper = Upper(s);
    if (upper != "/A" && upper != "/B" && upper != "/V" && upper != "/Y" && upper != "/-Y") {
      Say(out, "Invalid switch - " + s);
      return kFailed;
    }
  }
  if (params.empty()) {
    Say(out, "Required parameter missing");
    return kFailed;
  }
  if (params.size() > 2) {
    Say(out, "Too many parameters - " + params[2]);
    return kFailed;
  }
  // Without a target the file comes into the working directory, as on DOS.
  return CopyCommand(drives, params[0], params.size() == 2 ? params[1] : std::string("."), out);
}

}  // namespace

void Say(const Output& out, std::string_view text) {
  out(text);
  out("\r\n");
}

int RunCommandLine(const host::DriveMap& drives, const std::vector<std::string>& args,
                   const Output& out) {
  std::string line;
  for (const std::string& arg : args) {
    if (!line.empty()) line += ' ';
    line += arg;
  }
  std::vector<std::string> words = host::SplitAtBlanks(line);
  // Only the one-command form is known: COMMAND /C command.
  if (words.empty() || Upper(words[0]) != "/C") {
    Say(out, "Bad command or file name");
    return kFailed;
  }
  words.erase(words.begin());
  if (words.empty()) return kSucceeded;

  // A switch may be glued to the command word: DIR/W.
  std::string name = words[0];
  words.erase(words.begin());
  if (auto slash = name.find('/'); slash != std::string::npos && slash > 0) {
    words.insert(words.begin(), name.substr(slash));
    name.resize(slash);
  }
  std::vector<std::string> switches;
  std::vector<std::string> params;
  for (std::string& word : words) (IsSwitch(word) ? switches : params).push_back(std::move(word));

  std::string command = Upper(name);
  if (command == "COPY") return Copy(drives, switches, params, out);
  if (command == "CLS" && switches.empty() && params.empty()) return Cls(out);
  if (command == "DIR") return Dir(drives, switches, params, out);
  Say(out, "Bad command or file name");
  return kFailed;
}

}  // namespace pwk::command
