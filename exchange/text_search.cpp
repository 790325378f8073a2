/*
 * Folds code page 437 text into search keys through a 256-entry table built at compile time, then
 * looks for one key inside another byte by byte. Both sides must pass through the same table:
 * QueryKey converts typed UTF-8 to code page 437 before folding it, and Matches folds the stored
 * text.
 */
#include "exchange/text_search.hpp"

#include <array>
#include <cstring>

#include "exchange/cp437_text.hpp"

namespace pwk::exchange {

namespace {

// One byte's key: one or two bytes.
struct Key {
  char bytes[2];
  uint8_t length;
};

struct Fold {
  uint8_t byte;
  const char* key;
};

// The code page 437 Latin letters with an accent, and the two that spell as two letters.
// Greek letters and signs (α, µ, ƒ, ª) keep their own keys.
constexpr std::array<Fold, 34> kFolds = {{
    {0x80, "C"}, {0x81, "U"}, {0x82, "E"}, {0x83, "A"},  {0x84, "A"},  {0x85, "A"},  {0x86, "A"},
    {0x87, "C"}, {0x88, "E"}, {0x89, "E"}, {0x8A, "E"},  {0x8B, "I"},  {0x8C, "I"},  {0x8D, "I"},
    {0x8E, "A"}, {0x8F, "A"}, {0x90, "E"}, {0x91, "AE"}, {0x92, "AE"}, {0x93, "O"},  {0x94, "O"},
    {0x95, "O"}, {0x96, "U"}, {0x97, "U"}, {0x98, "Y"},  {0x99, "O"},  {0x9A, "U"},  {0xA0, "A"},
    {0xA1, "I"}, {0xA2, "O"}, {0xA3, "U"}, {0xA4, "N"},  {0xA5, "N"},  {0xE1, "SS"},
}};

constexpr std::array<Key, 256> kKeys = [] {
  std::array<Key, 256> keys{};
  for (int byte = 0; byte < 256; ++byte) keys[byte] = {{static_cast<char>(byte), 0}, 1};
  for (int byte = 'a'; byte <= 'z'; ++byte) keys[byte].bytes[0] = static_cast<char>(byte - 32);
  for (const Fold& fold : kFolds) {
    // A one-letter key has its ending zero at key[1], so "C" gets length 1 and "AE" length 2.
    keys[fold.byte] = {{fold.key[0], fold.key[1]}, static_cast<uint8_t>(fold.key[1] ? 2 : 1)};
  }
  return keys;
}();

}  // namespace

char* WriteSearchKey(char* to, std::string_view cp437) {
  for (unsigned char byte : cp437) {
    const Key& k = kKeys[byte];
    to[0] = k.bytes[0];
    // Stored even for a one-byte key: the next key overwrites it, but after the last one a zero
    // lies just past the returned end, so the room must cover it.
    to[1] = k.bytes[1];
    to += k.length;
  }
  return to;
}

void AppendSearchKey(std::string& key, std::string_view cp437) {
  const size_t start = key.size();
  key.resize(start + 2 * cp437.size());
  // Cut back to the bytes written: ß and a reserve four and keep three, SSA.
  key.resize(static_cast<size_t>(WriteSearchKey(key.data() + start, cp437) - key.data()));
}

std::string SearchKey(std::string_view cp437) {
  std::string key;
  AppendSearchKey(key, cp437);
  return key;
}

std::optional<std::string> QueryKey(std::string_view utf8) {
  const Converted converted = ToCp437(utf8, Conversion::kTyped);
  if (converted.dropped || !converted.problem.empty()) return std::nullopt;
  // FindInStore parts keys with a 10 and FindInBytes counts lines by 13s, so neither may occur in
  // a query's key.
  for (unsigned char byte : converted.bytes)
    if (byte < 32 || byte == 127) return std::nullopt;
  return SearchKey(converted.bytes);
}

bool MatchesQuery(std::string_view cp437, std::string_view key) {
  return TextSearch(std::string(key)).Matches(cp437);
}

bool TextSearch::Matches(std::string_view cp437) {
  if (key_.empty()) return true;
  // The reused buffer makes Matches unfit for two threads sharing one TextSearch.
  folded_.clear();
  AppendSearchKey(folded_, cp437);
  return memmem(folded_.data(), folded_.size(), key_.data(), key_.size()) != nullptr;
}

}  // namespace pwk::exchange
