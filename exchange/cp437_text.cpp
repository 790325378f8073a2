/*
 * Checks that bytes are UTF-8 and turns such text into code page 437 bytes. Both jobs walk the
 * text front to back and share one strict decoder, whose length of 0 makes them stop at the first
 * malformed sequence. Plain ASCII mostly bypasses that decoder, and no state is kept between
 * calls.
 */
#include "exchange/cp437_text.hpp"

#include "cp437/cp437_translit.hpp"
#include "cp437/cp437_utf8.hpp"
#include "host/text_records.hpp"

namespace pwk::exchange {

namespace {

constexpr uint8_t kLineEndByte = 13;

// The character at bytes[at] and its length; length 0 when the bytes are not UTF-8.
struct Decoded {
  char32_t ch;
  size_t length;
};

Decoded Decode(std::string_view bytes, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
  const size_t left = bytes.size() - at;
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  size_t length;
  char32_t ch;
  char32_t least;
  // C0 and C1 could only begin overlong forms, and 80 to BF only continue a sequence, so none of
  // them may lead.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, ch = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, ch = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, ch = lead & 0x07, least = 0x10000;
  } else {
    return {0, 0};
  }
  // Must come before the loop, which would otherwise read past the end of a cut sequence.
  if (left < length) return {0, 0};
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {0, 0};
    // E2 99 AA gives 2, then 0x99, then 0x266A.
    ch = (ch << 6) | (byte(i) & 0x3F);
  }
  // E0 80 80 has the right shape but yields 0, below 0x800, and is refused as overlong.
  if (ch < least || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return {0, 0};
  return {ch, length};
}

}  // namespace

bool IsUtf8(std::string_view bytes, size_t* bad_at) {
  size_t at = 0;
  while (at < bytes.size()) {
    // Most text is ASCII: eight bytes at a time while none has its high bit set.
    while (at + 8 <= bytes.size()) {
      uint64_t block;
      __builtin_memcpy(&block, bytes.data() + at, 8);
      if (block & 0x8080808080808080ull) break;
      at += 8;
    }
    // The block loop may have used up the text exactly.
    if (at >= bytes.size()) break;
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    const Decoded decoded = Decode(bytes, at);
    if (decoded.length == 0) {
      // The offset is that of the lead byte, even when a later byte of the sequence is at fault.
      if (bad_at != nullptr) *bad_at = at;
      return false;
    }
    at += decoded.length;
  }
  return true;
}

Converted ToCp437(std::string_view utf8, Conversion conversion) {
  Converted result;
  result.bytes.reserve(utf8.size());
  size_t at = 0;
  while (at < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    if (lead >= 32 && lead < 127) {
      // A run of printable ASCII, appended whole.
      size_t end = at + 1;
      while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) >= 32 &&
             static_cast<unsigned char>(utf8[end]) < 127)
        ++end;
      result.bytes.append(utf8.data() + at, end - at);
      at = end;
      continue;
    }
    const Decoded decoded = Decode(utf8, at);
    if (decoded.length == 0) {
      result.problem = "invalid UTF-8";
      return result;
    }
    at += decoded.length;
    // Taken before the lookup, because a 0 from that counts as no byte.
    if (conversion == Conversion::kAsIs && decoded.ch == kGlyphOfNul) {
      result.bytes += '\0';
      continue;
    }
    const uint8_t byte = Cp437ByteOfGlyph(decoded.ch);
    const bool printable = byte >= 128;
    // Requiring 128 or more keeps a real control character, such as a tab, from passing as a
    // glyph.
    if (conversion == Conversion::kAsIs && byte != 0 && byte < 128 && decoded.ch >= 128) {
      // A glyph of 1-31 or 127, which only an export writes.
      if (byte == kLineEndByte || byte == static_cast<uint8_t>(host::kEndOfData)) {
        result.problem = byte == kLineEndByte
                             ? "\u266A (byte 13) would end a line of the data file"
                             : "\u2192 (byte 26) would end the data of the data file";
        return result;
      }
      result.bytes += static_cast<char>(byte);
      continue;
    }
    if (printable) {
      result.bytes += static_cast<char>(byte);
      continue;
    }
    // Control characters get here too, as do the glyphs of 1-31 and 127 when the text is typed.
    const std::string spelt = Cp437IconvTransliteration(decoded.ch);
    if (spelt.empty()) {
      result.dropped = true;
    } else {
      result.transliterated = true;
      result.bytes += spelt;
    }
  }
  return result;
}

}  // namespace pwk::exchange
