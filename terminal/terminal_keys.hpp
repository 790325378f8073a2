#pragma once
// Terminal input as DOS keys: pure tables and a decoder fed characters with the time they
// arrived, so the decoding and its timing are tested without a terminal or a clock.

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "console/dos_keys.hpp"

namespace pwk {

// A curses function-key code (KEY_HOME, KEY_F(1), ...) as a DOS key.
std::optional<KeyEvent> KeyFromCursesCode(int code);
// The keys of a typed character (control characters included): its code page 437 code,
// or the keys of its transliteration (ø is o, œ is o then e); none when it has neither.
// Ctrl-C is not a key: the backend turns it into Ctrl-Break.
std::vector<KeyEvent> KeysFromCharacter(char32_t ch);
// The character that followed Esc at once, as Alt+that key.
std::optional<KeyEvent> AltKey(char32_t ch);

// An escape sequence a terminal sends for a key, and the key's curses code.
struct KeySequence {
  const char* sequence;
  int curses_code;
};
// Sequences that terminals send for keys whatever their terminfo entry says (cursor keys
// in both the normal and the application form, the rxvt and linux console forms...).
std::span<const KeySequence> ExtraKeySequences();
// The terminfo capabilities that name the keys the catalogue knows (kcuu1, kf1, ...).
struct TerminfoKey {
  const char* capability;
  int curses_code;
};
std::span<const TerminfoKey> TerminfoKeys();

// Turns terminal input into keys. An Esc starts a key of several characters (a cursor or
// function key, Alt+letter) only when its next character comes soon: a lone Esc is a key
// once kEscWait has passed with nothing behind it, so it answers as fast as any other key.
class KeyDecoder {
 public:
  using Time = std::chrono::steady_clock::time_point;
  // Shorter than the 10 ms a user notices, longer than the gap between two reads of one
  // sequence.
  static constexpr std::chrono::milliseconds kEscWait{6};
  // Once a sequence has begun, each next character may take this long.
  static constexpr std::chrono::milliseconds kSequenceWait{30};

  // The sequences the terminal may send; of two equal ones the first counts.
  explicit KeyDecoder(std::span<const KeySequence> sequences);

  // One byte read from the terminal at the given time, UTF-8 decoded here: a character
  // split across reads is completed by a byte within kSequenceWait, and a byte that cannot
  // stand where it came (Latin-1 text, a sequence cut short) is dropped alone, decoding
  // going on at the next byte.
  void FeedByte(uint8_t byte, Time now);
  // One character read from the terminal at the given time. It continues what waits
  // unless Expire has decided that first: characters that sat in the terminal while the
  // program was busy still belong together.
  void Feed(char32_t ch, Time now);
  // When what has been fed is decided unless more comes first; none while nothing waits.
  std::optional<Time> Deadline() const;
  // The terminal had nothing more up to now: what waits is decided once its deadline has
  // passed (a lone Esc becomes the Esc key).
  void Expire(Time now);
  // Forgets what waits (typed-ahead keys are being thrown away).
  void Clear() {
    pending_.clear();
    utf8_needed_ = 0;
  }

  // The keys decoded so far, oldest first; the caller takes them from the front.
  std::deque<KeyEvent>& Keys() { return keys_; }

 private:
  void FeedAfresh(char32_t ch, Time now);
  // What waits, decided as if nothing more could come.
  void Settle();
  void Emit(char32_t ch);
  bool IsPrefix(const std::string& text) const;

  struct Sequence {
    std::string text;
    int curses_code;
  };
  std::vector<Sequence> sequences_;
  std::string pending_;  // an Esc and what followed it, not yet a key
  Time deadline_{};
  // A UTF-8 character begun: the bytes it still needs, its first byte, its bits so far.
  int utf8_needed_ = 0;
  int utf8_taken_ = 0;
  uint8_t utf8_lead_ = 0;
  char32_t utf8_char_ = 0;
  Time utf8_deadline_{};
  std::deque<KeyEvent> keys_;
};

}  // namespace pwk
