#include "tests/support/headless.hpp"

#include <stdlib.h>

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

HeadlessConsole::HeadlessConsole() : console(&keys, &events) {
  gBreakRequested = false;
  gTerminateSignal = 0;
  InstallConsole(&console);
}

HeadlessConsole::~HeadlessConsole() { InstallConsole(nullptr); }

HeadlessConsole& HeadlessConsole::Type(std::string_view text) {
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
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  std::filesystem::create_directory(root_ + "/PWK");
  if (const char* old = getenv("PWK_DRIVE_C")) {
    had_drive_ = true;
    old_drive_ = old;
  }
  setenv("PWK_DRIVE_C", root_.c_str(), 1);
}

TempDrive::~TempDrive() {
  if (had_drive_)
    setenv("PWK_DRIVE_C", old_drive_.c_str(), 1);
  else
    unsetenv("PWK_DRIVE_C");
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

void TempDrive::Write(std::string_view name, std::string_view bytes) const {
  WriteHostFile(Data(name), bytes);
}

std::string TempDrive::Read(std::string_view name) const { return ReadHostFile(Data(name)); }

bool TempDrive::Exists(std::string_view name) const { return std::filesystem::exists(Data(name)); }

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

}  // namespace pwk::testing
