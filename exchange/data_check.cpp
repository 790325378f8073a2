#include "exchange/data_check.hpp"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/program_stop.hpp"
#include "exchange/catalogue_files.hpp"
#include "exchange/collection_bytes.hpp"
#include "host/host_files.hpp"
#include "host/text_records.hpp"
#include "host/unique_fd.hpp"
#include "profile/owner_profile.hpp"
#include "store/entry_store.hpp"

namespace pwk::exchange {

namespace {

constexpr size_t kListedLines = 20;
// A piece of the file at a time: large enough that a read costs little beside its bytes,
// small enough to stay in the processor's cache while it is searched.
constexpr size_t kPiece = size_t{256} << 10;
constexpr size_t kBlock = 64;  // what the block search takes at a time, and leaves over
constexpr size_t kEnds = 4096;

std::string LineList(const LineNumbers& lines) {
  std::string text = lines.count == 1 ? "line " : "lines ";
  for (size_t i = 0; i < lines.first.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(lines.first[i]);
  }
  if (lines.count > lines.first.size())
    text += " and " + std::to_string(lines.count - lines.first.size()) + " more";
  return text;
}

[[noreturn]] void Fail(std::string_view operation, const std::string& path, int error) {
  throw FileFailure(HostErrorDetail(operation, path, error) + " (run-time error " +
                    std::to_string(host::ErrorNumber(error, host::Access::kRead, path)) + ")");
}

std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

std::string UserName(uid_t uid) {
  const passwd* entry = ::getpwuid(uid);
  return entry != nullptr ? std::string(entry->pw_name) : std::to_string(uid);
}

std::string GroupName(gid_t gid) {
  const group* entry = ::getgrgid(gid);
  return entry != nullptr ? std::string(entry->gr_name) : std::to_string(gid);
}

}  // namespace

void LineNumbers::Add(size_t line) {
  if (first.size() < kListedLines) first.push_back(line);
  ++count;
}

CollectionCheck::CollectionCheck(int max_entries)
    : max_entries_(max_entries),
      buffer_(new char[kPiece + kBlock]),
      ends_(new uint32_t[kEnds + kBlock]) {}

CollectionCheck::~CollectionCheck() = default;

char* CollectionCheck::Space() {
  return buffer_.get() + filled_;
}

size_t CollectionCheck::Room() const {
  return kPiece + kBlock - filled_;
}

void CollectionCheck::Filled(size_t n) {
  if (ended_) {  // only counted: nothing after the 26 is read
    after_end_ += n;
    return;
  }
  filled_ += n;
  // Search once the buffer is full; what is left over (a part of a block, and a 13 whose
  // next byte is not in yet) goes to its start.
  if (Room() < kBlock) Search(false);
}

void CollectionCheck::TakeLineEnd(uint64_t at, bool followed_by_10) {
  const uint64_t length = at - line_at_;
  const bool title = (lines_ & 1) != 0;
  const size_t line = static_cast<size_t>(lines_ + 1);
  if (length > (title ? kTitleWidth : kArtistWidth)) long_.Add(line);
  if (length == 0) (title ? empty_title_ : empty_artist_).Add(line);
  if (!followed_by_10) cr_alone_.Add(line);
  ++lines_;
  line_at_ = at + 1 + (followed_by_10 ? 1 : 0);
}

void CollectionCheck::Search(bool at_end) {
  const char* const bytes = buffer_.get();
  const size_t end = filled_;
  // A 13 is taken only with the byte after it in view, so that a 10 there is seen.
  const size_t blocks_end = at_end ? end : (end > 0 ? end - 1 : 0);
  size_t at = 0;
  for (;;) {
    const size_t found =
        host::FindBlockLineEnds(bytes, &at, blocks_end, end, ends_.get(), kEnds + kBlock);
    // Most lines are sound: one test for all that makes a line a finding, in locals that
    // the findings' lists cannot be taken to change.
    const uint32_t* ends = ends_.get();
    const uint64_t base = base_;
    uint64_t lines = lines_;
    uint64_t line_at = line_at_;
    for (size_t i = 0; i < found; ++i) {
      const uint64_t line_end = base + (ends[i] & ~host::kLineEndFollowedBy10);
      const uint64_t followed = ends[i] >> 31;
      const uint64_t width = (lines & 1) != 0 ? kTitleWidth : kArtistWidth;
      // An empty line wraps round to the largest length.
      if (line_end - line_at - 1 >= width || followed == 0) [[unlikely]] {
        lines_ = lines;
        line_at_ = line_at;
        TakeLineEnd(line_end, followed != 0);
        lines = lines_;
        line_at = line_at_;
        continue;
      }
      ++lines;
      line_at = line_end + 1 + followed;
    }
    lines_ = lines;
    line_at_ = line_at;
    if (found + kBlock <= kEnds + kBlock) break;  // not stopped for room
  }
  // The block that holds a 26, or the part of a block at the end of the file.
  size_t stop = at + kBlock <= blocks_end ? at + kBlock : (at_end ? end : at);
  if (stop > at) {
    if (const void* sub = std::memchr(bytes + at, host::kEndOfData, stop - at)) {
      const auto data_end = static_cast<size_t>(static_cast<const char*>(sub) - bytes);
      ended_ = true;
      after_end_ = end - data_end - 1;
      stop = data_end;
    }
    for (size_t i = at; i < stop; ++i)
      if (bytes[i] == '\r') TakeLineEnd(base_ + i, i + 1 < stop && bytes[i + 1] == '\n');
    at = stop;
  }
  if (!saw_line_feed_) saw_line_feed_ = std::memchr(bytes, '\n', at) != nullptr;
  if (ended_ || at_end) {
    data_size_ = base_ + at;
    filled_ = 0;
    return;
  }
  std::memmove(buffer_.get(), bytes + at, end - at);
  base_ += at;
  filled_ = end - at;
}

FileReport CollectionCheck::Finish() {
  if (!ended_) Search(true);
  // A last line without its 13 counts when it holds anything.
  const bool open_last = data_size_ > line_at_;
  uint64_t lines = lines_;
  if (open_last) {
    if (data_size_ - line_at_ > ((lines & 1) != 0 ? kTitleWidth : kArtistWidth))
      long_.Add(static_cast<size_t>(lines + 1));
    ++lines;
  }
  FileReport report;
  const uint64_t entries = (lines + 1) / 2;
  report.summary = std::to_string(entries) + (entries == 1 ? " entry" : " entries");
  std::vector<std::string>& findings = report.findings;
  if (saw_line_feed_ && lines_ == 0)
    findings.push_back(
        "lines ended by LF alone, without CR (written on Linux by hand?): the catalogue reads "
        "the whole file as one line");
  if (long_.count > 0)
    findings.push_back(LineList(long_) +
                       ": longer than the screens keep (30 characters for an artist, 45 for a "
                       "title); the catalogue cuts them");
  if (cr_alone_.count > 0)
    findings.push_back(LineList(cr_alone_) + ": ended by CR alone, without LF");
  // A line that a 26 ends is the DOS form of a last line, not a fault of its own.
  if (open_last && !ended_)
    findings.push_back("line " + std::to_string(lines) + ": the last line has no line end");
  if (lines % 2 == 1)
    findings.push_back("line " + std::to_string(lines) + ": an artist line without its title line");
  if (ended_ && after_end_ > 0) {
    const uint64_t mark_line = open_last ? lines : lines + 1;
    findings.push_back(std::to_string(after_end_) + (after_end_ == 1 ? " byte" : " bytes") +
                       " after a 26 (the end of the data) on line " + std::to_string(mark_line) +
                       ": the catalogue never reads them");
  }
  if (entries > static_cast<uint64_t>(max_entries_))
    findings.push_back("more entries than the " + std::to_string(max_entries_) +
                       " a collection takes (PWK_MAX_ENTRIES): data entry adds no more");
  if (empty_artist_.count > 0)
    findings.push_back(LineList(empty_artist_) + ": an entry with an empty artist");
  if (empty_title_.count > 0)
    findings.push_back(LineList(empty_title_) +
                       ": an entry with an empty title: the edit screen cannot reach it");
  return report;
}

FileReport CheckCollection(std::string_view bytes, int max_entries) {
  CollectionCheck check(max_entries);
  while (!bytes.empty()) {
    const size_t n = std::min(bytes.size(), check.Room());
    std::memcpy(check.Space(), bytes.data(), n);
    check.Filled(n);
    bytes.remove_prefix(n);
  }
  return check.Finish();
}

FileReport CheckCollectionFile(const std::string& path, int max_entries) {
  // Never waits: what turned into a FIFO since it was looked at is not read.
  const host::UniqueFd file = host::OpenFd(path, O_RDONLY | O_NONBLOCK);
  if (!file) Fail("cannot open for reading", path, errno);
  struct stat info;
  if (::fstat(file.Get(), &info) != 0) Fail("cannot read", path, errno);
  if (!S_ISREG(info.st_mode)) Fail("cannot read", path, EINVAL);
  CollectionCheck check(max_entries);
  for (;;) {
    const ssize_t got =
        host::RetryOnInterrupt([&] { return ::read(file.Get(), check.Space(), check.Room()); });
    if (got < 0) Fail("cannot read", path, errno);
    if (got == 0) break;
    check.Filled(static_cast<size_t>(got));
  }
  return check.Finish();
}

size_t CollectionEntryCount(std::string_view bytes) {
  return (CollectionLines(CollectionData(bytes)).size() + 1) / 2;
}

FileReport CheckConfig(std::string_view bytes) {
  FileReport report;
  const std::string_view data = CollectionData(bytes);
  const std::vector<DataLine> lines = CollectionLines(data);
  std::string_view marker;
  if (lines.size() >= static_cast<size_t>(kConfigLines)) {
    const DataLine& line = lines[kConfigLines - 1];
    marker = data.substr(line.start, std::min(line.length, kConfigLineLength));
  }
  if (marker == kSetupMarker) {
    report.summary = "set up";
  } else {
    report.summary = "not set up";
    report.findings.push_back(
        "not set up (line 7 is not the setup mark): the catalogue asks for the owner's name and "
        "address at its next start");
  }
  return report;
}

UserIds ProcessUser() {
  UserIds user;
  user.uid = ::geteuid();
  user.groups.push_back(::getegid());
  const int count = ::getgroups(0, nullptr);
  if (count > 0) {
    std::vector<gid_t> more(static_cast<size_t>(count));
    const int got = ::getgroups(count, more.data());
    if (got > 0) user.groups.insert(user.groups.end(), more.begin(), more.begin() + got);
  }
  return user;
}

FileState CheckFileState(const std::string& path, const UserIds& user) {
  FileState state;
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) {
    state.regular = false;
    state.summary = "cannot be looked at";
    state.findings.push_back(HostErrorDetail("cannot look at", path, errno));
    return state;
  }
  if (!S_ISREG(info.st_mode)) {
    state.regular = false;
    state.summary = KindOf(info.st_mode) + ", not a regular file";
    state.findings.push_back(
        "not read: the catalogue can neither read its entries nor save them there");
    return state;
  }
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
    state.findings.push_back(std::string("this user cannot write it (") + std::strerror(errno) +
                             "): a save to it fails");
  if (info.st_nlink > 1) {
    const auto others = static_cast<unsigned long>(info.st_nlink - 1);
    state.findings.push_back("it has " + std::to_string(others) +
                             (others == 1 ? " other name" : " other names") +
                             " (hard links): a save will separate it from its other names");
  }
  // Root keeps any owner and group; another user's rewrite gives the new file its own.
  if (user.uid != 0) {
    if (info.st_uid != user.uid)
      state.findings.push_back("owned by " + UserName(info.st_uid) +
                               ", not this user: a save by this user makes it this user's");
    if (std::find(user.groups.begin(), user.groups.end(), info.st_gid) == user.groups.end())
      state.findings.push_back("its group " + GroupName(info.st_gid) +
                               " is not one of this user's: a save by this user cannot keep it");
  }
  return state;
}

std::vector<std::string> CheckFolderAccess(const std::string& path) {
  // A save writes a new file beside the old one and renames it over it.
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) == 0) return {};
  return {std::string("this user cannot make files in it (") + std::strerror(errno) +
          "): no save can replace a data file"};
}

}  // namespace pwk::exchange
