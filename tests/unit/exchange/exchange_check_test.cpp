// check's reading in pieces, and what it says of the data files themselves: their kind,
// who may write them, their other names and their owners.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "exchange/data_check.hpp"
#include "exchange/subcommands.hpp"
#include "tests/support/headless.hpp"

namespace pwk::exchange {
namespace {

const std::vector<std::string> kDataFiles = {"CDDATA.DAT", "CTDATA.DAT", "ALDATA.DAT", "ETDATA.DAT",
                                             "WISHFILE.DAT"};
constexpr std::string_view kConfig =
    "JANE OWNER\r\n12 ELM STREET\r\n4B\r\nSPRINGFIELD\r\nIL\r\n62701\r\n\xEB\r\n";

FileReport CheckInPieces(std::string_view bytes, size_t piece, int max_entries = 100000) {
  CollectionCheck check(max_entries);
  while (!bytes.empty()) {
    const size_t n = std::min({bytes.size(), check.Room(), piece});
    std::memcpy(check.Space(), bytes.data(), n);
    check.Filled(n);
    bytes.remove_prefix(n);
  }
  return check.Finish();
}

// Entries of 15 bytes, "ARTIST\r\nTITLE\r\n": line n begins at 15 * (n / 2) + 8 * (n % 2).
std::string Entries(size_t count) {
  std::string bytes;
  for (size_t i = 0; i < count; ++i) bytes += "ARTIST\r\nTITLE\r\n";
  return bytes;
}

// A fault placed anywhere, and above all about where one buffer of the reading ends and
// the next begins (256 KiB and the block left over), found on its line however the bytes
// arrive.
TEST(CollectionCheck, FindsEachFaultWhereverThePiecesEnd) {
  constexpr size_t kEntries = 40000;  // 600,000 bytes: more than two buffers
  const size_t boundary = size_t{256} << 10;
  struct Fault {
    const char* what;
    // Changes the bytes at the line end (the 13) at or after offset; the finding expected
    // for the line it ends (line numbers from 1).
    void (*apply)(std::string& bytes, size_t cr);
    std::string (*finding)(size_t line);
  };
  const Fault faults[] = {
      {"a 13 alone", [](std::string& b, size_t cr) { b[cr + 1] = 'Z'; },
       [](size_t line) {
         return "line " + std::to_string(line) + ": ended by CR alone, without LF";
       }},
      {"a long line", [](std::string& b, size_t cr) { b.insert(cr, std::string(46, 'L')); },
       [](size_t line) {
         return "line " + std::to_string(line) +
                ": longer than the screens keep (30 characters for an artist, 45 for a title); "
                "the catalogue cuts them";
       }},
  };
  const size_t offsets[] = {
      0,        17,           boundary - 66, boundary - 64, boundary - 2, boundary - 1,
      boundary, boundary + 1, boundary + 63, boundary + 64, 2 * boundary};
  const size_t pieces[] = {1, 7, 64, 4096, 1 << 20};
  for (const Fault& fault : faults) {
    for (size_t offset : offsets) {
      std::string bytes = Entries(kEntries);
      const size_t cr = bytes.find('\r', offset);
      const size_t line = 1 + std::count(bytes.begin(), bytes.begin() + cr, '\r');
      fault.apply(bytes, cr);
      for (size_t piece : pieces) {
        const FileReport report = CheckInPieces(bytes, piece);
        EXPECT_EQ(report.summary, "40000 entries");
        EXPECT_EQ(report.findings, std::vector<std::string>{fault.finding(line)})
            << fault.what << " at " << offset << ", pieces of " << piece;
      }
    }
  }
  // A 26 past the first buffer, between entries: what is after it is counted, not read.
  std::string bytes = Entries(kEntries);
  const size_t mark = (boundary / 15 + 3) * 15;
  bytes.insert(mark,
               "\x1a"
               "ABC\r\r\r");
  for (size_t piece : pieces)
    EXPECT_EQ(CheckInPieces(bytes, piece).findings,
              std::vector<std::string>{std::to_string(bytes.size() - mark - 1) +
                                       " bytes after a 26 (the end of the data) on line " +
                                       std::to_string(2 * (boundary / 15 + 3) + 1) +
                                       ": the catalogue never reads them"})
        << piece;
}

}  // namespace
}  // namespace pwk::exchange
