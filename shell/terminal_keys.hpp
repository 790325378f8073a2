#pragma once
// Terminal input as DOS keys. Pure tables, so the decoding is tested without a terminal.

#include <optional>

#include "shell/dos_keys.hpp"

namespace pwk {

// A curses function-key code (KEY_HOME, KEY_F(1), ...) as a DOS key.
std::optional<KeyEvent> KeyFromCursesCode(int code);
// A typed character (control characters included) as a DOS key; none when code page
// 437 lacks it. Ctrl-C is not a key: the backend turns it into Ctrl-Break.
std::optional<KeyEvent> KeyFromCharacter(char32_t ch);
// The character that followed Esc at once, as Alt+that key.
std::optional<KeyEvent> AltKey(char32_t ch);

}  // namespace pwk
