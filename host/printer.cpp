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

namespace pwk::host {

namespace {

// How often a wait on the printer looks for a stop: well within the 100 ms a stop may take.
constexpr int kWatchMs = 10;
// How long a spooler that a stop ends has after SIGTERM before SIGKILL.
constexpr std::chrono::milliseconds kSpoolerGrace{50};
// What is kept of the spooler's standard error: its end, enough for its last line.
constexpr size_t kErrorTailBytes = 4096;
// The most of that line the detail repeats.
constexpr size_t kErrorLineBytes = 300;

struct Spooler {
  int pid = -1;
  host::UniqueFd input;   // the write end of its standard input
  host::UniqueFd errors;  // the read end of its standard error
};

// A spooler job: /bin/sh -c command, reading the printout on its standard input. Its
// standard output would land on the catalogue's screen, so it goes nowhere; its standard
// error comes back through a pipe, for the message of a job that fails. It leads a process
// group of its own, so a stop ends it with whatever it started. No pid, errno set, when
// it cannot be started.
Spooler StartSpooler(const std::string& command) {
  // A spooler that quits early must fail the write (EPIPE), not kill the catalogue.
  std::signal(SIGPIPE, SIG_IGN);
  host::Pipe input = host::MakePipe();
  if (!input.read_end) return {};
  host::Pipe errors = host::MakePipe();
  if (!errors.read_end) return {};
  host::SpawnRequest request;
  request.program = "/bin/sh";
  request.name = "sh";
  request.args = {"-c", command};
  request.input = input.read_end.Get();
  request.output = host::SpawnRequest::kNull;
  request.errors = errors.write_end.Get();
  // An ignored SIGPIPE would survive exec and change how the command's pipes end.
  request.default_signals = {SIGPIPE};
  request.own_process_group = true;
  Spooler spooler;
  spooler.pid = host::Spawn(request);
  if (spooler.pid < 0) return {};
  // Neither end blocks: every wait on them is a poll that also looks for a stop.
  ::fcntl(input.write_end.Get(), F_SETFL, O_NONBLOCK);
  ::fcntl(errors.read_end.Get(), F_SETFL, O_NONBLOCK);
  spooler.input = std::move(input.write_end);
  spooler.errors = std::move(errors.read_end);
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

// The last line of what the spooler wrote on its standard error, fit for one line on a
// terminal: controls and bytes that are not UTF-8 become '?', so no escape sequence of the
// spooler's reaches the terminal.
std::string LastLine(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.remove_suffix(1);
  const size_t start = text.find_last_of("\r\n");
  if (start != std::string_view::npos) text.remove_prefix(start + 1);
  std::string line;
  size_t at = 0;
  while (at < text.size() && line.size() < kErrorLineBytes) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x20 && byte < 0x7F) {
      line += static_cast<char>(byte);
      ++at;
      continue;
    }
    if (byte == '\t') {
      line += ' ';
      ++at;
      continue;
    }
    // A whole UTF-8 character past the C1 controls is kept.
    const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
    bool whole = length > 0 && byte <= 0xF4 && at + length <= text.size();
    for (size_t i = 1; whole && i < length; ++i)
      whole = (static_cast<unsigned char>(text[at + i]) & 0xC0) == 0x80;
    if (whole && byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0) whole = false;
    if (whole) {
      line.append(text.substr(at, length));
      at += length;
    } else {
      line += '?';
      ++at;
    }
  }
  return line;
}

}  // namespace

PrinterStream::~PrinterStream() {
  Close();
}

void PrinterStream::Fail(int error, Where where) {
  std::string what = std::strerror(error);
  if (const std::string line = LastLine(error_tail_); !line.empty()) what += ": " + line;
  IoCheck(host::ErrorNumber(error, host::Access::kWrite, ""), PrintDetail(target_, what), where);
}

void PrinterStream::Open(Where where) {
  target_ = setting_;
  error_tail_.clear();
  if (!target_.empty() && target_[0] == '|') {
    Spooler spooler = StartSpooler(target_.substr(1));
    if (spooler.pid < 0)
      IoCheck(kErrDeviceWrite, PrintDetail(target_, std::strerror(errno)), where);
    spooler_pid_ = spooler.pid;
    fd_ = std::move(spooler.input);
    spooler_errors_ = std::move(spooler.errors);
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

void PrinterStream::ReadSpoolerErrors() {
  char buffer[4096];
  while (spooler_errors_) {
    const ssize_t got = ::read(spooler_errors_.Get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return;  // nothing more for now
    if (got == 0) {
      spooler_errors_.Reset();  // every writer has closed it
      return;
    }
    error_tail_.append(buffer, static_cast<size_t>(got));
    if (error_tail_.size() > kErrorTailBytes)
      error_tail_.erase(0, error_tail_.size() - kErrorTailBytes);
  }
}

void PrinterStream::AwaitTarget(short events) {
  struct pollfd watched[2] = {{fd_.Get(), events, 0}, {spooler_errors_.Get(), POLLIN, 0}};
  ::poll(watched, 2, kWatchMs);  // a descriptor of -1 is passed over
  if (watched[1].revents != 0) ReadSpoolerErrors();
  PollStop();
}

int PrinterStream::AwaitSpooler() {
  const host::UniqueFd end = host::ChildEndFd(spooler_pid_);
  for (;;) {
    if (std::optional<int> status = host::ChildEnded(spooler_pid_)) {
      spooler_pid_ = -1;
      // What it wrote before it ended is in the pipe by now.
      ReadSpoolerErrors();
      spooler_errors_.Reset();
      return *status;
    }
    // A descriptor of -1 (no pidfd, no more errors) is passed over: then it is a tick.
    struct pollfd watched[2] = {{end.Get(), POLLIN, 0}, {spooler_errors_.Get(), POLLIN, 0}};
    ::poll(watched, 2, kWatchMs);
    if (watched[1].revents != 0) ReadSpoolerErrors();
    PollStop();
  }
}

std::string PrinterStream::SpoolerEnd(int status) const {
  std::string what = WIFSIGNALED(status)
                         ? "the spooler ended by signal " + std::to_string(WTERMSIG(status))
                         : "the spooler ended with status " + std::to_string(WEXITSTATUS(status));
  if (const std::string line = LastLine(error_tail_); !line.empty()) what += ": " + line;
  return what;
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
  if (error == 0) return;
  if (error == EPIPE && spooler_pid_ >= 0) {
    // The spooler stopped reading: how it ended says more than the broken pipe.
    fd_.Reset();
    const int status = AwaitSpooler();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      IoCheck(kErrDeviceWrite, PrintDetail(target_, SpoolerEnd(status)), where);
  }
  Fail(error, where);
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
  error_tail_.clear();
}

void PrinterStream::Close() {
  fd_.Reset();
  if (spooler_pid_ >= 0) host::EndProcessGroup(std::exchange(spooler_pid_, -1), kSpoolerGrace);
  spooler_errors_.Reset();
  error_tail_.clear();
  sink_ = nullptr;
}

}  // namespace pwk::host
