/*
 * Prepares the three standard descriptors and writes text to output and error, turning a failed
 * write to output into a message and a false result.
 */
#include "cli/standard_streams.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "exchange/catalogue_files.hpp"
#include "exchange/command_io.hpp"

namespace pwk::cli {

void TakeClosedStandardDescriptors() {
  // Input gets a descriptor it cannot read, output and error one they cannot write.
  const int modes[] = {O_WRONLY, O_RDONLY, O_RDONLY};
  // Going upwards matters: open returns the lowest free number, so once the lower ones are filled
  // it normally lands on fd itself.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", modes[fd]);
    // When open landed on fd there is nothing to copy, and closing it would undo the work.
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

void SayOnStandardError(std::string_view message) {
  exchange::MessageOutput(STDERR_FILENO).Write(message);
}

bool WriteStandardOutput(std::string_view text) {
  try {
    exchange::FdOutput(STDOUT_FILENO, "standard output").Write(text);
    return true;
  } catch (const exchange::FileFailure& failure) {
    SayOnStandardError(std::string("platterwick: ") + failure.what() + "\n");
    return false;
  }
}

}  // namespace pwk::cli
