/*
 * Turns the data files into one backup archive and checks such an archive before its contents are
 * handed on. ReadDataFiles gathers the copies, MakeBackup describes them in a manifest and packs
 * both, and WriteNewFile can put the result on disk. CheckBackup goes the other way: UnpackTarGz
 * enforces names, types and sizes, then each file is held against its manifest entry. MemberName
 * and kBackupFiles serve both directions, so a change to either also changes which existing
 * backups are accepted.
 */
#include "exchange/backup_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "base/program_info.hpp"
#include "base/program_stop.hpp"
#include "exchange/backup_archive.hpp"
#include "exchange/collection_bytes.hpp"
#include "host/data_lock.hpp"
#include "host/host_files.hpp"
#include "host/replacement_file.hpp"
#include "host/unique_fd.hpp"

namespace pwk::exchange {

namespace {

constexpr std::string_view kConfigName = "CONFIG.DAT";

std::string MemberName(std::string_view file) {
  return "PWK/" + std::string(file);
}

// The six values are passed in a fixed order, year down to second, so a format must use them in
// that order. The longer of the two formats here gives 19 characters for a four-digit year, well
// within the buffer.
std::string Stamp(const LocalTime& now, const char* format) {
  char text[32];
  std::snprintf(text, sizeof text, format, now.date.year, now.date.month, now.date.day, now.hour,
                now.minute, now.second);
  return text;
}

// std::tm counts years from 1900 and months from 0, so March 2026 is 126 and 2. The -1 leaves it
// to mktime to work out whether summer time applies.
std::time_t TimeOf(const LocalTime& now) {
  std::tm local{};
  local.tm_year = now.date.year - 1900;
  local.tm_mon = now.date.month - 1;
  local.tm_mday = now.date.day;
  local.tm_hour = now.hour;
  local.tm_min = now.minute;
  local.tm_sec = now.second;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

}  // namespace

void WriteNewFile(const std::string& path, std::string_view bytes) {
  std::string directory = host::DirectoryOf(path);
  if (directory.empty()) directory = ".";
  const auto fail = [&](std::string_view operation, int error) {
    throw FileFailure(HostErrorDetail(operation, path, error));
  };
  host::UniqueFd fd(host::RetryOnInterrupt(
      [&] { return ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644); }));
  if (!fd) {
    // These errors mean that the kernel or file system cannot make a nameless file, so the bytes
    // go through WriteOutputBytes instead. Any other error is a real failure and is thrown.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) fail("cannot write", errno);
    return WriteOutputBytes(path, bytes);
  }
  host::ReachSaveStep(host::SaveStep::kTemporaryMade);
  if (const int error = host::WriteAll(fd.Get(), bytes); error != 0) fail("cannot write", error);
  // The flush has to come before the link, or a crash could leave the name on a file whose bytes
  // never reached the disk.
  if (::fsync(fd.Get()) != 0) fail("cannot write", errno);
  host::ReachSaveStep(host::SaveStep::kFlushed);
  const std::string self = "/proc/self/fd/" + std::to_string(fd.Get());
  // The /proc entry is a symbolic link to the open file, and AT_SYMLINK_FOLLOW makes linkat name
  // that file rather than the link. linkat never replaces an existing path, so a file already
  // there makes this fail and stays untouched.
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0)
    fail("cannot write", errno);
  host::ReachSaveStep(host::SaveStep::kRenamed);
  // Flushing the directory makes the new name itself last through a crash. The file is already
  // complete, so the outcome of this step is not reported.
  if (const host::UniqueFd dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir)
    ::fsync(dir.Get());
}

// A missing file still gets its element, with exists false, so the result keeps the order and
// length of kBackupFiles.
std::vector<DataCopy> ReadDataFiles(const DataDirectory& directory) {
  std::vector<DataCopy> files;
  for (std::string_view name : kBackupFiles) {
    DataCopy copy{std::string(name), DataFile(directory, name), false, {}};
    copy.exists = FileExists(copy.path);
    if (copy.exists) copy.bytes = ReadBytes(copy.path);
    files.push_back(std::move(copy));
  }
  return files;
}

int64_t EntryCount(std::string_view bytes) {
  const std::string_view data = CollectionData(bytes);
  // Lines end at 13, a 10 right after it belonging to that end; a last line without its
  // 13 counts when it holds anything.
  int64_t lines = 0;
  size_t at = 0;
  for (;;) {
    const void* found = std::memchr(data.data() + at, '\r', data.size() - at);
    if (found == nullptr) break;
    ++lines;
    at = static_cast<size_t>(static_cast<const char*>(found) - data.data()) + 1;
    if (at < data.size() && data[at] == '\n') ++at;
  }
  if (at < data.size()) ++lines;
  // Two lines make an entry, and an odd last line counts as one more. "A", 13, "B", 13, 10, "C" is
  // three lines and so two entries; empty data gives 0.
  return (lines + 1) / 2;
}

std::string MakeBackup(const std::vector<DataCopy>& files, const LocalTime& now) {
  nlohmann::ordered_json manifest;
  manifest["program"] = "platterwick";
  manifest["version"] = ProgramVersion();
  manifest["made"] = Stamp(now, "%04d-%02d-%02d %02d:%02d:%02d");
  manifest["files"] = nlohmann::ordered_json::array();
  // The manifest's place is taken first and its bytes are filled in at the end, when the size and
  // hash of each file are known.
  std::vector<ArchiveMember> members = {{std::string(kManifestName), {}}};
  for (const DataCopy& file : files) {
    if (!file.exists) continue;
    nlohmann::ordered_json described;
    described["name"] = file.name;
    described["size"] = file.bytes.size();
    described["sha256"] = Sha256Hex(file.bytes);
    // The profile is not a collection, so it gets no count of entries.
    if (file.name != kConfigName) described["entries"] = EntryCount(file.bytes);
    manifest["files"].push_back(std::move(described));
    members.push_back({MemberName(file.name), file.bytes});
  }
  members[0].bytes = manifest.dump(2) + "\n";
  return PackTarGz(members, TimeOf(now));
}

std::string BackupName(std::string_view prefix, const LocalTime& now) {
  return std::string(prefix) + Stamp(now, "-%04d%02d%02d-%02d%02d%02d") + ".tar.gz";
}

CheckedBackup CheckBackup(std::string_view archive) {
  CheckedBackup checked;
  // The manifest is a member like the others, held to the same size limit, which makes seven names
  // in all.
  ArchiveRules rules{{std::string(kManifestName)}, kMostDataBytes};
  for (std::string_view name : kBackupFiles) rules.names.push_back(MemberName(name));
  Unpacked unpacked = UnpackTarGz(archive, rules);
  if (!unpacked.problem.empty()) {
    checked.problem = unpacked.problem;
    return checked;
  }
  // Returns a reference so that the bytes can be moved out below. The throw is out of reach while
  // the rules hold, since UnpackTarGz refuses an archive that lacks a name.
  auto member = [&](std::string_view name) -> std::string& {
    for (ArchiveMember& m : unpacked.members)
      if (m.name == name) return m.bytes;
    throw std::logic_error("a member the rules made sure of is missing");
  };
  // Files already accepted are dropped, so a caller never gets part of a backup; version and made
  // stay if they were read.
  auto refuse = [&](std::string problem) {
    checked.files.clear();
    checked.problem = std::move(problem);
    return checked;
  };
  // With exceptions turned off, bad JSON comes back as a discarded value, which the next test
  // catches.
  const nlohmann::json manifest = nlohmann::json::parse(member(kManifestName), nullptr, false);
  if (manifest.is_discarded() || !manifest.is_object())
    return refuse(std::string(kManifestName) + ": not JSON");
  // A key that is absent or not a string reads as empty, so a missing "sha256" can never equal the
  // 64 digits computed below.
  const auto text = [&](const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : "";
  };
  checked.version = text(manifest, "version");
  checked.made = text(manifest, "made");
  const auto listed = manifest.find("files");
  if (listed == manifest.end() || !listed->is_array())
    return refuse(std::string(kManifestName) + ": no list of files");
  for (std::string_view name : kBackupFiles) {
    const nlohmann::json* described = nullptr;
    // The loop does not stop at a match, so if a name is listed twice the last description counts.
    for (const nlohmann::json& file : *listed)
      if (file.is_object() && text(file, "name") == name) described = &file;
    const std::string member_name = MemberName(name);
    if (described == nullptr)
      return refuse(std::string(kManifestName) + ": " + std::string(name) + " is not listed");
    std::string& bytes = member(member_name);
    const auto size = described->find("size");
    // The type is tested before the value is read: a negative or fractional size is refused here
    // instead of being converted.
    if (size == described->end() || !size->is_number_unsigned() ||
        size->get<uint64_t>() != bytes.size())
      return refuse(member_name + ": its size is not the manifest's");
    if (text(*described, "sha256") != Sha256Hex(bytes))
      return refuse(member_name + ": its SHA-256 is not the manifest's (the file was changed)");
    // The bytes are moved only after size and hash have matched, and each name comes up once, so
    // no emptied member is read again.
    checked.files.push_back({std::string(name), {}, true, std::move(bytes)});
  }
  return checked;
}

}  // namespace pwk::exchange
