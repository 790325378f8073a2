#include "shell/printer.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "shell/host_files.hpp"
#include "shell/host_paths.hpp"
#include "shell/program_stop.hpp"

namespace pwk {

namespace {

std::string PrinterSetting() {
  const char* value = std::getenv("PWK_PRINTER");
  return value != nullptr ? value : "";
}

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

}  // namespace

PrinterStream& Printer() {
  static PrinterStream printer;
  return printer;
}

PrinterStream::~PrinterStream() {
  Close();
}

void PrinterStream::Fail(int error, Where where) {
  IoCheck(host::ErrorNumber(error, host::Access::kWrite, ""), where);
}

void PrinterStream::Open(Where where) {
  std::string target = PrinterSetting();
  if (!target.empty() && target[0] == '|') {
    fd_ = StartSpooler(target.substr(1), &spooler_pid_);
    if (fd_ < 0) IoCheck(kErrDeviceWrite, where);
    return;
  }
  if (target.empty()) target = host::DataFile("LPT1.PRN");
  if (target.empty()) IoCheck(kErrDriveNotReady, where);
  do fd_ = ::open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) IoCheck(host::ErrorNumber(errno, host::Access::kWrite, target), where);
}

void PrinterStream::Write(std::string_view bytes, Where where) {
  if (bytes.empty()) return;
  if (fd_ < 0) Open(where);
  if (int error = host::WriteAll(fd_, bytes); error != 0) Fail(error, where);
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
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) IoCheck(kErrDeviceWrite, where);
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
}

}  // namespace pwk
