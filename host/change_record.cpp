#include "host/change_record.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "base/program_stop.hpp"
#include "host/data_lock.hpp"
#include "host/host_files.hpp"
#include "host/leftovers.hpp"
#include "host/replacement_file.hpp"
#include "host/unique_fd.hpp"

namespace pwk::host {

namespace {

// The record: this first line, then each temporary file's path and its file's path, each
// ended by a 0 byte (which no host path holds).
constexpr std::string_view kHeader = "platterwick change 1\n";

std::string RecordPath(const std::string& directory) {
  return directory + "/" + kChangeRecordName;
}

void FlushDirectory(const std::string& directory) {
  if (const UniqueFd dir = OpenFd(directory, O_RDONLY | O_DIRECTORY)) ::fsync(dir.Get());
}

}  // namespace

int WriteChangeRecord(const std::string& directory, const std::vector<Renaming>& renames) {
  std::string bytes(kHeader);
  for (const Renaming& renaming : renames) {
    bytes.append(renaming.from).push_back('\0');
    bytes.append(renaming.to).push_back('\0');
  }
  // Of the temporary files' form, so what a killed program left of it is cleared as theirs.
  std::string temporary = TemporaryTemplate(directory + "/CHANGE");
  UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!fd) return errno;
  (void)!::flock(fd.Get(), LOCK_EX | LOCK_NB);
  int error = WriteAll(fd.Get(), bytes);
  if (error == 0 && ::fsync(fd.Get()) != 0) error = errno;
  if (const int closing = fd.Close(); error == 0) error = closing;
  if (error == 0 && ::rename(temporary.c_str(), RecordPath(directory).c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return error;
  }
  FlushDirectory(directory);
  return 0;
}

std::vector<Renaming> ReadChangeRecord(const std::string& directory) {
  const UniqueFd fd = OpenFd(RecordPath(directory), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (!fd) return {};
  struct stat info;
  if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > (1 << 20))
    return {};
  std::string bytes(static_cast<size_t>(info.st_size), '\0');
  if (::pread(fd.Get(), bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
    return {};
  if (bytes.substr(0, kHeader.size()) != kHeader) return {};
  std::vector<std::string> paths;
  size_t at = kHeader.size();
  for (size_t end; (end = bytes.find('\0', at)) != std::string::npos; at = end + 1)
    paths.push_back(bytes.substr(at, end - at));
  if (at != bytes.size() || paths.size() % 2 != 0) return {};
  std::vector<Renaming> renames;
  for (size_t i = 0; i < paths.size(); i += 2) renames.push_back({paths[i], paths[i + 1]});
  return renames;
}

bool HasChangeRecord(const std::string& directory) {
  struct stat info;
  return ::lstat(RecordPath(directory).c_str(), &info) == 0;
}

int ApplyRenames(const std::vector<Renaming>& renames) {
  std::vector<std::string> directories;
  for (const Renaming& renaming : renames) {
    struct stat info;
    // A temporary file no longer there was renamed before the program was stopped.
    if (::lstat(renaming.from.c_str(), &info) == 0) {
      if (!S_ISREG(info.st_mode)) continue;
      if (::rename(renaming.from.c_str(), renaming.to.c_str()) != 0) return errno;
      ReachSaveStep(SaveStep::kRenamed);
    }
    const std::string directory = DirectoryOf(renaming.to);
    if (std::find(directories.begin(), directories.end(), directory) == directories.end())
      directories.push_back(directory);
  }
  for (const std::string& directory : directories) FlushDirectory(directory);
  return 0;
}

void RemoveChangeRecord(const std::string& directory) {
  if (::unlink(RecordPath(directory).c_str()) == 0) FlushDirectory(directory);
}

void FinishRecordedChange(const std::string& directory) {
  if (!HasChangeRecord(directory)) return;
  // A record that cannot be read was never put in place whole: nothing of it is done.
  if (ApplyRenames(ReadChangeRecord(directory)) == 0) RemoveChangeRecord(directory);
}

void ReplaceFiles(const std::vector<FileContent>& files, Where where) {
  if (files.empty()) return;
  if (files.size() == 1) return ReplaceFile(files[0].path, files[0].bytes, where);
  const std::string directory = DirectoryOf(files[0].path);
  DataLock lock(directory);
  // A file not yet handed over is removed when its writer goes, so a failure up to the
  // record leaves no temporary file and no file replaced.
  std::vector<std::unique_ptr<ReplacementFile>> ready;
  for (const FileContent& file : files) {
    auto writer = std::make_unique<ReplacementFile>(file.path, where);
    writer->Write(file.bytes);
    writer->Flush();
    ready.push_back(std::move(writer));
  }
  std::vector<Renaming> renames;
  for (const auto& writer : ready) renames.push_back({writer->TemporaryPath(), writer->Target()});
  if (const int error = WriteChangeRecord(directory, renames); error != 0)
    IoCheck(ErrorNumber(error, Access::kWrite, RecordPath(directory)),
            HostErrorDetail("cannot record the change", RecordPath(directory), error), where);
  for (const auto& writer : ready) writer->HandOver();
  ReachSaveStep(SaveStep::kRecorded);
  if (const int error = ApplyRenames(renames); error != 0)
    IoCheck(ErrorNumber(error, Access::kWrite, files[0].path),
            HostErrorDetail("cannot replace", files[0].path, error), where);
  RemoveChangeRecord(directory);
  ReachSaveStep(SaveStep::kRecordRemoved);
}

}  // namespace pwk::host
