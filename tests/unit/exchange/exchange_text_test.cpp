// Code page 437 and UTF-8: the glyphs of the screens' table, and text from outside taken
// in as typed (transliterated as iconv's CP437//TRANSLIT) or as-is (the raw form).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "cp437/cp437.hpp"
#include "cp437/cp437_translit.hpp"
#include "cp437/cp437_utf8.hpp"
#include "exchange/cp437_text.hpp"
#include "exchange/text_search.hpp"

namespace pwk::exchange {
namespace {

TEST(GlyphsAsUtf8, EachByteIsTheGlyphTheScreenShows) {
  const struct {
    std::string cp437;
    std::string utf8;
  } cases[] = {
      {"ABBA", "ABBA"},
      {"BJ\x94RK", "BJ\u00F6RK"},
      {"\x01", "\u263A"},
      {"\x0D\x0A", "\u266A\u25D9"},  // text bytes, not line ends
      {"\x1A", "\u2192"},
      {"\x7F", "\u2302"},
      {"\xC9\xCD\xBB", "\u2554\u2550\u2557"},
      {"\xE1\xFF", "\u00DF\u00A0"},
      {std::string(1, '\0'), "\u2400"},  // the screen's blank is byte 32's
  };
  for (const auto& c : cases) EXPECT_EQ(GlyphsAsUtf8(c.cp437), c.utf8) << c.utf8;
}

TEST(GlyphsAsUtf8, APrintoutKeepsItsLineEnds) {
  std::string out;
  AppendPrintoutAsUtf8(out, std::string("\xC9\xCD\r\n\x94\x1A\0\r\n", 9));
  EXPECT_EQ(out, "\u2554\u2550\r\n\u00F6\u2192 \r\n");
}

TEST(GlyphsAsUtf8, EveryByteButZeroComesBackFromItsGlyph) {
  for (int byte = 1; byte < 256; ++byte)
    EXPECT_EQ(Cp437ByteOfGlyph(Cp437Glyph(static_cast<uint8_t>(byte))), byte) << byte;
  EXPECT_EQ(Cp437ByteOfGlyph(U'\u4E2D'), 0);
}

TEST(IsUtf8, RefusesWhatIsNotUtf8) {
  const struct {
    std::string bytes;
    bool valid;
    size_t bad_at;
  } cases[] = {
      {"plain ASCII and more than eight bytes", true, 0},
      {"Bj\xC3\xB6rk \xE2\x80\x94 \xF0\x9F\x98\x80", true, 0},
      {"ab\xC3", false, 2},            // cut short
      {"abcdefghij\x94", false, 10},   // code page 437, not UTF-8
      {"\xC0\x80", false, 0},          // overlong
      {"\xED\xA0\x80", false, 0},      // a surrogate
      {"\xF4\x90\x80\x80", false, 0},  // past U+10FFFF
      {"\xE2\x28\xA1", false, 0},      // a continuation byte missing
  };
  for (const auto& c : cases) {
    size_t bad_at = 0;
    EXPECT_EQ(IsUtf8(c.bytes, &bad_at), c.valid) << c.bytes;
    if (!c.valid) {
      EXPECT_EQ(bad_at, c.bad_at) << c.bytes;
    }
  }
}

TEST(ToCp437, TypedTextKeepsCodePage437TransliteratesTheRestAndDropsWhatItCannotSpell) {
  const struct {
    std::string utf8;
    std::string cp437;
    bool transliterated;
    bool dropped = false;
  } cases[] = {
      {"Abba", "Abba", false},
      {"Bj\u00F6rk", "Bj\x94rk", false},
      {"Beyonc\u00E9", "Beyonc\x82", false},
      {"Stra\u00DFe",
       "Stra\xE1"
       "e",
       false},  // ß is in code page 437, as 225
      {"\u00D8resund", "Oresund", true},
      {"\u0141\u00F3d\u017A",
       "L\xA2"
       "dz",
       true},
      {"\u0107", "c", true},
      {"A \u2014 B", "A -- B", true},
      {"\u201CHey\u201D \u2018you\u2019", "\"Hey\" 'you'", true},
      {"\u20AC5", "EUR5", true},
      {"\u2192", "->", true},       // the glyph of 26, which would end the data
      {"\u266A", "", false, true},  // the glyph of 13: no transliteration
      {"\u263A", ":)", true},       // the glyph of 1
      {"\u4E2D\U0001F600", "", false, true},
      {"\u2605 (Blackstar)", " (Blackstar)", false, true},
      {"\u00F8 \u2605", "o ", true, true},
      {"a\tb", "ab", false, true},  // a control character is never stored
      {"\u00A0", "\xFF", false},
  };
  for (const auto& c : cases) {
    Converted converted = ToCp437(c.utf8, Conversion::kTyped);
    EXPECT_EQ(converted.bytes, c.cp437) << c.utf8;
    EXPECT_EQ(converted.transliterated, c.transliterated) << c.utf8;
    EXPECT_EQ(converted.dropped, c.dropped) << c.utf8;
    EXPECT_TRUE(converted.problem.empty()) << c.utf8;
  }
}

TEST(ToCp437, AsIsTakesEveryGlyphOfTheTableButThoseOf13And26) {
  const struct {
    std::string utf8;
    std::string cp437;
    bool transliterated;
  } cases[] = {
      {"\u263A\u25D9\u2302", "\x01\x0A\x7F", false},
      {"A\u2400B", std::string("A\0B", 3), false},
      {"bj\u00F6rk", "bj\x94rk", false},  // not upper-cased either: that is the caller's
      {"\u0141", "L", true},
  };
  for (const auto& c : cases) {
    Converted converted = ToCp437(c.utf8, Conversion::kAsIs);
    EXPECT_EQ(converted.bytes, c.cp437) << c.utf8;
    EXPECT_EQ(converted.transliterated, c.transliterated) << c.utf8;
  }
  EXPECT_NE(ToCp437("a\u266Ab", Conversion::kAsIs).problem, "");
  EXPECT_NE(ToCp437("a\u2192b", Conversion::kAsIs).problem, "");
}

// The search key, the same for stored bytes and for typed text.
TEST(SearchKey, FoldsCaseAndAccentsOnBothSides) {
  const struct {
    std::string cp437;
    std::string key;
  } stored[] = {
      {"Bj\x94rk", "BJORK"},
      {"BJ\x99RK", "BJORK"},
      {"D\x82J\x85", "DEJA"},
      {"\x90T\x82", "ETE"},
      {"STRA\xE1", "STRASS"},
      {"\x91\x92", "AEAE"},
      {"\xE0\xE6\x9F", "\xE0\xE6\x9F"},  // α µ ƒ: no plain letter
      {"a\x01\x0A", "A\x01\x0A"},
  };
  for (const auto& c : stored) EXPECT_EQ(SearchKey(c.cp437), c.key) << c.key;
  const struct {
    std::string utf8;
    std::optional<std::string> key;
  } typed[] = {
      {"D\u00C9J\u00C0", "DEJA"},  {"d\u00E9j\u00E0", "DEJA"},
      {"\u00D8ystein", "OYSTEIN"}, {"\u00F8", "O"},
      {"Stra\u00DFe", "STRASSE"},  {"Czes\u0142aw", "CZESLAW"},
      {"\u2605", std::nullopt},    {"a\u4E2D", std::nullopt},
      {"a\tb", std::nullopt},
  };
  for (const auto& c : typed) EXPECT_EQ(QueryKey(c.utf8), c.key) << c.utf8;
}

TEST(Cp437IconvTransliteration, SpellsTheGlyphsOfControlBytes) {
  EXPECT_EQ(Cp437IconvTransliteration(U'\u263A'), ":)");
  EXPECT_EQ(Cp437IconvTransliteration(U'\u2192'), "->");
  EXPECT_EQ(Cp437IconvTransliteration(U'\u266A'), "");
  EXPECT_EQ(Cp437IconvTransliteration(U'\u0141'), "L");
  EXPECT_EQ(Cp437IconvTransliteration(U'\r'), "");
}

TEST(Cp437IconvTransliteration, GivesTheSameAnswerWhenAskedAgain) {
  // The second answer comes from what the first one kept, a spelling or none.
  for (char32_t ch : {U'\u0141', U'\u266A', U'\u2605'}) {
    const std::string first = Cp437IconvTransliteration(ch);
    EXPECT_EQ(Cp437IconvTransliteration(ch), first) << static_cast<uint32_t>(ch);
  }
  EXPECT_EQ(Cp437IconvTransliteration(U'\u0141'), "L");
}

}  // namespace
}  // namespace pwk::exchange
