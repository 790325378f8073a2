#include "cp437/cp437_utf8.hpp"

#include <array>
#include <cstring>
#include <memory>

#include "cp437/cp437.hpp"

namespace pwk {

namespace {

void EncodeUtf8(char32_t ch, Utf8Glyph& glyph) {
  if (ch < 0x80) {
    glyph = {{static_cast<char>(ch), 0, 0}, 1};
  } else if (ch < 0x800) {
    glyph = {{static_cast<char>(0xC0 | (ch >> 6)), static_cast<char>(0x80 | (ch & 0x3F)), 0}, 2};
  } else {
    glyph = {{static_cast<char>(0xE0 | (ch >> 12)), static_cast<char>(0x80 | ((ch >> 6) & 0x3F)),
              static_cast<char>(0x80 | (ch & 0x3F))},
             3};
  }
}

// Every glyph lies in the Basic Multilingual Plane: at most three bytes of UTF-8. In
// text, byte 0 is U+2400 (the symbol for NUL): the blank the screen shows for it is
// byte 32's, and a text must come back byte for byte. A printer gets the blank.
template <bool kPrintout>
const std::array<Utf8Glyph, 256>& GlyphTable() {
  static const std::array<Utf8Glyph, 256> kTable = [] {
    std::array<Utf8Glyph, 256> glyphs{};
    for (int byte = 0; byte < 256; ++byte)
      EncodeUtf8(Cp437Glyph(static_cast<uint8_t>(byte)), glyphs[byte]);
    if (!kPrintout) EncodeUtf8(kGlyphOfNul, glyphs[0]);
    return glyphs;
  }();
  return kTable;
}

template <bool kLineEnds>
void AppendAsUtf8(std::string& out, std::string_view cp437) {
  const auto& table = GlyphTable<kLineEnds>();
  const size_t start = out.size();
  out.resize(start + 3 * cp437.size());
  char* to = out.data() + start;
  for (unsigned char byte : cp437) {
    if (byte >= 32 && byte < 127) {
      *to++ = static_cast<char>(byte);
    } else if (kLineEnds && (byte == '\r' || byte == '\n')) {
      *to++ = static_cast<char>(byte);
    } else {
      const Utf8Glyph& glyph = table[byte];
      std::memcpy(to, glyph.bytes, 3);
      to += glyph.length;
    }
  }
  out.resize(static_cast<size_t>(to - out.data()));
}

}  // namespace

const std::array<Utf8Glyph, 256>& TextGlyphsUtf8() {
  return GlyphTable<false>();
}

void AppendGlyphsAsUtf8(std::string& out, std::string_view cp437) {
  AppendAsUtf8<false>(out, cp437);
}

std::string GlyphsAsUtf8(std::string_view cp437) {
  std::string out;
  AppendGlyphsAsUtf8(out, cp437);
  return out;
}

void AppendPrintoutAsUtf8(std::string& out, std::string_view cp437) {
  AppendAsUtf8<true>(out, cp437);
}

uint8_t Cp437ByteOfGlyph(char32_t ch) {
  // One byte per character of the plane: a lookup, for importing large files.
  static const std::unique_ptr<uint8_t[]> kBytes = [] {
    auto table = std::make_unique<uint8_t[]>(0x10000);
    for (int byte = 255; byte >= 1; --byte)
      table[Cp437Glyph(static_cast<uint8_t>(byte))] = static_cast<uint8_t>(byte);
    return table;
  }();
  return ch < 0x10000 ? kBytes[ch] : 0;
}

}  // namespace pwk
