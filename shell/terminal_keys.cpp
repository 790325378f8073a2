/*
 * Translates what curses reads into the key events of a DOS keyboard: plain characters, or
 * extended keys known by a scan code. Terminal::ReadOne passes curses key codes to
 * KeyFromCursesCode, characters to KeyFromCharacter, and a character waiting right behind Esc to
 * AltKey. An empty result means the input has no such key. The tables are constant, so the
 * functions depend on their argument alone.
 */
#include "shell/terminal_keys.hpp"

#include <curses.h>

#include <array>
#include <cctype>
#include <utility>

#include "shell/cp437.hpp"

namespace pwk {

namespace {

// Shift-Tab arrives as an extended key with the Tab key's scan code, which keeps it apart from
// Tab, character 9.
constexpr int kScanShiftTab = 15;

// Several curses codes may share a scan code: the keypad corners A1, A3, C1 and C3 act as Home,
// PgUp, End and PgDn. F1 to F10 are computed in KeyFromCursesCode instead.
const std::pair<int, int> kCursesScanCodes[] = {
    {KEY_HOME, kScanHome},     {KEY_A1, kScanHome},   {KEY_UP, kScanUp},
    {KEY_PPAGE, kScanPgUp},    {KEY_A3, kScanPgUp},   {KEY_LEFT, kScanLeft},
    {KEY_RIGHT, kScanRight},   {KEY_END, kScanEnd},   {KEY_C1, kScanEnd},
    {KEY_SELECT, kScanEnd},    {KEY_FIND, kScanHome}, {KEY_DOWN, kScanDown},
    {KEY_NPAGE, kScanPgDn},    {KEY_C3, kScanPgDn},   {KEY_IC, kScanIns},
    {KEY_DC, kScanDel},        {KEY_F(11), kScanF11}, {KEY_F(12), kScanF12},
    {KEY_BTAB, kScanShiftTab},
};

// Terminal::Open defines a sequence only if curses does not know it, so the terminal's own entry
// wins. Arrows appear in both the "[" and the "O" form because terminals switch between them with
// the cursor-key mode.
const KeySequence kExtraSequences[] = {
    {"\x1b[A", KEY_UP},      {"\x1b[B", KEY_DOWN},    {"\x1b[C", KEY_RIGHT},
    {"\x1b[D", KEY_LEFT},    {"\x1b[H", KEY_HOME},    {"\x1b[F", KEY_END},
    {"\x1bOA", KEY_UP},      {"\x1bOB", KEY_DOWN},    {"\x1bOC", KEY_RIGHT},
    {"\x1bOD", KEY_LEFT},    {"\x1bOH", KEY_HOME},    {"\x1bOF", KEY_END},
    {"\x1b[1~", KEY_HOME},   {"\x1b[4~", KEY_END},    {"\x1b[7~", KEY_HOME},
    {"\x1b[8~", KEY_END},    {"\x1b[2~", KEY_IC},     {"\x1b[3~", KEY_DC},
    {"\x1b[5~", KEY_PPAGE},  {"\x1b[6~", KEY_NPAGE},  {"\x1bOP", KEY_F(1)},
    {"\x1bOQ", KEY_F(2)},    {"\x1bOR", KEY_F(3)},    {"\x1bOS", KEY_F(4)},
    {"\x1b[11~", KEY_F(1)},  {"\x1b[12~", KEY_F(2)},  {"\x1b[13~", KEY_F(3)},
    {"\x1b[14~", KEY_F(4)},  {"\x1b[15~", KEY_F(5)},  {"\x1b[17~", KEY_F(6)},
    {"\x1b[18~", KEY_F(7)},  {"\x1b[19~", KEY_F(8)},  {"\x1b[20~", KEY_F(9)},
    {"\x1b[21~", KEY_F(10)}, {"\x1b[23~", KEY_F(11)}, {"\x1b[24~", KEY_F(12)},
    {"\x1b[[A", KEY_F(1)},   {"\x1b[[B", KEY_F(2)},   {"\x1b[[C", KEY_F(3)},
    {"\x1b[[D", KEY_F(4)},   {"\x1b[[E", KEY_F(5)},
};

// Scan codes of the letter keys, A to Z.
constexpr std::array<int, 26> kLetterScanCodes = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                  36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                  31, 20, 22, 47, 17, 45, 21, 44};

}  // namespace

std::optional<KeyEvent> KeyFromCursesCode(int code) {
  // Curses numbers its function keys consecutively, so KEY_F(3) gives kScanF1 + 2. F11 and F12 go
  // through the table.
  if (code >= KEY_F(1) && code <= KEY_F(10)) return ExtendedKey(kScanF1 + code - KEY_F(1));
  if (code == KEY_BACKSPACE) return CharKey(kBackspace);
  if (code == KEY_ENTER) return CharKey(kEnter);
  for (auto [curses_code, scan] : kCursesScanCodes)
    if (curses_code == code) return ExtendedKey(scan);
  return std::nullopt;
}

std::optional<KeyEvent> KeyFromCharacter(char32_t ch) {
  // A terminal's Enter comes as 13 or 10; its Backspace often as 127.
  if (ch == '\r' || ch == '\n') return CharKey(kEnter);
  if (ch == 127) return CharKey(kBackspace);
  // Enter's 10 and 13 are already taken; other control characters, such as Tab (9), pass
  // unchanged.
  if (ch >= 1 && ch < 32) return CharKey(static_cast<int>(ch));
  // A character without a CP437 byte yields no key.
  if (auto byte = Cp437FromUnicode(ch)) return CharKey(*byte);
  return std::nullopt;
}

// Letters ignore case: 'a' and 'A' both take the first table entry, 30. Digits run from 120 for
// '1' to 128 for '9', with '0' last at 129. For anything else the result is empty, and ReadOne
// then delivers Esc and queues the character as a key of its own.
std::optional<KeyEvent> AltKey(char32_t ch) {
  // The ASCII test comes first because isalpha is defined only for unsigned char values and EOF,
  // and because the table has just 26 entries.
  if (ch < 128 && std::isalpha(static_cast<int>(ch)))
    return ExtendedKey(kLetterScanCodes[std::toupper(static_cast<int>(ch)) - 'A']);
  if (ch >= '1' && ch <= '9') return ExtendedKey(120 + static_cast<int>(ch - '1'));
  if (ch == '0') return ExtendedKey(129);
  return std::nullopt;
}

std::span<const KeySequence> ExtraKeySequences() {
  return kExtraSequences;
}

}  // namespace pwk
