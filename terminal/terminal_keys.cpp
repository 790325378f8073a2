#include "terminal/terminal_keys.hpp"

#include <curses.h>

#include <array>
#include <cctype>
#include <utility>

#include "cp437/cp437_translit.hpp"

namespace pwk {

namespace {

constexpr int kScanShiftTab = 15;

const std::pair<int, int> kCursesScanCodes[] = {
    {KEY_HOME, kScanHome},     {KEY_A1, kScanHome},   {KEY_UP, kScanUp},
    {KEY_PPAGE, kScanPgUp},    {KEY_A3, kScanPgUp},   {KEY_LEFT, kScanLeft},
    {KEY_RIGHT, kScanRight},   {KEY_END, kScanEnd},   {KEY_C1, kScanEnd},
    {KEY_SELECT, kScanEnd},    {KEY_FIND, kScanHome}, {KEY_DOWN, kScanDown},
    {KEY_NPAGE, kScanPgDn},    {KEY_C3, kScanPgDn},   {KEY_IC, kScanIns},
    {KEY_DC, kScanDel},        {KEY_F(11), kScanF11}, {KEY_F(12), kScanF12},
    {KEY_BTAB, kScanShiftTab},
};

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

const TerminfoKey kTerminfoKeys[] = {
    {"kcuu1", KEY_UP},   {"kcud1", KEY_DOWN}, {"kcuf1", KEY_RIGHT}, {"kcub1", KEY_LEFT},
    {"khome", KEY_HOME}, {"kend", KEY_END},   {"kpp", KEY_PPAGE},   {"knp", KEY_NPAGE},
    {"kich1", KEY_IC},   {"kdch1", KEY_DC},   {"ka1", KEY_A1},      {"ka3", KEY_A3},
    {"kc1", KEY_C1},     {"kc3", KEY_C3},     {"kslt", KEY_SELECT}, {"kfnd", KEY_FIND},
    {"kcbt", KEY_BTAB},  {"kent", KEY_ENTER}, {"kf1", KEY_F(1)},    {"kf2", KEY_F(2)},
    {"kf3", KEY_F(3)},   {"kf4", KEY_F(4)},   {"kf5", KEY_F(5)},    {"kf6", KEY_F(6)},
    {"kf7", KEY_F(7)},   {"kf8", KEY_F(8)},   {"kf9", KEY_F(9)},    {"kf10", KEY_F(10)},
    {"kf11", KEY_F(11)}, {"kf12", KEY_F(12)},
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

std::vector<KeyEvent> KeysFromCharacter(char32_t ch) {
  // A terminal's Enter comes as 13 or 10; its Backspace often as 127.
  if (ch == '\r' || ch == '\n') return {CharKey(kEnter)};
  if (ch == 127) return {CharKey(kBackspace)};
  if (ch >= 1 && ch < 32) return {CharKey(static_cast<int>(ch))};
  std::vector<KeyEvent> keys;
  for (char byte : Cp437Transliteration(ch)) keys.push_back(CharKey(static_cast<uint8_t>(byte)));
  return keys;
}

std::optional<KeyEvent> AltKey(char32_t ch) {
  if (ch < 128 && std::isalpha(static_cast<int>(ch)))
    return ExtendedKey(kLetterScanCodes[std::toupper(static_cast<int>(ch)) - 'A']);
  if (ch >= '1' && ch <= '9') return ExtendedKey(120 + static_cast<int>(ch - '1'));
  if (ch == '0') return ExtendedKey(129);
  return std::nullopt;
}

std::span<const KeySequence> ExtraKeySequences() {
  return kExtraSequences;
}

std::span<const TerminfoKey> TerminfoKeys() {
  return kTerminfoKeys;
}

KeyDecoder::KeyDecoder(std::span<const KeySequence> sequences) {
  for (const KeySequence& sequence : sequences) {
    std::string text = sequence.sequence;
    if (text.size() < 2 || text[0] != kEsc) continue;  // single characters are keys anyway
    bool known = false;
    for (const Sequence& have : sequences_) known = known || have.text == text;
    if (!known) sequences_.push_back({std::move(text), sequence.curses_code});
  }
}

bool KeyDecoder::IsPrefix(const std::string& text) const {
  for (const Sequence& sequence : sequences_)
    if (sequence.text.size() > text.size() && sequence.text.starts_with(text)) return true;
  return false;
}

namespace {

// A control sequence of a key nobody listed (Shift+Up, Ctrl+F5, ...): Esc [, then
// parameter and intermediate bytes, then one final byte. Swallowed whole, it cannot turn
// into an Esc that leaves the screen.
bool InControlSequence(const std::string& pending) {
  if (pending.size() < 2 || pending[1] != '[') return false;
  for (size_t i = 2; i < pending.size(); ++i)
    if (pending[i] < 0x20 || pending[i] > 0x3F) return false;
  return true;
}

// The bytes after a UTF-8 lead byte; 0 for a byte no character starts with (a continuation
// byte, the overlong leads C0 and C1, F5 to FF).
int Utf8Continuations(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF4) return 3;
  return 0;
}

// Whether the byte may follow in a character begun with lead, as its taken-th byte: the
// second byte of some leads is narrower, so no overlong form, surrogate or code point past
// U+10FFFF is taken.
bool ContinuesUtf8(uint8_t lead, int taken, uint8_t byte) {
  uint8_t low = 0x80;
  uint8_t high = 0xBF;
  if (taken == 1) {
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  return byte >= low && byte <= high;
}

}  // namespace

void KeyDecoder::FeedByte(uint8_t byte, Time now) {
  if (utf8_needed_ > 0) {
    if (ContinuesUtf8(utf8_lead_, utf8_taken_, byte)) {
      utf8_char_ = (utf8_char_ << 6) | (byte & 0x3F);
      ++utf8_taken_;
      utf8_deadline_ = now + kSequenceWait;
      if (--utf8_needed_ == 0) Feed(utf8_char_, now);
      return;
    }
    utf8_needed_ = 0;  // what was begun is dropped; this byte is decoded afresh
  }
  if (byte < 0x80) {
    Feed(byte, now);
    return;
  }
  const int continuations = Utf8Continuations(byte);
  if (continuations == 0) return;
  utf8_needed_ = continuations;
  utf8_taken_ = 1;
  utf8_lead_ = byte;
  utf8_char_ = byte & (0x3F >> continuations);
  utf8_deadline_ = now + kSequenceWait;
}

void KeyDecoder::Feed(char32_t ch, Time now) {
  if (pending_.empty()) {
    FeedAfresh(ch, now);
    return;
  }
  if (ch < 128) {
    std::string candidate = pending_ + static_cast<char>(ch);
    for (const Sequence& sequence : sequences_) {
      if (sequence.text == candidate) {
        pending_.clear();
        if (auto key = KeyFromCursesCode(sequence.curses_code)) keys_.push_back(*key);
        return;
      }
    }
    bool parameter = ch >= 0x20 && ch <= 0x3F;
    if (IsPrefix(candidate) || (parameter && InControlSequence(pending_))) {
      pending_ = std::move(candidate);
      deadline_ = now + kSequenceWait;
      return;
    }
    if (ch >= 0x40 && ch <= 0x7E && InControlSequence(pending_)) {
      pending_.clear();
      return;
    }
  }
  if (pending_.size() == 1) {  // Esc and at once a character: Alt+that key
    pending_.clear();
    if (auto alt = AltKey(ch)) {
      keys_.push_back(*alt);
      return;
    }
    keys_.push_back(CharKey(kEsc));
  } else {
    Settle();
  }
  FeedAfresh(ch, now);
}

void KeyDecoder::FeedAfresh(char32_t ch, Time now) {
  if (ch == kEsc) {
    pending_ = std::string(1, static_cast<char>(kEsc));
    deadline_ = now + kEscWait;
    return;
  }
  Emit(ch);
}

void KeyDecoder::Emit(char32_t ch) {
  for (KeyEvent key : KeysFromCharacter(ch)) keys_.push_back(key);
}

std::optional<KeyDecoder::Time> KeyDecoder::Deadline() const {
  if (utf8_needed_ > 0 && (pending_.empty() || utf8_deadline_ < deadline_)) return utf8_deadline_;
  if (pending_.empty()) return std::nullopt;
  return deadline_;
}

void KeyDecoder::Expire(Time now) {
  if (!pending_.empty() && now >= deadline_) Settle();
  // A character whose rest never came is dropped.
  if (utf8_needed_ > 0 && now >= utf8_deadline_) utf8_needed_ = 0;
}

// A sequence that never completed is what the keys were one by one: Esc (or Alt+the
// character after it), then each character typed.
void KeyDecoder::Settle() {
  std::string pending = std::move(pending_);
  pending_.clear();
  if (pending.size() >= 2 && AltKey(static_cast<unsigned char>(pending[1]))) {
    keys_.push_back(*AltKey(static_cast<unsigned char>(pending[1])));
  } else {
    keys_.push_back(CharKey(kEsc));
    if (pending.size() >= 2) Emit(static_cast<unsigned char>(pending[1]));
  }
  for (size_t i = 2; i < pending.size(); ++i) Emit(static_cast<unsigned char>(pending[i]));
}

}  // namespace pwk
