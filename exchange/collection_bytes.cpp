/*
 * Splits a collection file's bytes into data and lines, and works out where new entries can be
 * joined on without disturbing the bytes already there. CollectionData cuts at the first 26,
 * CollectionLines divides what is left, and SplitForAdding uses both to mend an unfinished end.
 * WithEntriesAdded then puts the new lines between the two parts.
 */
#include "exchange/collection_bytes.hpp"

#include "host/host_files.hpp"

namespace pwk::exchange {

std::string_view CollectionData(std::string_view bytes) {
  // Without a 26, find gives npos and the minimum falls back to the full size.
  return bytes.substr(0, std::min(bytes.find('\x1a'), bytes.size()));
}

std::vector<DataLine> CollectionLines(std::string_view data) {
  std::vector<DataLine> lines;
  size_t at = 0;
  while (at < data.size()) {
    const size_t cr = data.find('\r', at);
    if (cr == std::string_view::npos) {
      lines.push_back({at, data.size() - at, false, false});
      break;
    }
    // For A 13 10 B 13 C the lines start at 0, 3 and 5: the first ends normally, the second has
    // cr_alone, the third has no end. A 10 that doesn't follow a 13 stays in the text.
    const bool lf = cr + 1 < data.size() && data[cr + 1] == '\n';
    lines.push_back({at, cr - at, !lf, true});
    at = cr + 1 + (lf ? 1 : 0);
  }
  return lines;
}

bool HoldsNothing(std::string_view bytes) {
  const std::string_view data = CollectionData(bytes);
  const std::vector<DataLine> lines = CollectionLines(data);
  return lines.empty() || (lines.size() == 1 && lines[0].length == 0);
}

AddingPoint SplitForAdding(std::string_view bytes) {
  AddingPoint point;
  const std::string_view data = CollectionData(bytes);
  point.tail = bytes.substr(data.size());
  // The head stays empty here, dropping a lone empty line, but the tail is already set and is
  // kept.
  if (HoldsNothing(bytes)) return point;
  // The 4 covers the most that can be added: a file holding just "A" gets a line end and an empty
  // title line, two bytes each.
  point.head.reserve(data.size() + 4);
  point.head.append(data);
  const std::vector<DataLine> lines = CollectionLines(data);
  if (lines.empty()) return point;  // nothing before the 26
  const DataLine& last = lines.back();
  if (!last.has_end)
    point.head += "\r\n";
  else if (last.cr_alone)
    point.head += '\n';  // a text beginning with 10 keeps it: the 10 after a 13 is skipped
  // Without the missing title line the first new artist would become that title.
  if (lines.size() % 2 == 1) point.head += "\r\n";
  return point;
}

std::string WithEntriesAdded(std::string_view bytes, const std::vector<Entry>& entries) {
  AddingPoint point = SplitForAdding(bytes);
  std::string out = std::move(point.head);
  size_t size = out.size() + point.tail.size();
  for (const Entry& entry : entries) size += entry.artist.size() + entry.title.size() + 4;
  out.reserve(size);
  for (const Entry& entry : entries) {
    host::AppendLine(out, entry.artist);
    host::AppendLine(out, entry.title);
  }
  out.append(point.tail);
  return out;
}

}  // namespace pwk::exchange
