#pragma once
// Unicode text as code page 437 bytes, transliterating what code page 437 lacks: the one
// table that typed keys and imported text share.

#include <string>

namespace pwk {

// The code page 437 bytes of one character: its own byte where code page 437 has it (as
// Cp437FromUnicode), otherwise glibc iconv's CP437//TRANSLIT transliteration (ø "o",
// œ "oe", an em dash "--"), the same in every locale. Empty when there is none (CJK,
// emoji, a control character, a surrogate), never iconv's "?" for an unknown character.
std::string Cp437Transliteration(char32_t ch);
// iconv's transliteration alone, for a character that code page 437 has only as the glyph
// of a control byte (☺ for 1), which a data file cannot hold as typed: ":)". Empty when
// there is none.
std::string Cp437IconvTransliteration(char32_t ch);

}  // namespace pwk
