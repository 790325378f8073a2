#pragma once
// Finding a text inside artists and titles as a person types it: case and accents folded
// away on both sides. Each code page 437 byte has a search key: a to z and the accented
// letters become their plain capital (é, É and e are E; ö, Ö and o are O), æ and Æ are AE,
// ß is SS; every other byte stays itself. A query in UTF-8 goes through the typing
// conversion first (ø is o, ł is l), then through the same keys.

#include <optional>
#include <string>
#include <string_view>

namespace pwk::exchange {

// Appends the search key of code page 437 text.
void AppendSearchKey(std::string& key, std::string_view cp437);
// Writes it at to, which has room for 2 * cp437.size() bytes; returns the end written.
char* WriteSearchKey(char* to, std::string_view cp437);
std::string SearchKey(std::string_view cp437);

// The search key of a UTF-8 query. nullopt when nothing can match it: a character that
// code page 437 cannot hold even transliterated (a data file never holds it), or a control
// character. The query must be UTF-8 (IsUtf8) and not empty.
std::optional<std::string> QueryKey(std::string_view utf8);

// Whether the text holds the query, both folded: key is a QueryKey.
bool MatchesQuery(std::string_view cp437, std::string_view key);

// A search over many texts: the key of each is folded into one reused buffer, then
// searched with memmem (vectorised in the C library), so a long list costs one pass.
class TextSearch {
 public:
  explicit TextSearch(std::string key) : key_(std::move(key)) {}
  bool Matches(std::string_view cp437);

 private:
  std::string key_;
  std::string folded_;
};

}  // namespace pwk::exchange
