#include "shell/printer.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "shell/cp437_utf8.hpp"
#include "shell/host_files.hpp"
#include "shell/host_paths.hpp"
#include "shell/program_stop.hpp"

namespace pwk {

namespace {

// A spooler job: /bin/sh -c command, reading the printout on its standard input. Its
// own output would land on the catalogue's screen, so it goes nowhere.
int StartSpooler(const std::string& command, int* pid) {
  // A spooler that quits early must fail the write (EPIPE), not kill the catalogue.
  std::signal(SIGPIPE, SIG_IGN);
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return -1;
  pid_t child = ::fork();
  if (child < 0) {
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    return -1;
  }
  if (child == 0) {
    // An ignored SIGPIPE would survive exec and change how the command's pipes end.
    std::signal(SIGPIPE, SIG_DFL);
    ::dup2(pipe_ends[0], STDIN_FILENO);
    int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
    }
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipe_ends[0]);
  *pid = child;
  return pipe_ends[1];
}

// The detail line of a printer error: "cannot print to /dev/lp0: No such device".
std::string PrintDetail(const std::string& target, const std::string& what) {
  return "cannot print to " + target + ": " + what;
}

}  // namespace

PrinterStream::~PrinterStream() {
  Close();
}

void PrinterStream::Fail(int error, Where where) {
  IoCheck(host::ErrorNumber(error, host::Access::kWrite, ""),
          PrintDetail(target_, std::strerror(error)), where);
}

void PrinterStream::Open(Where where) {
  target_ = setting_;
  if (!target_.empty() && target_[0] == '|') {
    fd_ = StartSpooler(target_.substr(1), &spooler_pid_);
    if (fd_ < 0) IoCheck(kErrDeviceWrite, PrintDetail(target_, std::strerror(errno)), where);
    return;
  }
  if (target_.empty()) target_ = drives_.DataFile("LPT1.PRN");
  if (target_.empty())
    IoCheck(kErrDriveNotReady, "cannot print to LPT1.PRN: the drive has no folder", where);
  do fd_ = ::open(target_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) {
    const int error = errno;
    IoCheck(host::ErrorNumber(error, host::Access::kWrite, target_),
            PrintDetail(target_, std::strerror(error)), where);
  }
}

void PrinterStream::Write(std::string_view bytes, Where where) {
  if (bytes.empty()) return;
  std::string glyphs;
  if (charset_ == PrinterCharset::kUtf8) {
    AppendPrintoutAsUtf8(glyphs, bytes);
    bytes = glyphs;
  }
  if (sink_) {
    sink_(bytes);
    return;
  }
  if (fd_ < 0) Open(where);
  if (int error = host::WriteAll(fd_, bytes); error != 0) Fail(error, where);
}

void PrinterStream::SendTo(std::function<void(std::string_view)> sink) {
  Close();
  sink_ = std::move(sink);
}

void PrinterStream::WriteLine(std::string_view text, Where where) {
  std::string line(text);
  line += "\r\n";
  Write(line, where);
}

void PrinterStream::EndJob(Where where) {
  if (spooler_pid_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  int status = 0;
  pid_t pid = spooler_pid_;
  spooler_pid_ = -1;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A spooler that did not take the job is a printer that failed.
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
    IoCheck(kErrDeviceWrite,
            PrintDetail(target_,
                        "the spooler ended with status " + std::to_string(WEXITSTATUS(status))),
            where);
  if (WIFSIGNALED(status))
    IoCheck(kErrDeviceWrite,
            PrintDetail(target_, "the spooler ended by signal " + std::to_string(WTERMSIG(status))),
            where);
}

void PrinterStream::Close() {
  if (spooler_pid_ >= 0) {
    ::close(fd_);
    while (::waitpid(spooler_pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    spooler_pid_ = -1;
  } else if (fd_ >= 0) {
    ::close(fd_);
  }
  fd_ = -1;
  sink_ = nullptr;
}

}  // namespace pwk
