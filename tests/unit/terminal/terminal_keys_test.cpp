// Terminal input as DOS keys, and code page 437 as the glyphs the terminal shows.
#include "terminal/terminal_keys.hpp"

#include <curses.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cp437/cp437.hpp"

namespace pwk {
namespace {

// A key as (character, scan code), or none.
std::optional<std::pair<int, int>> Pair(std::optional<KeyEvent> key) {
  // Turns a key into a plain pair, which the test library can compare and print; no key stays no
  // key.
  if (!key) return std::nullopt;
  return std::pair<int, int>{key->ch, key->scan};
}
// A key without a character: the 0 in the first place is what marks it, and the scan code tells
// which key it is.
std::pair<int, int> Ext(int scan) {
  return {0, scan};
}
// A typed character carries scan code 0 here, so it can't be mixed up with a key known by its scan
// code alone.
std::pair<int, int> Chr(int ch) {
  return {ch, 0};
}

// The scan codes run on from 59 for F1 to 68 for F10, but F11 and F12 are 133 and 134, so they
// can't be worked out by adding to F1. The keypad corners KEY_A1 and KEY_C3 give the same keys as
// Home and Page Down, and codes without a DOS key give none.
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

std::vector<std::pair<int, int>> Pairs(const std::vector<KeyEvent>& keys) {
  std::vector<std::pair<int, int>> pairs;
  for (KeyEvent key : keys) pairs.emplace_back(key.ch, key.scan);
  return pairs;
}
// Typed characters, one key each.
std::vector<std::pair<int, int>> Chars(std::string_view bytes) {
  std::vector<std::pair<int, int>> pairs;
  // The cast makes byte 0x82 compare as 130; a signed char would give -126 and match no key.
  for (char byte : bytes) pairs.emplace_back(static_cast<uint8_t>(byte), 0);
  return pairs;
}

TEST(TerminalKeys, TypedCharacters) {
  struct Case {
    char32_t ch;
    // The code page 437 bytes expected, one key for each: the euro sign comes out as the three
    // keys E, U and R, and an empty text means that the character types nothing.
    std::string_view keys;
  } cases[] = {
      {U'\r', "\r"},
      {U'\n', "\r"},
      {127, "\b"},
      {8, "\b"},
      {9, "\t"},
      {27, "\x1b"},
      {1, "\x01"},
      {4, "\x04"},
      {6, "\x06"},
      {19, "\x13"},
      {26, "\x1a"},
      {U'a', "a"},
      {U'Z', "Z"},
      {U' ', " "},
      {U'~', "~"},
      {U'?', "?"},
      {U'\u00e9', "\x82"},
      {U'\u00c7', "\x80"},
      {U'\u00f3', "\xa2"},
      {U'\u2554', "\xc9"},
      {U'\u00a0', "\xff"},
      {U'\u00eb', "\x89"},
      {U'\u03b4', "\xeb"},
      // What code page 437 lacks is transliterated, into as many keys as it takes.
      {U'\u00f8', "o"},
      {U'\u00d8', "O"},
      {U'\u0141', "L"},
      {U'\u017a', "z"},
      {U'\u201c', "\""},
      {U'\u201d', "\""},
      {U'\u2019', "'"},
      {U'\u2014', "--"},
      {U'\u2013', "-"},
      {U'\u0153', "oe"},
      {U'\u20ac', "EUR"},
      {U'\u2026', "..."},
      {U'\uff1f', "?"},
      // Nothing to type: no transliteration, a lone combining accent, NUL.
      {U'\u4e2d', ""},
      {U'\U0001f600', ""},
      {U'\u0301', ""},
      {0, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Pairs(KeysFromCharacter(c.ch)), Chars(c.keys)) << static_cast<unsigned>(c.ch);
}

// The codes of the letters follow the rows of the keyboard and not the alphabet: q is 16 and a is
// 30. Capitals give the same code as small letters. The digits run from 120 for 1 to 128 for 9,
// with 0 after them at 129.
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

TEST(TerminalKeys, ExtraSequencesDecodeToTheirDosKeys) {
  // Several terminals' spellings of one key stand side by side: Home has four here, and all of
  // them must lead to 71.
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
  // Collected by sequence and compared as a whole at the end, so a sequence missing from the table
  // fails just as an unexpected one does.
  std::map<std::string, int> decoded;
  for (const KeySequence& extra : ExtraKeySequences()) {
    // The table holds curses codes, so a sequence becomes a DOS key through the same function that
    // serves keys curses has recognised itself.
    std::optional<KeyEvent> key = KeyFromCursesCode(extra.curses_code);
    // PrintToString writes the Esc as an escape, which keeps a failure message from sending a live
    // sequence to the terminal.
    ASSERT_TRUE(key.has_value()) << ::testing::PrintToString(std::string(extra.sequence));
    EXPECT_EQ(key->ch, 0);
    decoded[extra.sequence] = key->scan;
  }
  EXPECT_EQ(decoded, expected_scan);
}

// The decoder in simulated time: characters read at given milliseconds (an empty read is a
// look at the terminal that found nothing), then a last empty look at until_ms.
using Ms = std::chrono::milliseconds;
// Any fixed moment serves as zero. The decoder is told the time with each call, so the tests run
// without sleeping.
const KeyDecoder::Time kStart{};

// All characters of one arrival carry the same time, as if taken in a single read.
struct Arrival {
  int at_ms;
  std::u32string text;
};

std::vector<std::pair<int, int>> Decode(KeyDecoder& decoder, const std::vector<Arrival>& input,
                                        int until_ms) {
  for (const Arrival& arrival : input) {
    // Time passing does nothing by itself; the decoder settles an overdue wait when it is told to
    // look. An empty arrival is such a look.
    if (arrival.text.empty()) decoder.Expire(kStart + Ms(arrival.at_ms));
    for (char32_t ch : arrival.text) decoder.Feed(ch, kStart + Ms(arrival.at_ms));
  }
  // The last look settles whatever is still waiting, if its wait is over by until_ms.
  decoder.Expire(kStart + Ms(until_ms));
  std::vector<std::pair<int, int>> keys;
  for (KeyEvent key : decoder.Keys()) keys.emplace_back(key.ch, key.scan);
  // The queue is emptied so that a decoder used again returns new keys only.
  decoder.Keys().clear();
  return keys;
}

// Widens each byte to one character, which is right only for plain ASCII such as the key
// sequences.
std::u32string Ascii(const char* text) {
  return std::u32string(text, text + std::char_traits<char>::length(text));
}

TEST(KeyDecoder, EverySequenceIsOneKeyWhetherItComesAtOnceOrFiveMillisecondsApart) {
  for (const KeySequence& extra : ExtraKeySequences()) {
    const std::u32string text = Ascii(extra.sequence);
    // Dereferencing is sound only while each code in the table has a DOS key, which the test of
    // the extra sequences above asserts.
    const auto expected = std::vector{*Pair(KeyFromCursesCode(extra.curses_code))};
    KeyDecoder at_once(ExtraKeySequences());
    EXPECT_EQ(Decode(at_once, {{0, text}}, 1000), expected)
        << ::testing::PrintToString(std::string(extra.sequence));
    KeyDecoder apart(ExtraKeySequences());
    std::vector<Arrival> arrivals;
    // The character at index i comes at 5 * i milliseconds, so a sequence of five takes 20 in all.
    // Each gap stays below the wait for an Esc, and the total may exceed it.
    for (size_t i = 0; i < text.size(); ++i)
      arrivals.push_back({static_cast<int>(5 * i), text.substr(i, 1)});
    EXPECT_EQ(Decode(apart, arrivals, 1000), expected)
        << ::testing::PrintToString(std::string(extra.sequence));
  }
}

TEST(KeyDecoder, ALoneEscIsAKeyOnceItsShortWaitHasPassed) {
  KeyDecoder decoder(ExtraKeySequences());
  decoder.Feed(27, kStart);
  // The deadline tells the caller when to look again; without that look the Esc would stay
  // undelivered.
  ASSERT_EQ(decoder.Deadline(), kStart + KeyDecoder::kEscWait);
  // These two bounds hold the wait between 5 and 10 milliseconds: long enough for sequences that
  // arrive 5 apart, short enough for a lone Esc to feel immediate.
  EXPECT_LT(KeyDecoder::kEscWait, Ms(10));
  EXPECT_GT(KeyDecoder::kEscWait, Ms(5));
  // One millisecond early nothing may come out; at the deadline itself the Esc is due.
  decoder.Expire(kStart + KeyDecoder::kEscWait - Ms(1));
  EXPECT_TRUE(decoder.Keys().empty());
  decoder.Expire(kStart + KeyDecoder::kEscWait);
  EXPECT_EQ(Pairs({decoder.Keys().begin(), decoder.Keys().end()}), Chars("\x1b"));
  // Once the key is out nothing is waiting, so there must be no deadline left to wake up for.
  EXPECT_EQ(decoder.Deadline(), std::nullopt);
}

TEST(KeyDecoder, WhatFollowsAnEsc) {
  // An empty look at this time finds the Esc overdue and delivers it, so what follows is plain
  // typing: Esc, [ and A as three keys. Without a look in between, the same [A arriving even at 40
  // ms still completes the sequence.
  const int late = static_cast<int>(KeyDecoder::kEscWait.count());
  // A started sequence waits this long after its last character.
  const int stale = static_cast<int>(KeyDecoder::kSequenceWait.count());
  // Alt+O has to wait because Esc O also begins cursor and function keys; if nothing fitting
  // follows, it becomes scan code 24. An unknown sequence is dropped up to and including its final
  // letter: of Esc [1;5Aq only the q is left.
  struct Case {
    const char* what;
    std::vector<Arrival> input;
    // The time of the last look. The cases with stale and stale - 1 fix the exact edge: for Esc [1
    // the three characters come out at stale, and one millisecond sooner nothing does.
    int until_ms;
    std::vector<std::pair<int, int>> keys;
  } cases[] = {
      {"a letter at once is Alt+letter", {{0, U"\x1bx"}}, 1000, {Ext(45)}},
      {"a letter 5 ms later is Alt+letter", {{0, U"\x1b"}, {5, U"x"}}, 1000, {Ext(45)}},
      {"a letter after the wait is Esc, then the letter",
       {{0, U"\x1b"}, {late, U""}, {late, U"x"}},
       1000,
       {Chr(27), Chr('x')}},
      {"a look before the wait is over decides nothing",
       {{0, U"\x1b"}, {late - 1, U""}, {late - 1, U"x"}},
       1000,
       {Ext(45)}},
      {"a sequence that sat in the terminal while the program was busy",
       {{0, U"\x1b"}, {40, U"[A"}},
       1000,
       {Ext(72)}},
      {"a sequence whose rest comes late is its characters",
       {{0, U"\x1b"}, {late, U""}, {late, U"[A"}},
       1000,
       {Chr(27), Chr('['), Chr('A')}},
      {"a digit is Alt+digit",
       {{0,
         U"\x1b"
         U"1"}},
       1000,
       {Ext(120)}},
      {"Esc Esc is two keys", {{0, U"\x1b\x1b"}}, 1000, {Chr(27), Chr(27)}},
      {"Esc, then a cursor key", {{0, U"\x1b\x1b[A"}}, 1000, {Chr(27), Ext(72)}},
      {"Alt+O waits for a sequence that does not come", {{0, U"\x1bO"}}, stale, {Ext(24)}},
      {"Alt+O, then a letter", {{0, U"\x1bOx"}}, 1000, {Ext(24), Chr('x')}},
      {"Esc [ alone is Esc and [", {{0, U"\x1b["}}, stale, {Chr(27), Chr('[')}},
      {"an unfinished sequence is its characters",
       {{0, U"\x1b[1"}},
       stale,
       {Chr(27), Chr('['), Chr('1')}},
      {"an unfinished sequence is still waiting", {{0, U"\x1b[1"}}, stale - 1, {}},
      {"an unknown sequence is swallowed whole", {{0, U"\x1b[1;5Aq"}}, 1000, {Chr('q')}},
      {"an unknown sequence split 5 ms apart too",
       {{0, U"\x1b"}, {5, U"["}, {10, U"1"}, {15, U";2"}, {20, U"B"}},
       1000,
       {}},
      {"a character code page 437 has", {{0, U"\x1b\u00e9"}}, 1000, {Chr(27), Chr(130)}},
      {"a transliterated character", {{0, U"\x1b\u0153"}}, 1000, {Chr(27), Chr('o'), Chr('e')}},
      {"keys around a sequence",
       {{0, U"ab\x1b[Bc\x1bOPd"}},
       1000,
       {Chr('a'), Chr('b'), Ext(80), Chr('c'), Ext(59), Chr('d')}},
  };
  for (const Case& c : cases) {
    // A new decoder for each case, so an unfinished sequence can't run on into the next one.
    KeyDecoder decoder(ExtraKeySequences());
    EXPECT_EQ(Decode(decoder, c.input, c.until_ms), c.keys) << c.what;
  }
}

// The decoder fed bytes as the terminal reads them: each read at its millisecond (an
// empty read is a look that found nothing), then a last empty look at until_ms.
struct ByteRead {
  int at_ms;
  std::string bytes;
};

std::vector<std::pair<int, int>> DecodeBytes(KeyDecoder& decoder,
                                             const std::vector<ByteRead>& reads, int until_ms) {
  for (const ByteRead& read : reads) {
    for (char byte : read.bytes)
      decoder.FeedByte(static_cast<uint8_t>(byte), kStart + Ms(read.at_ms));
    // Unlike Decode above, a look follows each read at the same moment. It comes after the bytes,
    // so a late rest is joined to its beginning before the wait is judged.
    decoder.Expire(kStart + Ms(read.at_ms));  // the terminal had nothing more at once
  }
  decoder.Expire(kStart + Ms(until_ms));
  std::vector<std::pair<int, int>> keys;
  for (KeyEvent key : decoder.Keys()) keys.emplace_back(key.ch, key.scan);
  decoder.Keys().clear();
  return keys;
}

TEST(KeyDecoder, UtfEightIsDecodedByteByByteAndABadByteCostsOnlyItself) {
  // The wait starts again with each byte: three bytes at 0, stale - 1 and 2 * stale - 2 still make
  // one character, though together they take nearly two waits.
  const int stale = static_cast<int>(KeyDecoder::kSequenceWait.count());
  struct Case {
    const char* what;
    // A byte that breaks off a character is looked at again as a beginning. In C3 C3 B6 the first
    // C3 is dropped and the other two make one character; in the Latin-1 paste F3 is lost but the
    // s after it is kept.
    std::vector<ByteRead> reads;
    std::vector<std::pair<int, int>> keys;
  } cases[] = {
      {"a Latin-1 paste in one read",
       {{0, "Sigur R\xf3s\rAgaetis Byrjun\r"}},
       Chars("Sigur Rs\rAgaetis Byrjun\r")},
      {"a character split across two reads", {{0, "Bj\xc3"}, {1, "\xb6rk\r"}}, Chars("Bj\x94rk\r")},
      {"a character split across three reads, each within the wait",
       {{0, "\xe2"}, {stale - 1, "\x82"}, {2 * stale - 2, "\xac!"}},
       Chars("EUR!")},
      {"a character whose rest comes after the wait is dropped",
       {{0, "Bj\xc3"}, {stale, ""}, {stale, "\xb6rk\r"}},
       Chars("Bjrk\r")},
      {"a rest that sat in the terminal meanwhile still belongs",
       {{0, "Bj\xc3"}, {stale + 10, "\xb6rk\r"}},
       Chars("Bj\x94rk\r")},
      {"a cut sequence, then a whole one", {{0, "\xc3\xc3\xb6"}}, Chars("\x94")},
      {"a stray continuation byte",
       {{0,
         "a\xb6"
         "b"}},
       Chars("ab")},
      {"bytes no character starts with",
       {{0, "\xc0\xaf\xc1\xbf\xf5\x80\x80\x80\xff."}},
       Chars(".")},
      {"an overlong form", {{0, "\xe0\x80\xafx"}}, Chars("x")},
      {"a surrogate", {{0, "\xed\xa0\x80y"}}, Chars("y")},
      {"past U+10FFFF", {{0, "\xf4\x90\x80\x80z"}}, Chars("z")},
      {"four bytes: a character code page 437 lacks is dropped as typed",
       {{0, "\xf0\x9f\x8e\xb5ok"}},
       Chars("ok")},
      {"an Esc sequence after a cut character", {{0, "\xc3\x1b[A"}}, {Ext(72)}},
      {"a cut character does not hold back an Esc", {{0, "\x1b"}, {10, "\xc3"}}, Chars("\x1b")},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder(ExtraKeySequences());
    EXPECT_EQ(DecodeBytes(decoder, c.reads, 1000), c.keys) << c.what;
    // Nothing may be left waiting after a dropped character either, or the caller would go on
    // waking for a rest that is no longer expected.
    EXPECT_EQ(decoder.Deadline(), std::nullopt) << c.what;
  }
}

TEST(KeyDecoder, ACharacterBegunWaitsForItsRestAndIsForgottenWithTheTypeAhead) {
  KeyDecoder decoder(ExtraKeySequences());
  // C3 is the first of two bytes and gives no key yet; B6 completes it to the character code page
  // 437 has at 0x94.
  decoder.FeedByte(0xC3, kStart);
  ASSERT_EQ(decoder.Deadline(), kStart + KeyDecoder::kSequenceWait);
  // One millisecond before the deadline the look must not drop the begun character, so the byte
  // fed at that same moment still completes it.
  decoder.Expire(kStart + KeyDecoder::kSequenceWait - Ms(1));
  decoder.FeedByte(0xB6, kStart + KeyDecoder::kSequenceWait - Ms(1));
  EXPECT_EQ(Pairs({decoder.Keys().begin(), decoder.Keys().end()}), Chars("\x94"));
  decoder.Keys().clear();
  // Esc waits less than a character begun after it; the earlier deadline is the one told.
  decoder.FeedByte(0x1B, kStart + Ms(100));
  decoder.FeedByte(0xC3, kStart + Ms(100));
  EXPECT_EQ(decoder.Deadline(), kStart + Ms(100) + KeyDecoder::kEscWait);
  // Clear has to forget both. Afterwards B6 is a stray byte and gives nothing, and the a comes out
  // as a plain letter; had the Esc survived, the a only one millisecond later would have become
  // Alt+a.
  decoder.Clear();
  EXPECT_EQ(decoder.Deadline(), std::nullopt);
  decoder.FeedByte(0xB6, kStart + Ms(101));
  decoder.FeedByte('a', kStart + Ms(101));
  EXPECT_EQ(Pairs({decoder.Keys().begin(), decoder.Keys().end()}), Chars("a"));
}

TEST(KeyDecoder, TheFirstOfTwoEqualSequencesCountsAndSingleCharactersStayKeys) {
  // The decoder takes its table from outside, so doubled and one-character entries can turn up in
  // it. The doubled sequence gives Down, the first listed, and 127 stays Backspace although the
  // table calls it Delete.
  const KeySequence sequences[] = {
      {"\x1bOA", KEY_DOWN}, {"\x1bOA", KEY_UP}, {"\x7f", KEY_DC}, {"\x1b[Z", KEY_BTAB}};
  KeyDecoder decoder(sequences);
  EXPECT_EQ(Decode(decoder, {{0, U"\x1bOA\x7f\x1b[Z"}}, 1000),
            (std::vector{Ext(80), Chr(8), Ext(15)}));
}

TEST(Cp437, GlyphsOfTheBoxAndControlBytes) {
  // Bytes below 32 have picture glyphs here, and 0 is shown as a blank. Byte 235 is expected as
  // the small delta, the same pairing the typed characters use in the other direction.
  const std::pair<int, char32_t> cases[] = {
      {0, U' '},        {1, U'\u263a'},   {7, U'\u2022'},   {10, U'\u25d9'},  {13, U'\u266a'},
      {27, U'\u2190'},  {31, U'\u25bc'},  {65, U'A'},       {127, U'\u2302'}, {130, U'\u00e9'},
      {178, U'\u2593'}, {181, U'\u2561'}, {186, U'\u2551'}, {187, U'\u2557'}, {188, U'\u255d'},
      {196, U'\u2500'}, {198, U'\u255e'}, {200, U'\u255a'}, {201, U'\u2554'}, {205, U'\u2550'},
      {235, U'\u03b4'}, {255, U'\u00a0'},
  };
  // Compared as unsigned numbers so that a failure prints code points and not characters.
  for (auto [byte, glyph] : cases)
    EXPECT_EQ(static_cast<unsigned>(Cp437Glyph(static_cast<uint8_t>(byte))),
              static_cast<unsigned>(glyph))
        << byte;
}

TEST(Cp437, NoByteIsShownAsAControlCharacterAndEveryGlyphReadsBack) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int byte = 0; byte < 256; ++byte) {
    char32_t glyph = Cp437Glyph(static_cast<uint8_t>(byte));
    // Covers both control ranges, 0 to 31 and 127 to 159; such a character sent to the terminal
    // could act on it instead of being drawn.
    EXPECT_FALSE(glyph < 32 || (glyph >= 127 && glyph < 160)) << "byte " << byte;
    if (byte == 0) continue;  // shown as a blank, which reads back as 32
    // Reading each glyph back to its own byte also shows that no two bytes share a glyph, apart
    // from 0 and the blank.
    EXPECT_EQ(Cp437FromUnicode(glyph), std::optional<uint8_t>(static_cast<uint8_t>(byte)))
        << "byte " << byte;
  }
}

}  // namespace
}  // namespace pwk
