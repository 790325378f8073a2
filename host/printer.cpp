#include "host/printer.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "base/program_stop.hpp"
#include "cp437/cp437_utf8.hpp"
#include "host/host_files.hpp"
#include "host/host_paths.hpp"
#include "host/process_spawn.hpp"

namespace pwk {

namespace {

// How often a wait on the printer looks for a stop: well within the 100 ms a stop may take.
constexpr int kWatchMs = 10;
// How long a spooler that a stop ends has after SIGTERM before SIGKILL.
constexpr std::chrono::milliseconds kSpoolerGrace{50};

struct Spooler {
  int pid = -1;
  host::UniqueFd input;  // the write end of its standard input
};

// A spooler job: /bin/sh -c command, reading the printout on its standard input. Its
// own output would land on the catalogue's screen, so it goes nowhere. It leads a process
// group of its own, so a stop ends it with whatever it started. No pid, errno set, when
// it cannot be started.
Spooler StartSpooler(const std::string& command) {
  // A spooler that quits early must fail the write (EPIPE), not kill the catalogue.
  std::signal(SIGPIPE, SIG_IGN);
  host::Pipe input = host::MakePipe();
  if (!input.read_end) return {};
  host::SpawnRequest request;
  request.program = "/bin/sh";
  request.name = "sh";
  request.args = {"-c", command};
  request.input = input.read_end.Get();
  request.output = host::SpawnRequest::kNull;
  request.errors = host::SpawnRequest::kNull;
  // An ignored SIGPIPE would survive exec and change how the command's pipes end.
  request.default_signals = {SIGPIPE};
  request.own_process_group = true;
  Spooler spooler;
  spooler.pid = host::Spawn(request);
  if (spooler.pid < 0) return {};
  // The input does not block: every wait on it is a poll that also looks for a stop.
  ::fcntl(input.write_end.Get(), F_SETFL, O_NONBLOCK);
  spooler.input = std::move(input.write_end);
  return spooler;
}

// The detail line of a printer error: "cannot print to /dev/lp0: No such device".
std::string PrintDetail(const std::string& target, const std::string& what) {
  return "cannot print to " + target + ": " + what;
}

bool IsFifo(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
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
    Spooler spooler = StartSpooler(target_.substr(1));
    if (spooler.pid < 0)
      IoCheck(kErrDeviceWrite, PrintDetail(target_, std::strerror(errno)), where);
    spooler_pid_ = spooler.pid;
    fd_ = std::move(spooler.input);
    return;
  }
  if (target_.empty()) target_ = drives_.DataFile("LPT1.PRN");
  if (target_.empty())
    IoCheck(kErrDriveNotReady, "cannot print to LPT1.PRN: the drive has no folder", where);
  // Not blocking: a FIFO that nobody reads is an error now (ENXIO), not a wait for a reader,
  // and a device that takes no more is waited for in AwaitTarget.
  fd_ = host::OpenFd(target_, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK, 0666);
  if (!fd_) {
    const int error = errno;
    const std::string what = error == ENXIO && IsFifo(target_) ? "no program is reading this FIFO"
                                                               : std::strerror(error);
    IoCheck(host::ErrorNumber(error, host::Access::kWrite, target_), PrintDetail(target_, what),
            where);
  }
}

void PrinterStream::AwaitTarget(short events) {
  struct pollfd watched = {fd_.Get(), events, 0};
  ::poll(&watched, 1, kWatchMs);
  PollStop();
}

int PrinterStream::AwaitSpooler() {
  const host::UniqueFd end = host::ChildEndFd(spooler_pid_);
  for (;;) {
    if (std::optional<int> status = host::ChildEnded(spooler_pid_)) {
      spooler_pid_ = -1;
      return *status;
    }
    // Without a pidfd the poll is only the tick between two looks.
    struct pollfd watched = {end.Get(), POLLIN, 0};
    ::poll(&watched, end ? 1 : 0, kWatchMs);
    PollStop();
  }
}

std::string PrinterStream::SpoolerEnd(int status) const {
  return WIFSIGNALED(status)
             ? "the spooler ended by signal " + std::to_string(WTERMSIG(status))
             : "the spooler ended with status " + std::to_string(WEXITSTATUS(status));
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
  const int error = host::WriteAll(fd_.Get(), bytes, [this] { AwaitTarget(POLLOUT); });
  if (error != 0) Fail(error, where);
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
  const int status = AwaitSpooler();
  // A spooler that did not take the job is a printer that failed.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    IoCheck(kErrDeviceWrite, PrintDetail(target_, SpoolerEnd(status)), where);
}

void PrinterStream::Close() {
  fd_.Reset();
  if (spooler_pid_ >= 0) host::EndProcessGroup(std::exchange(spooler_pid_, -1), kSpoolerGrace);
  sink_ = nullptr;
}

}  // namespace pwk
