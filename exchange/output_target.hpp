#pragma once
// Where --output sends what a subcommand writes: standard output, a file replaced whole
// in one step, or a FIFO or device written into as it is.

#include <string>
#include <string_view>

#include "exchange/command_io.hpp"
#include "host/host_paths.hpp"

namespace pwk::exchange {

// Whether --output's value means standard output: not given (empty) or "-".
bool IsStandardOutput(std::string_view name);

class OutputTarget {
 public:
  // What `name` names, found before anything is read: a data file or a program of either
  // drive's \PWK is refused (a BadRequest), a folder or a path that cannot be looked at is
  // a FileFailure. A symlink is followed to its end, even to a file not there yet.
  OutputTarget(const std::string& name, const host::DriveMap& drives);

  // A regular or missing file is replaced whole in one step; the file standard output
  // already writes to (/dev/stdout) goes to `standard_output`; a FIFO, a device or a socket
  // is opened and written into, never truncated, replaced or made.
  void Write(std::string_view bytes, Output& standard_output) const;

 private:
  enum class Kind { kReplace, kStandardOutput, kWriteInto };
  Kind kind_ = Kind::kReplace;
  std::string path_;  // the end of the symlinks for kReplace, else the name
};

}  // namespace pwk::exchange
