#pragma once
// Finding a text inside artists and titles, ignoring case: a to z, and the code page 437
// letters that have both cases (ç Ç, ü Ü, é É, ä Ä, å Å, æ Æ, ö Ö, ñ Ñ).

#include <cstdint>
#include <string>
#include <string_view>

namespace pwk::exchange {

// The upper-case form of a code page 437 byte; every other byte as it is.
uint8_t UpperCase437(uint8_t byte);
std::string UpperCase437(std::string_view text);

// Whether the text holds the needle, both compared in upper case. The needle is given
// already in upper case (UpperCase437).
bool ContainsIgnoringCase(std::string_view text, std::string_view upper_needle);

}  // namespace pwk::exchange
