#pragma once
// Code page 437 text as UTF-8 and back, over the one glyph table the screens draw with:
// each byte is the Unicode character of its glyph (0x94 is U+00F6, 0x01 is U+263A).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pwk {

// What text shows for byte 0, whose glyph on the screen is the blank of byte 32.
inline constexpr char32_t kGlyphOfNul = U'\u2400';

// A glyph's UTF-8 bytes and their count (1-3: every glyph lies in the Basic Multilingual
// Plane). Four bytes, so a converter can copy one whole and step on by `length`.
struct Utf8Glyph {
  char bytes[3];
  uint8_t length;
};

// Each byte's glyph in UTF-8 as AppendGlyphsAsUtf8 writes it, for converters of their own.
const std::array<Utf8Glyph, 256>& TextGlyphsUtf8();

// Appends each byte's glyph in UTF-8; byte 0 is kGlyphOfNul.
void AppendGlyphsAsUtf8(std::string& out, std::string_view cp437);
std::string GlyphsAsUtf8(std::string_view cp437);
// The same for a printer: CR and LF stay line ends, every other byte becomes its glyph,
// byte 0 the blank the screen shows.
void AppendPrintoutAsUtf8(std::string& out, std::string_view cp437);

// The byte whose glyph is the character, 1-255 (0 when no byte has it). Byte 0 shares its
// glyph, the blank, with 32, which is the byte given.
uint8_t Cp437ByteOfGlyph(char32_t ch);

}  // namespace pwk
