#pragma once
// DOS key codes and text colours: the numbers the screens compare and set.

#include <cstdint>

namespace pwk {

// Character codes that GetKey returns.
inline constexpr int kNoKey = 0;  // first half of an extended key
inline constexpr int kCtrlA = 1;
inline constexpr int kCtrlBreakCode = 3;
inline constexpr int kCtrlD = 4;
inline constexpr int kCtrlF = 6;
inline constexpr int kBell = 7;
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kLineFeed = 10;
inline constexpr int kEnter = 13;
inline constexpr int kCtrlS = 19;
inline constexpr int kCtrlZ = 26;
inline constexpr int kEsc = 27;

// Scan codes of extended keys (the second half).
inline constexpr int kScanF1 = 59;  // F1..F10 are 59..68
inline constexpr int kScanF10 = 68;
inline constexpr int kScanHome = 71;
inline constexpr int kScanUp = 72;
inline constexpr int kScanPgUp = 73;
inline constexpr int kScanLeft = 75;
inline constexpr int kScanRight = 77;
inline constexpr int kScanEnd = 79;
inline constexpr int kScanDown = 80;
inline constexpr int kScanPgDn = 81;
inline constexpr int kScanIns = 82;
inline constexpr int kScanDel = 83;
inline constexpr int kScanF11 = 133;
inline constexpr int kScanF12 = 134;

// One key as the keyboard delivers it: an ordinary key has its character and scan 0;
// an extended key has character 0 and its scan code.
struct KeyEvent {
  uint8_t ch = 0;
  uint8_t scan = 0;
};

inline constexpr KeyEvent CharKey(int ch) {
  return {static_cast<uint8_t>(ch), 0};
}
inline constexpr KeyEvent ExtendedKey(int scan) {
  return {0, static_cast<uint8_t>(scan)};
}

// The 16 text colours; a foreground of kBlink or more blinks.
inline constexpr int kBlack = 0;
inline constexpr int kBlue = 1;
inline constexpr int kGreen = 2;
inline constexpr int kCyan = 3;
inline constexpr int kRed = 4;
inline constexpr int kMagenta = 5;
inline constexpr int kBrown = 6;
inline constexpr int kLightGrey = 7;
inline constexpr int kDarkGrey = 8;
inline constexpr int kLightBlue = 9;
inline constexpr int kLightGreen = 10;
inline constexpr int kLightCyan = 11;
inline constexpr int kLightRed = 12;
inline constexpr int kLightMagenta = 13;
inline constexpr int kYellow = 14;
inline constexpr int kWhite = 15;
inline constexpr int kBlink = 16;
inline constexpr int kBlinkWhite = kBlink + kWhite;      // 31
inline constexpr int kBlinkYellow = kBlink + kYellow;    // 30
inline constexpr int kBlinkMagenta = kBlink + kMagenta;  // 21

// Box and block characters of code page 437.
inline constexpr uint8_t kBoxTopLeft = 201;
inline constexpr uint8_t kBoxHorizontal = 205;
inline constexpr uint8_t kBoxTopRight = 187;
inline constexpr uint8_t kBoxVertical = 186;
inline constexpr uint8_t kBoxBottomLeft = 200;
inline constexpr uint8_t kBoxBottomRight = 188;
inline constexpr uint8_t kTitleLeftJoint = 181;
inline constexpr uint8_t kTitleRightJoint = 198;
inline constexpr uint8_t kSingleHorizontal = 196;
inline constexpr uint8_t kDarkShade = 178;

}  // namespace pwk

namespace pwk {

// Menus take a letter in either case: a to z as A to Z, every other code unchanged.
inline constexpr int UpcaseKey(int key) {
  return (key >= 'a' && key <= 'z') ? key - 32 : key;
}

}  // namespace pwk
