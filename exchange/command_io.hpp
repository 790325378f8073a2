#pragma once
// What the subcommands share: where their output goes, the input file, the settings, the
// data directory, and failures as one line with their exit status.

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/clock.hpp"
#include "exchange/catalogue_files.hpp"
#include "host/host_paths.hpp"
#include "host/settings.hpp"

namespace pwk::exchange {

// A request the command cannot carry out as asked, found before anything is read or
// written: one line and exit status 2, as a usage error.
struct BadRequest : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Output {
 public:
  virtual ~Output() = default;
  virtual void Write(std::string_view bytes) = 0;
};

// Standard output or standard error; a failed write is a FileFailure.
class FdOutput : public Output {
 public:
  FdOutput(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  void Write(std::string_view bytes) override;

 private:
  int fd_;
  std::string name_;
};

// Standard error for messages: a write that fails is given up silently, and nothing more
// is tried, so a closed or full standard error never changes what a command does or the
// status it ends with.
class MessageOutput : public Output {
 public:
  explicit MessageOutput(int fd) : fd_(fd) {}
  void Write(std::string_view bytes) override;

 private:
  int fd_;
  bool given_up_ = false;
};

class StringOutput : public Output {
 public:
  void Write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

struct CommandContext {
  host::Settings settings;    // the drives among them
  std::optional<char> drive;  // --drive; else C when it has \PWK, else D
  Output* out = nullptr;
  Output* err = nullptr;
  const Clock* clock = nullptr;  // the date of a printout
  int input_fd = 0;              // what the file name "-" reads
};

// The subcommands' exit statuses.
inline constexpr int kExitDone = 0;
inline constexpr int kExitShort = 1;  // nothing found, findings, an import that did not fit
inline constexpr int kExitBad = 2;    // usage, a bad input file
// The catalogue not installed, or a data file of it or the output that could not be read
// or written (a full or read-only disk): not the user's command line, so a status apart.
inline constexpr int kExitFiles = 3;

// The bytes of the file named; "-" is the context's input.
std::string ReadInputFile(const std::string& name, const CommandContext& context);
// How a file is named in messages: its name, or "(standard input)".
std::string InputName(const std::string& name);

// Runs a subcommand's body on the data directory. A missing \PWK, and a file that cannot
// be read or written, are one line on the error output, "platterwick NAME: ...", and exit
// status kExitFiles.
int RunOnData(std::string_view name, const CommandContext& context,
              const std::function<int(const DataDirectory&)>& body);

// One line on the error output: "platterwick NAME: message".
void Complain(const CommandContext& context, std::string_view name, std::string_view message);

}  // namespace pwk::exchange
