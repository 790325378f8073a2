#include "shell/terminal_keys.hpp"

#include <curses.h>

#include <array>
#include <cctype>
#include <utility>

#include "shell/cp437.hpp"

namespace pwk {

namespace {

constexpr int kScanShiftTab = 15;

const std::pair<int, int> kCursesScanCodes[] = {
    {KEY_HOME, kScanHome},   {KEY_A1, kScanHome},   {KEY_UP, kScanUp},
    {KEY_PPAGE, kScanPgUp},  {KEY_A3, kScanPgUp},   {KEY_LEFT, kScanLeft},
    {KEY_RIGHT, kScanRight}, {KEY_END, kScanEnd},   {KEY_C1, kScanEnd},
    {KEY_SELECT, kScanEnd},  {KEY_FIND, kScanHome}, {KEY_DOWN, kScanDown},
    {KEY_NPAGE, kScanPgDn},  {KEY_C3, kScanPgDn},   {KEY_IC, kScanIns},
    {KEY_DC, kScanDel},      {KEY_F(11), kScanF11}, {KEY_F(12), kScanF12},
    {KEY_BTAB, kScanShiftTab},
};

// Scan codes of the letter keys, A to Z.
constexpr std::array<int, 26> kLetterScanCodes = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                  36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                  31, 20, 22, 47, 17, 45, 21, 44};

}  // namespace

std::optional<KeyEvent> KeyFromCursesCode(int code) {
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
  if (ch >= 1 && ch < 32) return CharKey(static_cast<int>(ch));
  if (auto byte = Cp437FromUnicode(ch)) return CharKey(*byte);
  return std::nullopt;
}

std::optional<KeyEvent> AltKey(char32_t ch) {
  if (ch < 128 && std::isalpha(static_cast<int>(ch)))
    return ExtendedKey(kLetterScanCodes[std::toupper(static_cast<int>(ch)) - 'A']);
  if (ch >= '1' && ch <= '9') return ExtendedKey(120 + static_cast<int>(ch - '1'));
  if (ch == '0') return ExtendedKey(129);
  return std::nullopt;
}

}  // namespace pwk
