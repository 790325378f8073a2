#include "cli/usage_errors.hpp"

#include <algorithm>
#include <cctype>
#include <map>

namespace pwk::cli {

namespace {

char Lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Edits from one to the other: a letter left out, added, changed, or two side by side
// swapped (the optimal string alignment distance), ignoring case.
size_t Distance(std::string_view a, std::string_view b) {
  const size_t columns = b.size() + 1;
  std::vector<size_t> d((a.size() + 1) * columns);
  auto at = [&](size_t i, size_t j) -> size_t& { return d[i * columns + j]; };
  for (size_t i = 0; i <= a.size(); ++i) at(i, 0) = i;
  for (size_t j = 0; j <= b.size(); ++j) at(0, j) = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t cost = Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1;
      at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost});
      if (i > 1 && j > 1 && Lower(a[i - 1]) == Lower(b[j - 2]) &&
          Lower(a[i - 2]) == Lower(b[j - 1]))
        at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
    }
  }
  return at(a.size(), b.size());
}

// The questions by option: name and description, which no two options of one command
// share, so an option of a command line read earlier (a test's) never answers for another.
std::map<std::string, std::string>& Questions() {
  static std::map<std::string, std::string> questions;
  return questions;
}

std::string KeyOf(const CLI::Option& option) {
  return option.get_name() + '\n' + option.get_description();
}

}  // namespace

std::optional<std::string> NearestName(std::string_view typed,
                                       const std::vector<std::string>& names) {
  std::optional<std::string> nearest;
  size_t best = 0;
  for (const std::string& name : names) {
    const size_t distance = Distance(typed, name);
    if (!nearest || distance < best) {
      nearest = name;
      best = distance;
    }
  }
  // Two edits at most, and fewer than the letters typed: "xyzzy" is no typo of "find".
  if (!nearest || best > 2 || best >= typed.size()) return std::nullopt;
  return nearest;
}

CLI::Option* AskWhenMissing(CLI::Option* option, std::string question) {
  Questions()[KeyOf(*option)] = std::move(question);
  return option->required();
}

std::optional<std::string> QuestionFor(const CLI::Option& option) {
  auto found = Questions().find(KeyOf(option));
  if (found == Questions().end()) return std::nullopt;
  return found->second;
}

std::string SpokenChoices(std::string_view choices) {
  std::vector<std::string_view> words;
  for (size_t start = 0;;) {
    const size_t bar = choices.find('|', start);
    words.push_back(choices.substr(start, bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  std::string spoken;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) spoken += i + 1 == words.size() ? " or " : ", ";
    spoken += words[i];
  }
  return spoken;
}

}  // namespace pwk::cli
