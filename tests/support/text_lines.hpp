#pragma once
// Lines as the catalogue's files and printouts hold them, each ended by 13 10: made from a
// list, and split back into one.

#include <string>
#include <string_view>
#include <vector>

namespace pwk::testing {

// The lines, each followed by 13 10.
inline std::string JoinLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The lines of bytes that 13 10 ends; a last line without its 13 10 is kept, marked
// "<no line end>", so that a comparison shows it.
inline std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t end = bytes.find("\r\n", at);
    if (end == std::string_view::npos) {
      lines.push_back(std::string(bytes.substr(at)) + "<no line end>");
      break;
    }
    lines.push_back(std::string(bytes.substr(at, end - at)));
    at = end + 2;
  }
  return lines;
}

}  // namespace pwk::testing
