#pragma once
// A file descriptor that closes itself, and the retry of system calls that a signal
// interrupts: every open descriptor of the programs is owned by one of these.

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

namespace pwk::host {

// Calls again while the call fails with EINTR (a signal arrived meanwhile); gives the
// last result, errno as the call left it. Not for close(2), which must not be repeated.
template <typename Call>
auto RetryOnInterrupt(Call call) {
  for (;;) {
    auto result = call();
    if (!(result == -1 && errno == EINTR)) return result;
  }
}

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int Get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Hands the descriptor over; this one owns nothing after it.
  int Release() { return std::exchange(fd_, -1); }
  // Closes what it holds (an error of close is of no interest here) and takes fd.
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Closes now, for a writer that must know the writing reached the file: 0 or the errno.
  int Close() {
    if (fd_ < 0) return 0;
    return ::close(Release()) == 0 ? 0 : errno;
  }

 private:
  int fd_ = -1;
};

// open(2), close-on-exec, retried while interrupted; empty with errno set on a failure.
UniqueFd OpenFd(const std::string& path, int flags, mode_t mode = 0);

// A pipe, both ends close-on-exec; empty ends with errno set on a failure.
struct Pipe {
  UniqueFd read_end;
  UniqueFd write_end;
};
Pipe MakePipe();

}  // namespace pwk::host
