#include "exchange/text_search.hpp"

#include <array>

namespace pwk::exchange {

namespace {

constexpr std::array<std::pair<uint8_t, uint8_t>, 8> kCasePairs = {{
    {0x87, 0x80},  // ç Ç
    {0x81, 0x9A},  // ü Ü
    {0x82, 0x90},  // é É
    {0x84, 0x8E},  // ä Ä
    {0x86, 0x8F},  // å Å
    {0x91, 0x92},  // æ Æ
    {0x94, 0x99},  // ö Ö
    {0xA4, 0xA5},  // ñ Ñ
}};

constexpr std::array<uint8_t, 256> kUpper = [] {
  std::array<uint8_t, 256> upper{};
  for (int byte = 0; byte < 256; ++byte) upper[byte] = static_cast<uint8_t>(byte);
  for (int byte = 'a'; byte <= 'z'; ++byte) upper[byte] = static_cast<uint8_t>(byte - 32);
  for (auto [lower, capital] : kCasePairs) upper[lower] = capital;
  return upper;
}();

}  // namespace

uint8_t UpperCase437(uint8_t byte) {
  return kUpper[byte];
}

std::string UpperCase437(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(kUpper[static_cast<uint8_t>(c)]);
  return upper;
}

bool ContainsIgnoringCase(std::string_view text, std::string_view upper_needle) {
  if (upper_needle.empty()) return true;
  if (upper_needle.size() > text.size()) return false;
  for (size_t start = 0; start + upper_needle.size() <= text.size(); ++start) {
    size_t i = 0;
    while (i < upper_needle.size() &&
           kUpper[static_cast<uint8_t>(text[start + i])] == static_cast<uint8_t>(upper_needle[i]))
      ++i;
    if (i == upper_needle.size()) return true;
  }
  return false;
}

}  // namespace pwk::exchange
