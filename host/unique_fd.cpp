/*
 * Opens files and pipes as owned descriptors that close on exec.
 */
#include "host/unique_fd.hpp"

#include <fcntl.h>

namespace pwk::host {

UniqueFd OpenFd(const std::string& path, int flags, mode_t mode) {
  return UniqueFd(RetryOnInterrupt([&] { return ::open(path.c_str(), flags | O_CLOEXEC, mode); }));
}

Pipe MakePipe() {
  int ends[2];
  // A failed pipe2 leaves ends unset, so return before reading it.
  if (::pipe2(ends, O_CLOEXEC) != 0) return {};
  return {UniqueFd(ends[0]), UniqueFd(ends[1])};
}

}  // namespace pwk::host
