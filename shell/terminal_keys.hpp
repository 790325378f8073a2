#pragma once
// Terminal input as DOS keys. Pure tables, so the decoding is tested without a terminal.

#include <optional>
#include <span>

#include "shell/dos_keys.hpp"

namespace pwk {

// A curses function-key code (KEY_HOME, KEY_F(1), ...) as a DOS key.
std::optional<KeyEvent> KeyFromCursesCode(int code);
// A typed character (control characters included) as a DOS key; none when code page
// 437 lacks it. Ctrl-C is not a key: the backend turns it into Ctrl-Break.
std::optional<KeyEvent> KeyFromCharacter(char32_t ch);
// The character that followed Esc at once, as Alt+that key.
std::optional<KeyEvent> AltKey(char32_t ch);

// Sequences that terminals send for keys whatever their terminfo entry says (cursor keys
// in both the normal and the application form, the rxvt and linux console forms...).
struct KeySequence {
  const char* sequence;
  int curses_code;
};
std::span<const KeySequence> ExtraKeySequences();

}  // namespace pwk
