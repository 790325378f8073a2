#pragma once
// The temporary files of durable rewrites, and what dead saves left of them.
//
// A rewrite of \PWK\CDDATA.DAT writes \PWK\.pwk-CDDATA.DAT-XXXXXX (the six characters
// made by mkstemp) and renames it over the file; the save holds an flock on it while it
// writes. A save that was killed leaves that file behind: the next save in the directory,
// or the next start of the catalogue, removes it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pwk::host {

// The mkstemp template of the temporary file that a rewrite of path makes beside it.
std::string TemporaryTemplate(const std::string& path);
// Whether a directory entry's name is of the temporary files' form: ".pwk-", a DOS file
// name as the programs write them (up to 8 capitals, digits, _ or -, then a dot and up
// to 3 more, or none), "-" and six letters or digits.
bool IsTemporaryName(std::string_view name);

struct Leftover {
  std::string name;  // in the directory
  uint64_t size = 0;
};

// The temporary files in a directory that no live save is writing, sorted by name. Reads
// only: for a check that reports them. Waits for a save under way in the directory.
std::vector<Leftover> FindLeftovers(const std::string& directory);
// Removes those files; returns what it removed. Only regular files of the temporary form
// are touched, each only once its own lock shows no save holds it, and never one that an
// unfinished change of several files names (change_record.hpp). Where one cannot be
// removed (a read-only disk) it stays for a later run. Takes the directory's lock.
std::vector<Leftover> RemoveLeftovers(const std::string& directory);

// What a new exclusive hold of a data directory's lock does first (data_lock.hpp): the
// change of several files that a killed program left is finished, then what dead saves
// left is removed.
void SettleDirectory(const std::string& directory);
// Removes what dead saves left in another directory (that of a data file's link target),
// for a caller that holds the data directory's lock, through which all its saves go.
void RemoveLeftoversHeld(const std::string& directory);

}  // namespace pwk::host
