#pragma once
// Text from outside (UTF-8) into the code page 437 bytes of a data file.

#include <cstddef>
#include <string>
#include <string_view>

namespace pwk::exchange {

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF); when not, bad_at is the offset of the first byte that is wrong.
bool IsUtf8(std::string_view bytes, size_t* bad_at = nullptr);

enum class Conversion {
  // What is typed: printable code page 437 characters (32-126, 128-255) become their
  // bytes, any other character is transliterated, and dropped where there is no
  // transliteration (as the keyboard drops it).
  kTyped,
  // The raw form that restores an export: every glyph of the screen's table becomes its
  // byte, 1-31 and 127 included, and U+2400 byte 0. The glyphs of 13 and 26 cannot be
  // kept in a data file.
  kAsIs,
};

struct Converted {
  std::string bytes;
  bool transliterated = false;  // some character was spelt otherwise
  bool dropped = false;         // some character could not be kept at all
  std::string problem;          // set when the text cannot be taken at all
};

// Converts well-formed UTF-8 (see IsUtf8).
Converted ToCp437(std::string_view utf8, Conversion conversion);

}  // namespace pwk::exchange
