// Terminal input as DOS keys, and code page 437 as the glyphs the terminal shows.
#include "shell/terminal_keys.hpp"

#include <curses.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "shell/cp437.hpp"

namespace pwk {
namespace {

// A key as (character, scan code), or none.
std::optional<std::pair<int, int>> Pair(std::optional<KeyEvent> key) {
  // An empty optional stays empty, so a key that must be ignored compares equal to the nullopt in
  // the tables below.
  if (!key) return std::nullopt;
  return std::pair<int, int>{key->ch, key->scan};
}
// Extended keys carry character 0 and are told apart by the scan code alone, so Ext(72) is the
// pair expected for KEY_UP.
std::optional<std::pair<int, int>> Ext(int scan) {
  return std::pair<int, int>{0, scan};
}
// A character key must have scan code 0; a mapping that filled in both halves would fail the
// comparison.
std::optional<std::pair<int, int>> Chr(int ch) {
  return std::pair<int, int>{ch, 0};
}

// F1 to F10 run on from 59, so F5 is 59 + 4 = 63, but F11 and F12 jump to 133 and 134. The keypad
// corners KEY_A1 and KEY_C3 share the codes of Home and Page Down.
TEST(TerminalKeys, CursesKeyCodes) {
  struct Case {
    int code;
    std::optional<std::pair<int, int>> key;
  } cases[] = {
      {KEY_F(1), Ext(59)},   {KEY_F(5), Ext(63)},       {KEY_F(10), Ext(68)},
      {KEY_F(11), Ext(133)}, {KEY_F(12), Ext(134)},     {KEY_HOME, Ext(71)},
      {KEY_UP, Ext(72)},     {KEY_PPAGE, Ext(73)},      {KEY_LEFT, Ext(75)},
      {KEY_RIGHT, Ext(77)},  {KEY_END, Ext(79)},        {KEY_DOWN, Ext(80)},
      {KEY_NPAGE, Ext(81)},  {KEY_IC, Ext(82)},         {KEY_DC, Ext(83)},
      {KEY_A1, Ext(71)},     {KEY_C3, Ext(81)},         {KEY_BACKSPACE, Chr(8)},
      {KEY_ENTER, Chr(13)},  {KEY_MOUSE, std::nullopt}, {KEY_F(13), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Pair(KeyFromCursesCode(c.code)), c.key) << c.code;
}

// Carriage return and line feed both become 13, and 127 joins 8 as backspace. Characters beyond
// ASCII become their code page 437 byte, as U+00E9 becomes 130; those without one, such as U+20AC,
// give no key. Character 0 gives none either, since a 0 there marks an extended key.
TEST(TerminalKeys, TypedCharacters) {
  struct Case {
    char32_t ch;
    std::optional<std::pair<int, int>> key;
  } cases[] = {
      {U'\r', Chr(13)},
      {U'\n', Chr(13)},
      {127, Chr(8)},
      {8, Chr(8)},
      {9, Chr(9)},
      {27, Chr(27)},
      {1, Chr(1)},
      {4, Chr(4)},
      {6, Chr(6)},
      {19, Chr(19)},
      {26, Chr(26)},
      {U'a', Chr('a')},
      {U'Z', Chr('Z')},
      {U' ', Chr(' ')},
      {U'~', Chr('~')},
      {U'\u00e9', Chr(130)},
      {U'\u00c7', Chr(128)},
      {U'\u2554', Chr(201)},
      {U'\u00a0', Chr(255)},
      {U'\u00eb', Chr(137)},
      {U'\u03b4', Chr(235)},
      {U'\u20ac', std::nullopt},
      {U'\u4e2d', std::nullopt},
      {0, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Pair(KeyFromCharacter(c.ch)), c.key) << static_cast<unsigned>(c.ch);
}

// Letter case makes no difference: 'q' and 'Q' both give 16. The digits follow the keyboard row,
// from '1' at 120 to '9' at 128, with '0' last at 129.
TEST(TerminalKeys, AltLettersAndDigitsAreTheirScanCodes) {
  struct Case {
    char32_t ch;
    std::optional<std::pair<int, int>> key;
  } cases[] = {
      {U'q', Ext(16)},           {U'p', Ext(25)},  {U'a', Ext(30)},  {U'l', Ext(38)},
      {U'z', Ext(44)},           {U'm', Ext(50)},  {U'Q', Ext(16)},  {U'x', Ext(45)},
      {U'1', Ext(120)},          {U'9', Ext(128)}, {U'0', Ext(129)}, {U'-', std::nullopt},
      {U'\u00e9', std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Pair(AltKey(c.ch)), c.key) << static_cast<unsigned>(c.ch);
}

// Runs each sequence's curses code through KeyFromCursesCode, so the sequence table and the key
// mapping are checked together: "\x1b[15~" must come out as 63, the F5 key.
TEST(TerminalKeys, ExtraSequencesDecodeToTheirDosKeys) {
  const std::map<std::string, int> expected_scan = {
      {"\x1b[A", 72},    {"\x1b[B", 80},   {"\x1b[C", 77},   {"\x1b[D", 75},   {"\x1b[H", 71},
      {"\x1b[F", 79},    {"\x1bOA", 72},   {"\x1bOB", 80},   {"\x1bOC", 77},   {"\x1bOD", 75},
      {"\x1bOH", 71},    {"\x1bOF", 79},   {"\x1b[1~", 71},  {"\x1b[4~", 79},  {"\x1b[7~", 71},
      {"\x1b[8~", 79},   {"\x1b[2~", 82},  {"\x1b[3~", 83},  {"\x1b[5~", 73},  {"\x1b[6~", 81},
      {"\x1bOP", 59},    {"\x1bOQ", 60},   {"\x1bOR", 61},   {"\x1bOS", 62},   {"\x1b[11~", 59},
      {"\x1b[12~", 60},  {"\x1b[13~", 61}, {"\x1b[14~", 62}, {"\x1b[15~", 63}, {"\x1b[17~", 64},
      {"\x1b[18~", 65},  {"\x1b[19~", 66}, {"\x1b[20~", 67}, {"\x1b[21~", 68}, {"\x1b[23~", 133},
      {"\x1b[24~", 134}, {"\x1b[[A", 59},  {"\x1b[[B", 60},  {"\x1b[[C", 61},  {"\x1b[[D", 62},
      {"\x1b[[E", 63},
  };
  std::map<std::string, int> decoded;
  for (const KeySequence& extra : ExtraKeySequences()) {
    std::optional<KeyEvent> key = KeyFromCursesCode(extra.curses_code);
    // Stops the test before the empty optional is dereferenced. PrintToString escapes the ESC
    // byte, which keeps the failure message readable.
    ASSERT_TRUE(key.has_value()) << ::testing::PrintToString(std::string(extra.sequence));
    EXPECT_EQ(key->ch, 0);
    decoded[extra.sequence] = key->scan;
  }
  // Comparing whole maps catches a missing or an additional sequence as well as a wrong scan code.
  EXPECT_EQ(decoded, expected_scan);
}

TEST(Cp437, GlyphsOfTheBoxAndControlBytes) {
  const std::pair<int, char32_t> cases[] = {
      {0, U' '},        {1, U'\u263a'},   {7, U'\u2022'},   {10, U'\u25d9'},  {13, U'\u266a'},
      {27, U'\u2190'},  {31, U'\u25bc'},  {65, U'A'},       {127, U'\u2302'}, {130, U'\u00e9'},
      {178, U'\u2593'}, {181, U'\u2561'}, {186, U'\u2551'}, {187, U'\u2557'}, {188, U'\u255d'},
      {196, U'\u2500'}, {198, U'\u255e'}, {200, U'\u255a'}, {201, U'\u2554'}, {205, U'\u2550'},
      {235, U'\u03b4'}, {255, U'\u00a0'},
  };
  for (auto [byte, glyph] : cases)
    EXPECT_EQ(static_cast<unsigned>(Cp437Glyph(static_cast<uint8_t>(byte))),
              static_cast<unsigned>(glyph))
        << byte;
}

TEST(Cp437, NoByteIsShownAsAControlCharacterAndEveryGlyphReadsBack) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int byte = 0; byte < 256; ++byte) {
    char32_t glyph = Cp437Glyph(static_cast<uint8_t>(byte));
    // Rejects 0 to 31 and 127 to 159, the two Unicode control ranges.
    EXPECT_FALSE(glyph < 32 || (glyph >= 127 && glyph < 160)) << "byte " << byte;
    if (byte == 0) continue;  // shown as a blank, which reads back as 32
    // Reading back also proves the glyphs of bytes 1 to 255 distinct: if two bytes shared one, at
    // least one of them would come back as the other.
    EXPECT_EQ(Cp437FromUnicode(glyph), std::optional<uint8_t>(static_cast<uint8_t>(byte)))
        << "byte " << byte;
  }
}

}  // namespace
}  // namespace pwk
