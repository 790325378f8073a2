#pragma once
// What a user should know about the data files: findings about their bytes, reported by
// the check and changing nothing.

#include <string>
#include <string_view>
#include <vector>

namespace pwk::exchange {

struct FileReport {
  std::string summary;                // "12 entries", "set up"
  std::vector<std::string> findings;  // one line each
};

// A collection file's entry count (by the reading rules) and its findings: lines longer
// than the screens keep, lines ended by CR alone, a file of lines ended by LF alone, data
// after a 26, an artist line without its title, a last line without its line end, more
// entries than max_entries.
FileReport CheckCollection(std::string_view bytes, int max_entries);
// The entries the catalogue loads from the bytes.
size_t CollectionEntryCount(std::string_view bytes);

// CONFIG.DAT: whether line 7 holds the setup marker.
FileReport CheckConfig(std::string_view bytes);

}  // namespace pwk::exchange
