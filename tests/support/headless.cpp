/*
 * Gives tests a console with no terminal behind it and files on a throwaway directory. Keys queued
 * through HeadlessConsole land in one deque, which WaitKey empties from the front; when it is
 * empty, OutOfKeys unwinds the screen and RunsToTheEnd turns that into false. The console is built
 * on pointers to the key source and the event counter beside it, so these are reset in place and
 * not replaced. TempDrive and ScratchMount make their directory in the constructor and take it
 * away in the destructor.
 */
#include "tests/support/headless.hpp"

#include <stdlib.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace pwk::testing {

KeyEvent ScriptedKeys::WaitKey() {
  if (keys.empty()) throw OutOfKeys();
  KeyEvent key = keys.front();
  keys.pop_front();
  ++waits;
  return key;
}

// Each request is cleared as it is reported, so it stops the program once. A signal goes ahead of
// a break: with both pending, the first call gives kTerminate and the next kBreak.
StopRequest ScriptedKeys::PendingStop() {
  if (int signal = terminate_signal; signal != 0) {
    terminate_signal = 0;
    return {StopRequest::kTerminate, signal};
  }
  if (!break_requested) return {};
  break_requested = false;
  return {StopRequest::kBreak, 0};
}

HeadlessConsole::HeadlessConsole() : console(&keys, &events) {}

HeadlessConsole& HeadlessConsole::Fresh() {
  console = Console(&keys, &events);
  keys = ScriptedKeys();
  events = CountingEvents();
  return *this;
}

HeadlessConsole& HeadlessConsole::Type(std::string_view text) {
  // Through uint8_t a code page 437 byte such as EB becomes key 235; a signed char would make it
  // -21.
  for (char c : text) keys.keys.push_back(CharKey(static_cast<uint8_t>(c)));
  return *this;
}

HeadlessConsole& HeadlessConsole::Press(int ch) {
  keys.keys.push_back(CharKey(ch));
  return *this;
}

HeadlessConsole& HeadlessConsole::PressExtended(int scan) {
  keys.keys.push_back(ExtendedKey(scan));
  return *this;
}

TempDrive::TempDrive() {
  std::string pattern = (std::filesystem::temp_directory_path() / "pwk-drive-XXXXXX").string();
  // mkdtemp writes the directory's final name over the six X's, so it needs a string of its own to
  // change.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  std::filesystem::create_directory(root_ + "/PWK");
}

TempDrive::~TempDrive() {
  std::error_code ignored;
  // The overload with an error code does not throw for a failed removal, which in a destructor
  // would end the whole test program.
  std::filesystem::remove_all(root_, ignored);
}

host::DriveMap TempDrive::Drives() const {
  host::DriveMap drives;
  drives.SetRoot('C', root_);
  return drives;
}

void TempDrive::Write(std::string_view name, std::string_view bytes) const {
  WriteHostFile(Data(name), bytes);
}

std::string TempDrive::Read(std::string_view name) const {
  return ReadHostFile(Data(name));
}

bool TempDrive::Exists(std::string_view name) const {
  return std::filesystem::exists(Data(name));
}

ScratchMount::ScratchMount(const std::string& size) {
  std::string pattern = (std::filesystem::temp_directory_path() / "pwk-mount-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  std::string options = "size=" + size;
  // A refused mount is recorded and not thrown, so a test can ask Mounted() and go on without it.
  if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) == 0) {
    mounted_ = true;
  } else {
    why_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
  }
}

ScratchMount::~ScratchMount() {
  // The unmount comes first, since a mount point cannot be removed. MNT_DETACH lets it succeed
  // even while a file on the mount is still open.
  if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
}

bool ScratchMount::MakeReadOnly() {
  if (::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0) return true;
  why_ = std::string("cannot remount read-only: ") + std::strerror(errno);
  return false;
}

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteHostFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool RunsToTheEnd(const std::function<void()>& screen) {
  try {
    screen();
  } catch (const OutOfKeys&) {
    return false;
  }
  return true;
}

}  // namespace pwk::testing
