#pragma once
// What a directory holds, to show that nothing but the files meant to be there is left.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace pwk::testing {

// The names in the directory, sorted.
inline std::vector<std::string> Listing(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace pwk::testing
