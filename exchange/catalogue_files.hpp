#pragma once
// The thin layer between the exchange and the data files of an installed \PWK: which
// directory, and reading and writing its files by the same host functions (and so the
// same reading rules and the same atomic rewrite) as the screens.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/host_paths.hpp"
#include "store/entry_store.hpp"

namespace pwk::exchange {

// A file operation that failed: the message names the operation, the host path and the
// host's error, with the run-time error the screens would have stopped with.
struct FileFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct DataDirectory {
  char drive = 'C';
  std::string root;  // the host directory of the drive's root
  std::string path;  // the host directory of \PWK
};

// \PWK of the drive asked for, else of drive C when it has one, else of drive D; nullopt
// and why when there is none.
std::optional<DataDirectory> FindDataDirectory(const host::DriveMap& drives,
                                               std::optional<char> drive, std::string& why);

// The host path of a file of the data directory: the media's file, or CONFIG.DAT.
std::string MediaFile(const DataDirectory& directory, char letter);
std::string DataFile(const DataDirectory& directory, std::string_view name);

// Whether the file exists (as a file or anything else that is not missing).
bool FileExists(const std::string& path);
// The whole file as bytes.
std::string ReadBytes(const std::string& path);
// The same for a data file: one that is no regular file (a FIFO, a device, a directory)
// is never opened to wait on, and fails naming what it is.
std::string ReadDataBytes(const std::string& path);
// The entries of a collection file as the catalogue loads them, into the store; the count.
int LoadEntries(const std::string& path, EntryStore& store, StoreUse use = StoreUse::kWriteBack);
std::vector<Entry> LoadEntries(const std::string& path);
// Replaces a data file's content in one step, as the screens' rewrite does.
void WriteBytes(const std::string& path, std::string_view bytes);
// The same for a file written for the user (an export, an archive), whose folder is not
// given a data directory's lock file.
void WriteOutputBytes(const std::string& path, std::string_view bytes);
// The same for several files, as one change: every new content is written and flushed
// beside its file before the first replaces its old one, so a disk that fills up leaves
// all of them as they were, and a program killed between two renames leaves the change
// for the next program that takes the lock to finish (host::ReplaceFiles).
struct FileBytes {
  std::string path;
  std::string bytes;
};
void WriteBytesTogether(const std::vector<FileBytes>& files);

}  // namespace pwk::exchange
