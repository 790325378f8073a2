#include "shell/terminal.hpp"

#include <curses.h>
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "shell/cp437.hpp"
#include "shell/terminal_keys.hpp"

namespace pwk {

namespace {

constexpr int kKeyPollMs = 50;  // how soon a signal is noticed while waiting for a key
constexpr int kEscDelayMs = 25;
// How often console writes look for a Ctrl-C typed meanwhile: rarely enough to cost nothing.
constexpr std::chrono::milliseconds kBreakPoll{20};
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

Terminal* gActive = nullptr;
std::terminate_handler gPreviousTerminate = nullptr;

void OnInterrupt(int) {
  gBreakRequested = true;
}
void OnTerminate(int signal) {
  gTerminateSignal = signal;
}

// A crash must not leave the terminal raw and without echo.
void OnFatalSignal(int signal) {
  if (gActive != nullptr) endwin();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void Install(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a key wait wakes up and notices the flag
  sigaction(signal, &action, nullptr);
}

// ncursesw draws Unicode only under a UTF-8 locale; take one when the user's is not.
void UseUtf8Locale() {
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return;
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
    if (std::setlocale(LC_CTYPE, name) != nullptr) return;
}

}  // namespace

Terminal::Terminal(const Console& console) : console_(console) {}

std::unique_ptr<Terminal> Terminal::Open(const Console& console, std::string* why) {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) {
    *why = "needs a terminal that can place the cursor, but TERM is unset or \"dumb\".";
    return nullptr;
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    *why = "needs a terminal on its standard input and output.";
    return nullptr;
  }
  UseUtf8Locale();
  set_escdelay(kEscDelayMs);
  if (newterm(nullptr, stdout, stdin) == nullptr) {
    *why = std::string("cannot drive a terminal of type \"") + term + "\".";
    return nullptr;
  }
  set_escdelay(kEscDelayMs);  // again: newterm takes a longer one from the environment
  std::unique_ptr<Terminal> terminal(new Terminal(console));
  terminal->active_ = true;
  gActive = terminal.get();
  raw();  // Ctrl-S, Ctrl-Z and Ctrl-C arrive as keys
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  // Many terminals send the cursor keys in the form their entry does not list; unknown,
  // such a key would arrive as Esc and leave the screen.
  for (const KeySequence& extra : ExtraKeySequences())
    if (key_defined(extra.sequence) == 0) define_key(extra.sequence, extra.curses_code);
  meta(stdscr, TRUE);
  wtimeout(stdscr, kKeyPollMs);
  curs_set(1);
  if (has_colors()) {
    start_color();
    terminal->sixteen_colours_ = COLORS >= 16 && COLOR_PAIRS > 8 * 16;
    for (int bg = 0; bg < 8; ++bg) {
      for (int fg = 0; fg < (terminal->sixteen_colours_ ? 16 : 8); ++fg) {
        int pair = terminal->sixteen_colours_ ? 1 + bg * 16 + fg : 1 + bg * 8 + fg;
        if (pair >= COLOR_PAIRS) continue;
        init_pair(static_cast<short>(pair),
                  static_cast<short>(kCursesColour[fg & 7] + (fg >= 8 ? 8 : 0)), kCursesColour[bg]);
      }
    }
  }
  Install(SIGINT, OnInterrupt);
  Install(SIGHUP, OnTerminate);
  Install(SIGTERM, OnTerminate);
  std::signal(SIGPIPE, SIG_IGN);
  for (int fatal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(fatal, OnFatalSignal);
  gPreviousTerminate = std::set_terminate([] {
    if (gActive != nullptr) gActive->Restore();
    if (gPreviousTerminate != nullptr) gPreviousTerminate();
    std::abort();
  });
  return terminal;
}

Terminal::~Terminal() {
  Restore();
}

void Terminal::Restore() {
  if (!active_) return;
  active_ = false;
  endwin();
  if (gActive == this) gActive = nullptr;
}

bool Terminal::TooSmall() const {
  return COLS < kScreenColumns || LINES < kScreenRows;
}

void Terminal::PaintCells() {
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = console_.CellAt(column, row);
      wchar_t glyph[2] = {static_cast<wchar_t>(Cp437Glyph(cell.ch)), L'\0'};
      attr_t attributes = cell.attr.blink ? A_BLINK : A_NORMAL;
      // Without 16 colours (or without colours at all) a bright foreground is bold.
      if (!sixteen_colours_ && cell.attr.fg >= 8) attributes |= A_BOLD;
      short pair = 0;
      if (has_colors()) {
        if (sixteen_colours_) {
          pair = static_cast<short>(1 + cell.attr.bg * 16 + cell.attr.fg);
        } else {
          pair = static_cast<short>(1 + cell.attr.bg * 8 + (cell.attr.fg & 7));
          if (pair >= COLOR_PAIRS) {
            // Terminals of 64 pairs (xterm, linux) lack the last one, grey on grey: show
            // it reversed from grey on black; a glyph in its own background is invisible.
            pair = static_cast<short>(1 + kLightGrey);
            attributes |= A_REVERSE;
            if (cell.attr.fg < 8) glyph[0] = L' ';
          }
        }
      }
      cchar_t shown;
      setcchar(&shown, glyph, attributes, pair, nullptr);
      mvwadd_wch(stdscr, row - 1, column - 1, &shown);  // the last cell reports ERR; it is drawn
    }
  }
}

void Terminal::Present() {
  if (!active_) return;
  if (TooSmall()) {
    werase(stdscr);
    mvwaddstr(stdscr, 0, 0, "Platterwick needs a window of 80x25: please enlarge it.");
    wrefresh(stdscr);
    painted_version_ = ~uint64_t{0};
    return;
  }
  if (console_.Version() != painted_version_) {
    PaintCells();
    painted_version_ = console_.Version();
  }
  wmove(stdscr, console_.CursorRow() - 1, console_.CursorColumn() - 1);
  wrefresh(stdscr);
}

std::optional<KeyEvent> Terminal::ReadOne(bool* got) {
  wint_t ch = 0;
  int kind = wget_wch(stdscr, &ch);
  *got = kind != ERR;
  if (kind == ERR) return std::nullopt;
  if (kind == KEY_CODE_YES) {
    if (ch == KEY_RESIZE) {
      painted_version_ = ~uint64_t{0};
      clearok(curscr, TRUE);
      Present();
      return std::nullopt;
    }
    return KeyFromCursesCode(static_cast<int>(ch));
  }
  if (ch == 3) {  // Ctrl-C is Ctrl-Break
    gBreakRequested = true;
    return std::nullopt;
  }
  if (ch == kEsc) {
    // A character already waiting behind Esc makes it Alt+that key.
    wtimeout(stdscr, 0);
    wint_t next = 0;
    int next_kind = wget_wch(stdscr, &next);
    wtimeout(stdscr, draining_ ? 0 : kKeyPollMs);
    if (next_kind == OK) {
      if (auto alt = AltKey(next)) return alt;
      if (auto key = KeyFromCharacter(next)) queued_.push_back(*key);
    } else if (next_kind == KEY_CODE_YES) {
      if (auto key = KeyFromCursesCode(static_cast<int>(next))) queued_.push_back(*key);
    }
    return CharKey(kEsc);
  }
  return KeyFromCharacter(static_cast<char32_t>(ch));
}

KeyEvent Terminal::WaitKey() {
  Present();
  for (;;) {
    // The console's break test acts on the flag once this returns.
    if (gBreakRequested || gTerminateSignal != 0) return KeyEvent{0, 0};
    if (!queued_.empty()) {
      KeyEvent key = queued_.front();
      queued_.pop_front();
      return key;
    }
    bool got = false;
    std::optional<KeyEvent> key = ReadOne(&got);
    if (key && !TooSmall()) {
      queued_.push_back(*key);
      TakeTypedKeys();  // a Ctrl-C typed behind this key stops the program before it is used
    }
  }
}

void Terminal::TakeTypedKeys() {
  if (!active_) return;
  draining_ = true;
  wtimeout(stdscr, 0);
  for (bool got = true; got;) {
    std::optional<KeyEvent> key = ReadOne(&got);
    if (key && !TooSmall()) queued_.push_back(*key);
  }
  wtimeout(stdscr, kKeyPollMs);
  draining_ = false;
  last_poll_ = std::chrono::steady_clock::now();
}

void Terminal::PollBreak() {
  if (!active_ || gBreakRequested) return;
  if (std::chrono::steady_clock::now() - last_poll_ < kBreakPoll) return;
  TakeTypedKeys();
}

void Terminal::FlushTypeAhead() {
  queued_.clear();
  if (active_) flushinp();
}

void Terminal::Beep() {
  if (active_) beep();
}

}  // namespace pwk
