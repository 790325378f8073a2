#pragma once
// The text-file operations of the screens, on host files. Every operation that fails
// stops the program through IoCheck with the run-time error number of its host error.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "host/unique_fd.hpp"

namespace pwk::host {

using Where = std::source_location;

enum class Access { kRead, kWrite, kMakeDirectory };

// The run-time error number of a host error (errno) met on a path.
int ErrorNumber(int error, Access access, const std::string& path);

// What a file of the given st_mode is, in words: "a FIFO", "a directory", "a socket"...
std::string_view KindOfFile(mode_t mode);

// The file a path names once every symbolic link is followed: the path itself where it is
// no link, the missing target's path where a link names nothing.
std::string LinkTarget(const std::string& path);
// How many names the file has besides this one (hard links): a rewrite, which puts a new
// file in its place, leaves the old content to them. 0 for a missing file.
unsigned long OtherHardLinks(const std::string& path);

// A data file opened without ever waiting on what the path names (a FIFO without a
// writer, a device): where it is no regular file, fd is empty and kind says what it is.
struct OpenedFile {
  UniqueFd fd;
  int error = 0;    // errno of a failed open
  mode_t kind = 0;  // S_IFMT of what the path names, where that is not a regular file
};
OpenedFile OpenDataFile(const std::string& path, int flags);
// Stops the program for a data file that could not be opened: the host error's run-time
// error, or 5 for what is no regular file, with a detail line that names it.
void CheckOpened(const OpenedFile& file, Access access, std::string_view operation,
                 const std::string& path, Where where = Where::current());

// Reads a text file by the catalogue's rules: a line ends at 13 (a 10 directly after it
// is skipped), the first 26 ends the data, a long line keeps its first max characters
// and the rest of it is skipped, and a read past the end gives an empty text.
class TextReader {
 public:
  // Opens for reading; a missing file stops the program (2, or 3 for a missing directory).
  explicit TextReader(const std::string& path, Where where = Where::current());
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // The end of the data: the physical end, or the next character is 26.
  bool AtEnd(Where where = Where::current()) {
    if (begin_ < end_) return begin_ == data_end_;
    return AtEndOfFill(where);
  }
  std::string ReadLine(size_t max_length, Where where = Where::current());
  // Where the data ends in the file: its first 26, or the file's end. Reads on to it.
  off_t DataEndOffset(Where where = Where::current());
  // The same, appending the line's kept characters to out; returns how many it kept.
  size_t ReadLineInto(std::string& out, size_t max_length, Where where = Where::current());
  void Close();

 private:
  size_t ReadLineAnyInto(std::string& out, size_t max_length, Where where);
  // The general line reading, for any line anywhere; keep(bytes, n) takes the kept parts.
  template <typename Keep>
  size_t ReadLineAny(size_t max_length, Keep keep, Where where);
  bool AtEndOfFill(Where where);
  bool Fill(Where where);
  UniqueFd fd_;
  std::string path_;
  std::vector<char> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  size_t data_end_ = 0;  // the buffer's first 26, or end_: found once per fill, not per line
  off_t read_ = 0;       // bytes read from the file, the buffer's last among them
  bool eof_ = false;
};

// A file read whole, in large pieces, for loading and counting collections.
class FileIn {
 public:
  // Opens for reading; a missing file stops the program as TextReader does.
  explicit FileIn(const std::string& path, Where where = Where::current());
  ~FileIn();
  FileIn(const FileIn&) = delete;
  FileIn& operator=(const FileIn&) = delete;

  // The size when opened: the file may still grow or shrink while it is read.
  size_t SizeHint() const { return size_hint_; }
  // Up to n bytes into `to`; 0 at the end of the file.
  size_t Read(char* to, size_t n, Where where = Where::current());
  int Descriptor() const { return fd_.Get(); }
  // Stops the program as a failed read of this file with the host error given.
  void Refuse(int error, Where where = Where::current());

 private:
  UniqueFd fd_;
  std::string path_;
  size_t size_hint_ = 0;
};

// The entries of a collection file by the reading rules, counted without keeping any.
int64_t CountEntries(const std::string& path, Where where = Where::current());

// Bytes that a writer puts in a file: lines end with 13 10.
inline void AppendLine(std::string& bytes, std::string_view line) {
  bytes.append(line);
  bytes.append("\r\n");
}

// Stops with 2 (or 3) when the file is missing; opens and closes it.
void RequireFile(const std::string& path, Where where = Where::current());
// Creates the file anew (emptied or made) and writes the bytes.
//
// Every change below is one call that takes the lock of the file's directory
// (data_lock.hpp, which first finishes a change a killed program left and clears what dead
// saves left), so changes from several programs take turns; checks the file; writes,
// flushes, and reports a failure through IoCheck; and gives the file a new stamp.
void CreateFile(const std::string& path, std::string_view bytes = {},
                Where where = Where::current());
// Opens an existing file for appending and writes the bytes in one write. A 26 among
// the file's last 128 bytes cuts the file there first. When the write fails the file
// is cut back to its old length before the program stops, so no half entry stays. The
// file is opened under the lock, so the bytes go to the file in place then, never to
// one that a rewrite has replaced. What dead saves left in the directory is cleared.
void AppendToFile(const std::string& path, std::string_view bytes, Where where = Where::current());
// The same for whole lines: when the data before the writing position ends inside a line
// (no line end after its last character), a line end is written first, so that line
// keeps its text and the new lines start a line of their own.
void AppendLines(const std::string& path, std::string_view lines, Where where = Where::current());
// The same, with the bytes decided from the file as it stands under the lock: decide reads
// it and says what to write. Returns false, with nothing written, where decide refuses.
struct Appending {
  bool go = true;     // false: nothing is written
  bool anew = false;  // the file is replaced by the bytes rather than added to
  std::string bytes;
};
bool AppendLines(const std::string& path, const std::function<Appending(TextReader&)>& decide,
                 Where where = Where::current());
// Replaces the file's content as one step (a ReplacementFile, replacement_file.hpp): the
// bytes go to a temporary file beside the file (beside its target, for a link), flushed to
// disk and renamed over it. On a failure the old file stays whole and the temporary file
// is removed. A file that cannot be written (read-only) stops with 5 as a rewrite in place
// would. Keeps the file's mode, group and, where the program may, owner.
void ReplaceFile(const std::string& path, std::string_view bytes, Where where = Where::current());
// The same for a file the programs write for the user (an export, a backup): its folder
// is not given the data directory's lock file, only one already there is taken.
void ReplaceOutputFile(const std::string& path, std::string_view bytes,
                       Where where = Where::current());
// Replaces several files of one data directory as one change: all new or, where the
// program stops before the change is recorded, all old, even when it is killed between
// two renames (the next lock of the directory finishes the change; change_record.hpp).
struct FileContent {
  std::string path;
  std::string_view bytes;  // held by the caller until the call returns
};
void ReplaceFiles(const std::vector<FileContent>& files, Where where = Where::current());
// Creates a directory; one that exists already is error 5.
void MakeDirectory(const std::string& path, Where where = Where::current());

// A seam for tests: makes the next writes fail as a full or broken disk would.
struct WriteFault {
  long bytes_allowed = -1;  // bytes that still reach the disk; -1 no fault
  int error = 0;            // errno after them (ENOSPC, EIO...)
};
void InjectWriteFault(WriteFault fault);
// write(2) of all bytes through the seam; returns 0 or the errno (ENOSPC for a short write).
// Given await, a descriptor that takes nothing for now (non-blocking, EAGAIN) or a write a
// signal interrupted has await called (it waits a little, or throws) before the next try;
// without it EAGAIN is an error and EINTR is retried.
int WriteAll(int fd, std::string_view bytes, const std::function<void()>& await = nullptr);

}  // namespace pwk::host
