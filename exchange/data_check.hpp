#pragma once
// What a user should know about the data files: findings about their bytes and about the
// files themselves, reported by the check and changing nothing.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_mapping.hpp"
#include "host/text_records.hpp"

namespace pwk::exchange {

struct FileReport {
  std::string summary;                // "12 entries", "set up"
  std::vector<std::string> findings;  // one line each
};

// Line numbers of one finding: the first few, and how many there are in all.
struct LineNumbers {
  std::vector<size_t> first;
  size_t count = 0;
  void Add(size_t line);
};

// A collection file's entry count (by the reading rules) and its findings: lines longer
// than the screens keep, lines ended by CR alone, a file of lines ended by LF alone, data
// after a 26, an artist line without its title, a last line without its line end, more
// entries than max_entries, entries with an empty artist or an empty title. The bytes come
// in pieces, as they are read, into one buffer of its own that is used again for each
// piece; only what the findings name is kept.
class CollectionCheck {
 public:
  explicit CollectionCheck(int max_entries);
  ~CollectionCheck();
  CollectionCheck(const CollectionCheck&) = delete;
  CollectionCheck& operator=(const CollectionCheck&) = delete;

  // Where the next bytes go, and how many fit there (never none).
  char* Space();
  size_t Room() const;
  // n bytes were put at Space().
  void Filled(size_t n);
  // After the last bytes.
  FileReport Finish();
  // A mapped file's bytes in place, instead of pieces; passed(end) is told each time
  // the bytes before end are done with.
  FileReport Whole(const host::FileMapping& mapping, const std::function<void(size_t)>& passed);

 private:
  void Search(bool at_end);
  // Takes the lines of bytes[0, end) and returns how far it went.
  size_t SearchBytes(const char* bytes, size_t end, bool at_end);
  void TakeLineEnd(uint64_t at, bool followed_by_10);
  void TakeBlock(const char* bytes, size_t at, size_t end);
  FileReport Report();

  int max_entries_;
  std::unique_ptr<char[]> buffer_;
  host::SoundLines sound_;
  size_t filled_ = 0;   // bytes of buffer_ not searched yet
  uint64_t base_ = 0;   // the offset in the file of buffer_[0]
  bool ended_ = false;  // a 26 was met
  uint64_t data_size_ = 0;
  uint64_t after_end_ = 0;  // bytes after the 26
  uint64_t line_at_ = 0;    // the offset of the current line
  uint64_t lines_ = 0;      // lines ended by a 13
  bool saw_line_feed_ = false;
  LineNumbers long_;
  LineNumbers cr_alone_;
  LineNumbers empty_artist_;
  LineNumbers empty_title_;
};

// The same for bytes in memory.
FileReport CheckCollection(std::string_view bytes, int max_entries);
// Reads the regular file at path through the check; a failed read is a FileFailure.
FileReport CheckCollectionFile(const std::string& path, int max_entries);
// The entries the catalogue loads from the bytes.
size_t CollectionEntryCount(std::string_view bytes);

// CONFIG.DAT: whether line 7 holds the setup marker.
FileReport CheckConfig(std::string_view bytes);

// Who the check runs as, for what a rewrite by that user can keep of a file.
struct UserIds {
  uid_t uid = 0;
  std::vector<gid_t> groups;  // the effective group and the supplementary ones
};
UserIds ProcessUser();

// What the kind of file at path (not missing), its access for this user, its links and
// its owner mean for the catalogue; regular is false when it is no regular file (a FIFO,
// a device, a socket, a directory), whose bytes are then not to be read.
struct FileState {
  bool regular = true;
  std::string summary;  // set when it is not regular
  std::vector<std::string> findings;
};
FileState CheckFileState(const std::string& path, const UserIds& user);
// The data folder: a finding when this user cannot make and rename files in it.
std::vector<std::string> CheckFolderAccess(const std::string& path);

}  // namespace pwk::exchange
