#include "host/printer.hpp"

#include <fcntl.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <utility>

#include "base/program_stop.hpp"
#include "cp437/cp437_utf8.hpp"
#include "host/host_files.hpp"
#include "host/host_paths.hpp"
#include "host/process_spawn.hpp"

namespace pwk {

namespace {

// A spooler job: /bin/sh -c command, reading the printout on its standard input. Its
// own output would land on the catalogue's screen, so it goes nowhere. The write end of
// its input pipe, or empty with errno set.
host::UniqueFd StartSpooler(const std::string& command, int* pid) {
  // A spooler that quits early must fail the write (EPIPE), not kill the catalogue.
  std::signal(SIGPIPE, SIG_IGN);
  host::Pipe pipe = host::MakePipe();
  if (!pipe.read_end) return {};
  host::SpawnRequest request;
  request.program = "/bin/sh";
  request.name = "sh";
  request.args = {"-c", command};
  request.input = pipe.read_end.Get();
  request.output = host::SpawnRequest::kNull;
  request.errors = host::SpawnRequest::kNull;
  // An ignored SIGPIPE would survive exec and change how the command's pipes end.
  request.default_signals = {SIGPIPE};
  *pid = host::Spawn(request);
  if (*pid < 0) return {};
  return std::move(pipe.write_end);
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
    if (!fd_) IoCheck(kErrDeviceWrite, PrintDetail(target_, std::strerror(errno)), where);
    return;
  }
  if (target_.empty()) target_ = drives_.DataFile("LPT1.PRN");
  if (target_.empty())
    IoCheck(kErrDriveNotReady, "cannot print to LPT1.PRN: the drive has no folder", where);
  fd_ = host::OpenFd(target_, O_WRONLY | O_APPEND | O_CREAT, 0666);
  if (!fd_) {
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
  if (!fd_) Open(where);
  if (int error = host::WriteAll(fd_.Get(), bytes); error != 0) Fail(error, where);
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
  fd_.Reset();
  const int status = host::WaitForChild(std::exchange(spooler_pid_, -1));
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
  fd_.Reset();
  if (spooler_pid_ >= 0) host::WaitForChild(std::exchange(spooler_pid_, -1));
  sink_ = nullptr;
}

}  // namespace pwk
