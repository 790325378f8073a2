#pragma once
// The backup's archive: a tar file compressed with gzip, made and read in memory with
// libarchive, and the SHA-256 of its files.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace pwk::exchange {

struct ArchiveMember {
  std::string name;  // the path inside the archive: "PWK/CDDATA.DAT"
  std::string bytes;
};

// The members as regular files (mode 0644, the time given) of a tar.gz.
std::string PackTarGz(const std::vector<ArchiveMember>& members, std::time_t when);

// What an archive may hold: exactly these names, each a regular file of at most
// `most_bytes` (told by its header, before anything of it is read).
struct ArchiveRules {
  std::vector<std::string> names;
  uint64_t most_bytes = 0;
};
struct Unpacked {
  std::vector<ArchiveMember> members;  // in the archive's order
  std::string problem;                 // one line; the members are empty when set
};
// Reads a whole tar.gz. The problem names the first member that breaks the rules (a path
// outside the names, a link, too large, twice) or what is wrong with the archive itself:
// not gzip, damaged, a name missing.
Unpacked UnpackTarGz(std::string_view bytes, const ArchiveRules& rules);

// The SHA-256 of the bytes, 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);

}  // namespace pwk::exchange
