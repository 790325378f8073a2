#include "exchange/data_check.hpp"

#include "exchange/collection_bytes.hpp"
#include "profile/owner_profile.hpp"
#include "store/entry_store.hpp"

namespace pwk::exchange {

namespace {

constexpr size_t kListedLines = 20;

std::string LineList(const std::vector<size_t>& lines) {
  std::string text = lines.size() == 1 ? "line " : "lines ";
  for (size_t i = 0; i < lines.size() && i < kListedLines; ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(lines[i]);
  }
  if (lines.size() > kListedLines)
    text += " and " + std::to_string(lines.size() - kListedLines) + " more";
  return text;
}

}  // namespace

size_t CollectionEntryCount(std::string_view bytes) {
  return (CollectionLines(CollectionData(bytes)).size() + 1) / 2;
}

FileReport CheckCollection(std::string_view bytes, int max_entries) {
  FileReport report;
  const std::string_view data = CollectionData(bytes);
  const std::vector<DataLine> lines = CollectionLines(data);
  const size_t entries = (lines.size() + 1) / 2;
  report.summary = std::to_string(entries) + (entries == 1 ? " entry" : " entries");
  std::vector<size_t> long_lines;
  std::vector<size_t> cr_alone;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].length > (i % 2 == 0 ? kArtistWidth : kTitleWidth)) long_lines.push_back(i + 1);
    if (lines[i].cr_alone) cr_alone.push_back(i + 1);
  }
  std::vector<std::string>& findings = report.findings;
  if (data.find('\n') != std::string_view::npos && data.find('\r') == std::string_view::npos)
    findings.push_back(
        "lines ended by LF alone, without CR (written on Linux by hand?): the catalogue reads "
        "the whole file as one line");
  if (!long_lines.empty())
    findings.push_back(LineList(long_lines) +
                       ": longer than the screens keep (30 characters for an artist, 45 for a "
                       "title); the catalogue cuts them");
  if (!cr_alone.empty()) findings.push_back(LineList(cr_alone) + ": ended by CR alone, without LF");
  // A line that a 26 ends is the DOS form of a last line, not a fault of its own.
  if (!lines.empty() && !lines.back().has_end && data.size() == bytes.size())
    findings.push_back("line " + std::to_string(lines.size()) + ": the last line has no line end");
  if (lines.size() % 2 == 1)
    findings.push_back("line " + std::to_string(lines.size()) +
                       ": an artist line without its title line");
  if (bytes.size() > data.size() + 1) {
    const size_t after = bytes.size() - data.size() - 1;
    const size_t mark_line =
        lines.empty() || lines.back().has_end ? lines.size() + 1 : lines.size();
    findings.push_back(std::to_string(after) + (after == 1 ? " byte" : " bytes") +
                       " after a 26 (the end of the data) on line " + std::to_string(mark_line) +
                       ": the catalogue never reads them");
  }
  if (entries > static_cast<size_t>(max_entries))
    findings.push_back("more entries than the " + std::to_string(max_entries) +
                       " a collection takes (PWK_MAX_ENTRIES): data entry adds no more");
  return report;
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
  if (marker == SetupMarker) {
    report.summary = "set up";
  } else {
    report.summary = "not set up";
    report.findings.push_back(
        "not set up (line 7 is not the setup mark): the catalogue asks for the owner's name and "
        "address at its next start");
  }
  return report;
}

}  // namespace pwk::exchange
