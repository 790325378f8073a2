/*
 * Carries a subcommand's bytes in and out and gives its failures one form. RunOnData finds the
 * data directory, installs a lock waiter that can speak up, runs the body and turns the known
 * exceptions into a line on the error output and an exit status. Output that matters goes through
 * FdOutput, which throws on failure, while MessageOutput gives up quietly so that reporting can't
 * itself fail the command.
 */
#include "exchange/command_io.hpp"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "base/program_stop.hpp"
#include "host/data_lock.hpp"
#include "host/unique_fd.hpp"

namespace pwk::exchange {

void FdOutput::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written =
        host::RetryOnInterrupt([&] { return ::write(fd_, bytes.data(), bytes.size()); });
    // A write of 0 bytes sets no errno, so it is reported as EIO. Treating it as a failure also
    // keeps the loop from running for ever without progress.
    if (written <= 0)
      throw FileFailure("cannot write " + name_ + ": " + std::strerror(written < 0 ? errno : EIO));
    // A write may take only part of the bytes; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

namespace {

// A write to a pipe whose reader is gone raises SIGPIPE, which would end the program with
// its work half reported: for messages it is held back while writing and taken away after.
class SigpipeHeld {
 public:
  SigpipeHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    // Remembers a SIGPIPE that was pending before this object, since that one isn't ours to take
    // away.
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~SigpipeHeld() {
    if (!was_pending_) {
      const timespec now{0, 0};
      // The zero timeout makes this a poll: it takes a pending SIGPIPE or fails at once, and only
      // an interrupted call is repeated. It has to come before the old mask returns, or the signal
      // would be delivered at that moment.
      while (sigtimedwait(&pipe_, nullptr, &now) == -1 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeHeld(const SigpipeHeld&) = delete;
  SigpipeHeld& operator=(const SigpipeHeld&) = delete;

 private:
  sigset_t pipe_, old_;
  bool was_pending_ = false;
};

}  // namespace

void MessageOutput::Write(std::string_view bytes) {
  const int saved_errno = errno;
  const SigpipeHeld held;
  // given_up_ outlasts the call, so after one failure later messages are dropped without another
  // write.
  while (!given_up_ && !bytes.empty()) {
    const ssize_t written =
        host::RetryOnInterrupt([&] { return ::write(fd_, bytes.data(), bytes.size()); });
    if (written <= 0)
      given_up_ = true;
    else
      bytes.remove_prefix(static_cast<size_t>(written));
  }
  errno = saved_errno;
}

std::string InputName(const std::string& name) {
  return name == "-" ? "(standard input)" : name;
}

std::string ReadInputFile(const std::string& name, const CommandContext& context) {
  if (name != "-") return ReadBytes(name);
  std::string bytes;
  char chunk[1 << 16];
  for (;;) {
    const ssize_t got =
        host::RetryOnInterrupt([&] { return ::read(context.input_fd, chunk, sizeof chunk); });
    if (got < 0)
      throw FileFailure(std::string("cannot read standard input: ") + std::strerror(errno));
    if (got == 0) return bytes;
    bytes.append(chunk, static_cast<size_t>(got));
  }
}

void Complain(const CommandContext& context, std::string_view name, std::string_view message) {
  std::string line = "platterwick ";
  line += name;
  line += ": ";
  line += message;
  line += '\n';
  // The line is put together first and handed over in a single call, rather than piece by piece.
  context.err->Write(line);
}

namespace {

// A subcommand waiting for another program's save says so once a second has gone by,
// naming the program, and gives up after the patient wait.
class SayingWaiter final : public host::LockWaiter {
 public:
  // Keeps references and a view, not copies, so the context, the name and the directory string
  // must outlive the waiter.
  SayingWaiter(const CommandContext& context, std::string_view name, const std::string& directory)
      : context_(context), name_(name), directory_(directory) {}
  bool KeepWaiting(Milliseconds waited, const std::function<std::string()>& holder) override {
    // said_ limits the notice to one for each waiter. The holder is looked up only here, when its
    // name is needed.
    if (!said_ && waited >= kSayAfter) {
      said_ = true;
      Complain(context_, name_,
               "waiting for another program to finish with " + directory_ + ": " + holder() +
                   " holds its lock");
    }
    // Returning false ends the wait once the limit is reached.
    return waited < host::PatientWaiter::kGiveUpAfter;
  }

 private:
  static constexpr Milliseconds kSayAfter{1000};
  const CommandContext& context_;
  std::string_view name_;
  const std::string& directory_;
  bool said_ = false;
};

}  // namespace

int RunOnData(std::string_view name, const CommandContext& context,
              const std::function<int(const DataDirectory&)>& body) {
  // A BadRequest ends with kExitBad, a FileFailure or ProgramStop with kExitFiles. An exception of
  // another kind isn't caught here and goes on to the caller.
  try {
    std::string why;
    std::optional<DataDirectory> directory =
        FindDataDirectory(context.settings.drives, context.drive, why);
    if (!directory) {
      Complain(context, name, why);
      return kExitFiles;
    }
    SayingWaiter waiter(context, name, directory->path);
    host::LockWaiter* const outer = host::SetLockWaiter(&waiter);
    // Puts the previous waiter back however the body ends, by return or exception. Declared after
    // waiter, it is destroyed before it, so the host is never left pointing at a waiter that is
    // gone.
    struct Restore {
      host::LockWaiter* outer;
      ~Restore() { host::SetLockWaiter(outer); }
    } restore{outer};
    return body(*directory);
  } catch (const BadRequest& refused) {
    Complain(context, name, refused.what());
    return kExitBad;
  } catch (const FileFailure& failure) {
    Complain(context, name, failure.what());
    return kExitFiles;
  } catch (const ProgramStop& stop) {
    // A host operation's stop outside a file's own call: the lock waited for too long.
    Complain(context, name,
             stop.detail + " (run-time error " + std::to_string(stop.exit_code) + ")");
    return kExitFiles;
  }
}

}  // namespace pwk::exchange
