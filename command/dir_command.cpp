/*
 * Prints the working directory as sorted names in columns, followed by the entry count, the total
 * size and the free space. The host directory is first put into DOS terms, which gives the heading
 * and decides whether [.] and [..] are listed. All entries are gathered before the first line goes
 * out, so a directory that cannot be read gives one message and no partial listing.
 */
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "command/interpreter.hpp"
#include "host/host_paths.hpp"

namespace pwk::command {

namespace {

namespace fs = std::filesystem;

constexpr size_t kColumnWidth = 15;
constexpr size_t kLineWidth = 75;  // five columns

// 1234567 -> "1,234,567", as DOS writes byte counts.
std::string WithCommas(unsigned long long value) {
  std::string digits = std::to_string(value);
  std::string text;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where the digits left are a multiple of three: in 1234567 before index 1 (six
    // left) and index 4 (three left).
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

// A host name may hold any byte; none may reach the terminal as a control character.
std::string Printable(const std::string& name) {
  std::string shown = name;
  // Bytes are replaced one for one, so the length stays; those from 128 up pass unchanged.
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  return shown;
}

struct Where {
  char drive;
  std::string dos_path;  // "C:\PWK"; the host path when no drive holds it
  bool at_root;
};

Where WorkingDirectory(const host::DriveMap& drives, const fs::path& cwd) {
  char drive = drives.CurrentDrive();
  std::error_code ec;
  // The root is resolved because the working directory comes with its links resolved; a link in
  // the root's path would otherwise make the two look unrelated.
  fs::path root = fs::weakly_canonical(fs::absolute(drives.Root(drive), ec), ec);
  fs::path relative = cwd.lexically_relative(root);
  // A relative path that is empty or starts with ".." lies outside the drive, so the host path is
  // shown.
  if (ec || relative.empty() || *relative.begin() == "..") return {drive, cwd.string(), false};
  std::string dos_path = std::string(1, drive) + ":\\";
  if (relative == ".") return {drive, dos_path, true};
  std::string inside = relative.string();
  std::replace(inside.begin(), inside.end(), '/', '\\');
  return {drive, dos_path + inside, false};
}

}  // namespace

int WideListing(const host::DriveMap& drives, const Output& out) {
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  if (ec) {
    Say(out, "Invalid directory");
    return kFailed;
  }
  Where where = WorkingDirectory(drives, cwd);
  std::vector<std::string> names;
  unsigned long long bytes = 0;
  size_t count = 0;
  // DOS lists . and .. in every directory but a drive's root.
  if (!where.at_root) names = {"[.]", "[..]"};
  count = names.size();
  std::vector<std::pair<std::string, bool>> entries;
  for (fs::directory_iterator it(cwd, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;  // hidden on this host
    // Each entry has its own error code: one whose kind or size cannot be read is still listed and
    // adds no bytes, and the loop goes on.
    std::error_code kind_ec;
    bool directory = it->is_directory(kind_ec);
    if (!directory && it->is_regular_file(kind_ec)) {
      std::uintmax_t size = it->file_size(kind_ec);
      if (!kind_ec) bytes += size;
    }
    entries.emplace_back(name, directory);
  }
  if (ec) {
    Say(out, "Invalid directory");
    return kFailed;
  }
  // Sorting comes before the brackets are added, so directories stand among the files by name, in
  // byte order.
  std::sort(entries.begin(), entries.end());
  for (const auto& [name, directory] : entries)
    names.push_back(directory ? "[" + Printable(name) + "]" : Printable(name));
  count += entries.size();

  Say(out, "");
  Say(out, std::string(" Volume in drive ") + where.drive + " has no label");
  Say(out, " Directory of " + Printable(where.dos_path));
  Say(out, "");
  // This happens only at a drive's root, as elsewhere [.] and [..] are already in the list.
  if (names.empty()) {
    Say(out, "File not found");
    return kSucceeded;
  }
  std::string line;
  for (const std::string& name : names) {
    // A name takes whole columns and keeps at least one blank after it: 14 characters fill 15, but
    // 15 characters take 30.
    size_t width = (name.size() / kColumnWidth + 1) * kColumnWidth;
    // An empty line takes a name of any width, so a name wider than 75 gets a line to itself.
    if (!line.empty() && line.size() + width > kLineWidth) {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      Say(out, line);
      line.clear();
    }
    line += name;
    line.append(width - name.size(), ' ');
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  Say(out, line);

  char text[96];
  std::snprintf(text, sizeof text, "%9zu file(s)%15s bytes", count, WithCommas(bytes).c_str());
  Say(out, text);
  struct statvfs disk;
  if (::statvfs(".", &disk) == 0) {
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize.
    unsigned long long free_bytes = static_cast<unsigned long long>(disk.f_bavail) *
                                    static_cast<unsigned long long>(disk.f_frsize);
    std::snprintf(text, sizeof text, "%32s bytes free", WithCommas(free_bytes).c_str());
    Say(out, text);
  }
  return kSucceeded;
}

}  // namespace pwk::command
