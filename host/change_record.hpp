#pragma once
// The record of a change of several files, so that the change is all or nothing even when
// the program writing it is killed between two renames.
//
// Every new file is written and flushed beside the file it replaces first; then the record
// naming each temporary file and its file is written, flushed and put in place in the data
// directory as .pwk-change; then the files are renamed; then the record goes. A program
// killed before the record is in place leaves temporary files only, which the next lock
// clears (all old); one killed after it leaves the record, and the next lock of the
// directory renames what is left before anything else (all new).

#include <string>
#include <vector>

namespace pwk::host {

inline constexpr const char* kChangeRecordName = ".pwk-change";

struct Renaming {
  std::string from;  // the flushed temporary file
  std::string to;    // the file it replaces
};

// Writes the record in directory through a temporary file of its own, flushed, renamed
// into place and the directory flushed: 0 or the host error (nothing left behind then).
int WriteChangeRecord(const std::string& directory, const std::vector<Renaming>& renames);
// What the directory's record names; empty where it has none (or none that can be read).
std::vector<Renaming> ReadChangeRecord(const std::string& directory);
bool HasChangeRecord(const std::string& directory);
// Renames each temporary file still there over its file and flushes their directories:
// 0 or the host error of the first rename that failed.
int ApplyRenames(const std::vector<Renaming>& renames);
// Removes the record and flushes the directory.
void RemoveChangeRecord(const std::string& directory);
// Finishes the change the directory's record names, if any: its renames, then the record
// removed. Where a rename fails (a read-only disk) the record stays for a later run.
void FinishRecordedChange(const std::string& directory);

}  // namespace pwk::host
