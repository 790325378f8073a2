#pragma once
// A file's new content written beside it and put in its place in one step: the durable
// rewrite of the data files.

#include <cstddef>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>

#include "host/data_lock.hpp"
#include "host/unique_fd.hpp"

namespace pwk::host {

// Writes a temporary file beside the file (see leftovers.hpp for its name), through a
// small reused buffer, and on Commit flushes it to disk, renames it over the file and
// flushes the directory. A file that is a symbolic link is written at its target, so the
// link stays a link. The data directory's lock is held from construction to the end
// (which first clears what dead saves left). Until Commit the old file stays whole; a
// failure removes the temporary file and stops the program through IoCheck, as does
// destruction without Commit (minus the stop).
class ReplacementFile {
 public:
  // Bytes the buffer takes before it is written out.
  static constexpr size_t kPiece = size_t{1} << 20;
  // The most Room may be asked for at once.
  static constexpr size_t kRoomMax = 4096;

  // A file that cannot be written (read-only, or on a read-only disk) stops with 5, as a
  // rewrite in place would, and so does one that is no regular file (a FIFO, a device, a
  // directory), which is never opened to wait on. The new file keeps the old one's mode
  // and group, and its owner where the program may (as root).
  // lock_file: whether the directory is given a lock file where it has none (a data
  // file's save) or not (an output for the user).
  explicit ReplacementFile(const std::string& path,
                           std::source_location where = std::source_location::current(),
                           DataLock::LockFile lock_file = DataLock::LockFile::kMakeIfMissing);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  void Write(std::string_view bytes);
  // Room for at least n (at most kRoomMax) bytes after what is buffered, and the end of
  // the room: the caller writes into it, then Advance(end of what it wrote).
  char* Room(size_t n, const char** room_end);
  void Advance(char* written_end) { used_ = static_cast<size_t>(written_end - buffer_); }

  // Writes out what is buffered and flushes it to disk, the file not yet in place: what
  // can fail for want of room fails here, so several files can be made ready before any
  // of them replaces its old one.
  void Flush();
  // Returns the new file's stamp.
  FileStamp Commit();

  // For a change of several files (change_record.hpp): the flushed temporary file, the
  // file it replaces (a link's target), and the temporary file handed over, no longer
  // removed by this writer.
  const std::string& TemporaryPath() const { return temporary_; }
  const std::string& Target() const { return target_; }
  void HandOver();

 private:
  void WriteOut();
  [[noreturn]] void Fail(int error);
  void Discard();

  std::string path_;
  std::string target_;
  std::source_location where_;
  DataLock lock_;
  FileStamp before_;
  std::string temporary_;
  UniqueFd fd_;
  char* buffer_ = nullptr;
  size_t used_ = 0;
  bool own_buffer_ = false;
  bool flushed_ = false;
};

// A seam for tests: called at the steps of each rewrite and append, so a test program can
// stop itself (kill -9) at a chosen point of a save.
enum class SaveStep {
  kTemporaryMade,  // the temporary file exists, empty
  kPieceWritten,   // a piece of the new content is in it
  kFlushed,        // all of it is on disk, not yet in place
  kRenamed,        // in place, the directory not yet flushed
  kAppending,      // an append is about to write
  kAppended,       // an append has written
  kRecorded,       // a change of several files is recorded, flushed, none renamed yet
  kRecordRemoved,  // all of them renamed and the record gone
};
using SaveStepHook = void (*)(SaveStep);
void SetSaveStepHook(SaveStepHook hook);
void ReachSaveStep(SaveStep step);

}  // namespace pwk::host
