#include "terminal/terminal.hpp"

#include <curses.h>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "cp437/cp437.hpp"
#include "terminal/terminal_keys.hpp"

namespace pwk {

namespace {

constexpr int kKeyPollMs = 50;  // how soon a signal is noticed while waiting for a key
// How often console writes look for a Ctrl-C typed meanwhile: rarely enough to cost nothing.
constexpr std::chrono::milliseconds kBreakPoll{20};
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

Terminal* gActive = nullptr;
std::terminate_handler gPreviousTerminate = nullptr;
// What a crash puts back, prepared while curses runs: a handler may only write(2) the
// bytes that leave the terminal's screen and modes and set the modes found at the start.
volatile std::sig_atomic_t gCursesShown = 0;
struct termios gModesFound {};
bool gModesKnown = false;
std::array<char, 256> gRestoreBytes{};
size_t gRestoreLength = 0;
// Set by the signal handlers (and by a typed Ctrl-C), taken by PendingStop.
volatile std::sig_atomic_t gBreakSignalled = 0;
volatile std::sig_atomic_t gTerminateSignalled = 0;  // the signal's number; 0 none

void OnInterrupt(int) {
  gBreakSignalled = 1;
}
void OnTerminate(int signal) {
  gTerminateSignalled = signal;
}

// A crash must not leave the terminal raw and without echo. Only async-signal-safe calls.
void OnFatalSignal(int signal) {
  if (gCursesShown != 0) {
    (void)!::write(STDOUT_FILENO, gRestoreBytes.data(), gRestoreLength);
    if (gModesKnown) ::tcsetattr(STDIN_FILENO, TCSANOW, &gModesFound);
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// The attributes reset, the cursor shown and the terminal's own screen back, as endwin
// sends them: from this terminal's entry.
void PrepareRestoreBytes() {
  gRestoreLength = 0;
  for (const char* capability : {"sgr0", "cnorm", "rmcup"}) {
    const char* bytes = tigetstr(capability);
    if (bytes == nullptr || bytes == reinterpret_cast<const char*>(-1)) continue;
    const size_t length = std::strlen(bytes);
    if (gRestoreLength + length > gRestoreBytes.size()) break;
    std::memcpy(gRestoreBytes.data() + gRestoreLength, bytes, length);
    gRestoreLength += length;
  }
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

// The key sequences of this terminal's entry first, then the forms terminals send whatever
// their entry says; the decoder does the matching, not curses, so that a lone Esc is not
// held back for ESCDELAY.
std::vector<KeySequence> TerminalKeySequences() {
  std::vector<KeySequence> sequences;
  for (const TerminfoKey& key : TerminfoKeys()) {
    const char* sequence = tigetstr(key.capability);
    if (sequence != nullptr && sequence != reinterpret_cast<const char*>(-1))
      sequences.push_back({sequence, key.curses_code});
  }
  for (const KeySequence& extra : ExtraKeySequences()) sequences.push_back(extra);
  return sequences;
}

}  // namespace

Terminal::Terminal(const Console& console, SCREEN* screen)
    : console_(console), screen_(screen), decoder_(TerminalKeySequences()) {}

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
  gModesKnown = ::tcgetattr(STDIN_FILENO, &gModesFound) == 0;
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    *why = std::string("cannot drive a terminal of type \"") + term + "\".";
    return nullptr;
  }
  PrepareRestoreBytes();
  std::unique_ptr<Terminal> terminal(new Terminal(console, screen));
  terminal->active_ = true;
  gActive = terminal.get();
  gCursesShown = 1;
  raw();  // Ctrl-S, Ctrl-Z and Ctrl-C arrive as keys
  noecho();
  nonl();
  keypad(stdscr, FALSE);  // escape sequences reach the key decoder as characters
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
  delscreen(screen_);
}

void Terminal::Restore() {
  if (!active_) return;
  active_ = false;
  gCursesShown = 0;
  endwin();
  if (gActive == this) gActive = nullptr;
}

void Terminal::Resume() {
  if (active_ || gActive != nullptr) return;
  active_ = true;
  gActive = this;
  gCursesShown = 1;
  // The first refresh after endwin takes the terminal again; everything is painted anew.
  painted_version_ = ~uint64_t{0};
  clearok(curscr, TRUE);
  Present();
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

bool Terminal::ReadInput(int timeout_ms) {
  wtimeout(stdscr, timeout_ms);
  // Bytes, not characters: the decoder assembles UTF-8 itself, so an invalid byte costs
  // that byte only and not what is typed after it.
  const int ch = wgetch(stdscr);
  const auto now = std::chrono::steady_clock::now();
  if (ch == ERR) {
    decoder_.Expire(now);
  } else if (ch == KEY_RESIZE) {
    painted_version_ = ~uint64_t{0};
    clearok(curscr, TRUE);
    Present();
  } else if (ch == 3) {  // Ctrl-C is Ctrl-Break
    gBreakSignalled = 1;
  } else if (ch >= 0 && ch <= 0xFF) {
    decoder_.FeedByte(static_cast<uint8_t>(ch), now);
  }
  // Keys typed while the window is too small to show the screen are not acted on.
  std::deque<KeyEvent>& keys = decoder_.Keys();
  if (!TooSmall()) queued_.insert(queued_.end(), keys.begin(), keys.end());
  keys.clear();
  return ch != ERR;
}

// How long a wait for input may last: a pending Esc is decided on time.
int Terminal::InputWaitMs() const {
  std::optional<KeyDecoder::Time> deadline = decoder_.Deadline();
  if (!deadline) return kKeyPollMs;
  auto left =
      std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::clamp<int64_t>(left.count(), 0, kKeyPollMs));
}

KeyEvent Terminal::WaitKey() {
  Present();
  for (;;) {
    // The console's break test acts on the flag once this returns.
    if (gBreakSignalled != 0 || gTerminateSignalled != 0) return KeyEvent{0, 0};
    if (!queued_.empty()) {
      KeyEvent key = queued_.front();
      queued_.pop_front();
      return key;
    }
    ReadInput(InputWaitMs());
    // A Ctrl-C typed behind a key stops the program before the key is used.
    if (!queued_.empty()) TakeTypedKeys();
  }
}

void Terminal::TakeTypedKeys() {
  if (!active_) return;
  while (ReadInput(0)) {
  }
  last_poll_ = std::chrono::steady_clock::now();
}

void Terminal::PollBreak() {
  if (!active_ || gBreakSignalled != 0) return;
  if (std::chrono::steady_clock::now() - last_poll_ < kBreakPoll) return;
  TakeTypedKeys();
}

StopRequest Terminal::PendingStop() {
  if (int signal = gTerminateSignalled; signal != 0) {
    gTerminateSignalled = 0;
    return {StopRequest::kTerminate, signal};
  }
  if (gBreakSignalled == 0) return {};
  gBreakSignalled = 0;
  return {StopRequest::kBreak, 0};
}

void Terminal::FlushTypeAhead() {
  queued_.clear();
  decoder_.Clear();
  if (active_) flushinp();
}

void Terminal::Beep() {
  if (active_) beep();
}

}  // namespace pwk
