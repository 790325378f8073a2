#pragma once
// Code page 437 and Unicode: how a cell's byte is drawn and a typed character read.

#include <cstdint>
#include <optional>

namespace pwk {

// The Unicode glyph of a code page 437 byte; never a control character (0 is a blank).
char32_t Cp437Glyph(uint8_t byte);
// The code page 437 byte of a typed character, when code page 437 has it.
std::optional<uint8_t> Cp437FromUnicode(char32_t ch);

}  // namespace pwk
