"""Drive the real programs of build/dist in an 80x25 pseudo-terminal and read the screen.

A test builds a Drive (a temporary drive C with its PWK directory), starts a Session
(PWK.EXE in a pseudo-terminal, pyte emulating the screen), presses keys and asserts on
cells: text, DOS colour numbers and blink.

    with Drive() as drive, Session(drive) as pwk:
        pwk.press("Enter", "Enter")
        pwk.wait_text(30, 2, "PLATTERWICK")
        pwk.expect(30, 2, "PLATTERWICK", fg=BLUE, bg=LIGHT_GREY)
        pwk.press("Esc")
        assert pwk.wait_exit() == 0

Every session starts its program at a fixed date and time through libfaketime (LD_PRELOAD
and FAKETIME in the program's environment, which the programs it starts inherit), its
clock running on from there, with TZ=UTC: no test depends on the day, the hour or the time
zone it runs at, and every expected date is computed from the session's start. START is
Monday, March 15, 2027, 10:00:00; PWK_E2E_START="YYYY-MM-DD HH:MM:SS" moves the whole run
to another start (today's, for example), and a test picks its own with Session(clock=...).
"""

import datetime
import glob
import os
import re
import shutil
import subprocess
import sysconfig
import tempfile
import time

import pexpect
import pyte
from landmarks import EDIT_TITLE, MAIN_MENU, NOTICE_PROMPT, WELCOME_PROMPT

DIST = os.environ.get("PWK_DIST") or os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "build", "dist")

BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LIGHT_GREY = range(8)
DARK_GREY, LIGHT_BLUE, LIGHT_GREEN, LIGHT_CYAN, LIGHT_RED, LIGHT_MAGENTA, YELLOW, WHITE = range(8, 16)

# The six data files the installer makes, and a CONFIG.DAT of a finished setup.
DATA_FILES = ["CDDATA.DAT", "ETDATA.DAT", "CTDATA.DAT", "ALDATA.DAT", "CONFIG.DAT", "WISHFILE.DAT"]
SET_UP_CONFIG = b"JANE OWNER\r\n12 ELM STREET\r\n4B\r\nSPRINGFIELD\r\nIL\r\n62701\r\n\xeb\r\n"

KEYS = {
    "Enter": "\r", "Esc": "\x1b", "Backspace": "\x7f", "Tab": "\t",
    "Up": "\x1b[A", "Down": "\x1b[B", "Right": "\x1b[C", "Left": "\x1b[D",
    "Home": "\x1b[H", "End": "\x1b[F", "PgUp": "\x1b[5~", "PgDn": "\x1b[6~",
    "Ins": "\x1b[2~", "Del": "\x1b[3~",
    "F1": "\x1bOP", "F2": "\x1bOQ", "F3": "\x1bOR", "F4": "\x1bOS", "F5": "\x1b[15~",
    "F6": "\x1b[17~", "F7": "\x1b[18~", "F8": "\x1b[19~", "F9": "\x1b[20~", "F10": "\x1b[21~",
    "F11": "\x1b[23~", "F12": "\x1b[24~",
}
for _letter in "ABCDEFGHIJKLMNOPQRSTUVWXYZ":
    KEYS["Ctrl" + _letter] = chr(ord(_letter) - 64)
    KEYS["Alt" + _letter] = "\x1b" + _letter.lower()

_NAMES = ["black", "blue", "green", "cyan", "red", "magenta", "brown", "white"]
# pyte names ANSI colours in ANSI order; DOS numbers them differently (red and blue swap).
_PYTE_TO_DOS = {name: dos for dos, name in enumerate(_NAMES)}
_PYTE_TO_DOS.update({"bright" + name: dos + 8 for dos, name in enumerate(_NAMES)})
_PYTE_TO_DOS.update({"brightyellow": 14, "yellow": 6})
_XTERM_HEX = {
    "000000": 0, "800000": 4, "008000": 2, "808000": 6, "000080": 1, "800080": 5, "008080": 3,
    "c0c0c0": 7, "808080": 8, "ff0000": 12, "00ff00": 10, "ffff00": 14, "0000ff": 9,
    "ff00ff": 13, "00ffff": 11, "ffffff": 15,
}

# Code page 437 bytes as the Unicode glyphs the screen shows.
_CP437_LOW = ("\u0020\u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640"
              "\u266a\u266b\u263c\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191\u2193"
              "\u2192\u2190\u221f\u2194\u25b2\u25bc")


def cp437(data):
    """Bytes of code page 437 as the text the screen shows for them."""
    if isinstance(data, str):
        data = data.encode("latin-1")
    out = []
    for b in data:
        if b < 32:
            out.append(_CP437_LOW[b])
        elif b == 127:
            out.append("\u2302")
        elif b < 127:
            out.append(chr(b))
        else:
            out.append(bytes([b]).decode("cp437"))
    return "".join(out)


class _BlinkScreen(pyte.Screen):
    """pyte 0.8 drops SGR 5; this screen keeps a blink flag per cell beside its buffer."""

    def __init__(self, columns, lines):
        self._blink_now = False
        self._bright_now = False
        self.blink = {}
        self.bright = {}
        super().__init__(columns, lines)

    def reset(self):
        super().reset()
        self.blink = {}
        self.bright = {}
        self._blink_now = False
        self._bright_now = False

    def select_graphic_rendition(self, *attrs, **kwargs):
        # pyte also marks 90-97 as bold, which then sticks to later colours: keep our own
        # bright-foreground flag, set by 90-97, SGR 1 and 38;5;8-15, cleared by 30-39 and 0.
        params = list(attrs) or [0]
        i = 0
        bold = None
        while i < len(params):
            p = params[i]
            if p == 0:
                self._blink_now = False
                self._bright_now = False
                bold = False
            elif p == 1:
                bold = True
            elif p == 22:
                bold = False
            elif p == 5:
                self._blink_now = True
            elif p == 25:
                self._blink_now = False
            elif 30 <= p <= 37 or p == 39:
                self._bright_now = False
            elif 90 <= p <= 97:
                self._bright_now = True
            elif p in (38, 48) and i + 2 < len(params) and params[i + 1] == 5:
                if p == 38:
                    self._bright_now = 8 <= params[i + 2] <= 15
                i += 2
            i += 1
        self._bold_now = bold if bold is not None else getattr(self, "_bold_now", False)
        super().select_graphic_rendition(*attrs, **kwargs)

    def draw(self, data):
        for ch in data:
            if self.cursor.x >= self.columns and pyte.modes.DECAWM in self.mode:
                pass  # pyte wraps inside draw; the flag goes with the cell it lands on
            super().draw(ch)
            x = self.cursor.x - 1
            y = self.cursor.y
            if x < 0:
                continue
            self.blink[(x, y)] = self._blink_now
            self.bright[(x, y)] = self._bright_now or getattr(self, "_bold_now", False)

    def _blank(self, cells):
        for cell in cells:
            self.blink[cell] = self._blink_now
            self.bright[cell] = self._bright_now

    def erase_characters(self, count=None):
        count = count or 1
        self._blank((x, self.cursor.y) for x in range(self.cursor.x, min(self.columns, self.cursor.x + count)))
        super().erase_characters(count)

    def delete_characters(self, count=None):
        # The freed cells at the right margin take the current background, as a terminal
        # with back-colour erase gives them; pyte leaves them black.
        count = count or 1
        y, start = self.cursor.y, self.cursor.x
        for flags in (self.blink, self.bright):
            for x in range(start, self.columns - count):
                flags[(x, y)] = flags.get((x + count, y), False)
        super().delete_characters(count)
        freed = range(max(start, self.columns - count), self.columns)
        for x in freed:
            self.buffer[y][x] = self.cursor.attrs
        self._blank((x, y) for x in freed)

    def insert_characters(self, count=None):
        # The inserted blanks take the current background, as with delete_characters.
        count = count or 1
        y, start = self.cursor.y, self.cursor.x
        for flags in (self.blink, self.bright):
            for x in range(self.columns - 1, start + count - 1, -1):
                flags[(x, y)] = flags.get((x - count, y), False)
        super().insert_characters(count)
        inserted = range(start, min(start + count, self.columns))
        for x in inserted:
            self.buffer[y][x] = self.cursor.attrs
        self._blank((x, y) for x in inserted)

    def erase_in_line(self, how=0, private=False):
        y = self.cursor.y
        span = {0: range(self.cursor.x, self.columns), 1: range(0, self.cursor.x + 1),
                2: range(0, self.columns)}.get(how, range(0))
        self._blank((x, y) for x in span)
        super().erase_in_line(how, private)

    def erase_in_display(self, how=0, *args, **kwargs):
        if how == 2 or how == 3:
            self._blank((x, y) for y in range(self.lines) for x in range(self.columns))
        elif how == 0:
            self._blank((x, y) for y in range(self.cursor.y + 1, self.lines) for x in range(self.columns))
        elif how == 1:
            self._blank((x, y) for y in range(0, self.cursor.y) for x in range(self.columns))
        super().erase_in_display(how, *args, **kwargs)
        # pyte erases only the cells of a row it has seen written; a terminal with
        # back-colour erase (which ncurses relies on) paints every erased cell.
        rows = {0: range(self.cursor.y + 1, self.lines), 1: range(0, self.cursor.y),
                2: range(self.lines), 3: range(self.lines)}.get(how, range(0))
        for y in rows:
            line = self.buffer[y]
            for x in range(self.columns):
                line[x] = self.cursor.attrs


class Mount:
    """A small tmpfs mounted over a directory (made when missing) that keeps the files the
    directory held, so a test can make it read-only or fill it: a real read-only or full
    disk. Skips the test where mounting is refused. Released at the test's end, or when
    used as a context manager, at the end of the block."""

    def __init__(self, test, directory, size="64k"):
        self.test = test
        self.directory = directory
        self.mounted = False
        os.makedirs(directory, exist_ok=True)
        saved = {}
        for name in os.listdir(directory):
            path = os.path.join(directory, name)
            if os.path.isfile(path):
                with open(path, "rb") as f:
                    saved[name] = f.read()
        self._run(["mount", "-t", "tmpfs", "-o", "size=" + size, "tmpfs", directory],
                  "mounting a tmpfs")
        self.mounted = True
        test.addCleanup(self.release)
        for name, data in saved.items():
            with open(os.path.join(directory, name), "wb") as f:
                f.write(data)

    def _run(self, command, what):
        result = subprocess.run(command, capture_output=True)
        if result.returncode != 0:
            self.test.skipTest("%s was refused: %s" % (what, result.stderr.decode().strip()))

    def read_only(self):
        self._run(["mount", "-o", "remount,ro", self.directory], "remounting read-only")
        return self

    def fill(self):
        """Takes every free block, so the next block any file needs is refused."""
        fd = os.open(os.path.join(self.directory, "FILLER"), os.O_WRONLY | os.O_CREAT)
        try:
            while os.write(fd, b"\0" * 512) > 0:
                pass
        except OSError:
            pass
        finally:
            os.close(fd)
        return self

    def release(self):
        if self.mounted:
            subprocess.run(["umount", "-l", self.directory], capture_output=True)
            self.mounted = False

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.release()


class Drive:
    """A temporary drive C (and D) with \\PWK and its six data files."""

    def __init__(self, config=SET_UP_CONFIG, files=None, make_pwk=True):
        self.base = tempfile.mkdtemp(prefix="pwk-e2e-")
        self.root = os.path.join(self.base, "drive_c")
        self.root_d = os.path.join(self.base, "drive_d")
        os.makedirs(self.root)
        os.makedirs(self.root_d)
        self.pwk = os.path.join(self.root, "PWK")
        if make_pwk:
            os.makedirs(self.pwk)
            for name in DATA_FILES:
                self.write(name, b"")
            self.write("CONFIG.DAT", config)
            for name, data in (files or {}).items():
                self.write(name, data)

    def path(self, name):
        return os.path.join(self.pwk, name)

    def write(self, name, data):
        if isinstance(data, str):
            data = data.encode("latin-1")
        with open(self.path(name), "wb") as f:
            f.write(data)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def env(self):
        return {"PWK_DRIVE_C": self.root, "PWK_DRIVE_D": self.root_d,
                "PWK_PRINTER": os.path.join(self.base, "printer.out")}

    def printed(self):
        """Everything the printer received so far (the default printer of the tests)."""
        try:
            with open(os.path.join(self.base, "printer.out"), "rb") as f:
                return f.read()
        except FileNotFoundError:
            return b""

    def cleanup(self):
        shutil.rmtree(self.base, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.cleanup()


def _start_setting():
    text = os.environ.get("PWK_E2E_START") or "2027-03-15 10:00:00"
    try:
        return datetime.datetime.strptime(text, "%Y-%m-%d %H:%M:%S")
    except ValueError:
        raise SystemExit("PWK_E2E_START=%r: expected YYYY-MM-DD HH:MM:SS" % text)


START = _start_setting()
_FAKETIME_PATTERN = "/usr/lib/*/faketime/libfaketime.so.1"


def faketime_library():
    """The libfaketime preload library of this machine's architecture."""
    native = "/usr/lib/%s/faketime/libfaketime.so.1" % (sysconfig.get_config_var("MULTIARCH") or "")
    found = [native] if os.path.isfile(native) else sorted(glob.glob(_FAKETIME_PATTERN))
    if not found:
        raise RuntimeError("libfaketime is missing: no %s; the end-to-end tests start the programs "
                           "at a fixed date through it (apt-get install libfaketime)" % _FAKETIME_PATTERN)
    return found[0]


def _stamp(when):
    return when.strftime("%Y-%m-%d %H:%M:%S")


class Clock:
    """The clock of a session: it starts at `when` and runs on from there."""

    def __init__(self, when=None):
        self.start = when or START

    def env(self):
        # FAKETIME_DONT_RESET: a program the session's program starts goes on with the same
        # clock instead of starting again at `when`.
        return {"LD_PRELOAD": faketime_library(), "FAKETIME": "@" + _stamp(self.start),
                "FAKETIME_DONT_RESET": "1", "TZ": "UTC"}


class SettableClock(Clock):
    """A clock the test moves while the program runs: libfaketime reads it from a file at
    every call. It stands still at `when` until run_from(), so a program started at
    23:59:59 has read its date before midnight however slow the machine is."""

    def __init__(self, directory, when):
        super().__init__(when)
        self.path = os.path.join(directory, "faketime")
        self._write(_stamp(when))

    def run_from(self, when):
        """From now on the clock shows `when` and runs on."""
        self._write("@" + _stamp(when))

    def _write(self, text):
        # Whole or not at all: the library may read the file at any moment.
        with open(self.path + ".new", "w") as f:
            f.write(text + "\n")
        os.replace(self.path + ".new", self.path)

    def env(self):
        return {"LD_PRELOAD": faketime_library(), "FAKETIME_TIMESTAMP_FILE": self.path,
                "FAKETIME_NO_CACHE": "1", "TZ": "UTC"}


class Session:
    """One program in an 80x25 pseudo-terminal, its clock started at START (or clock: a
    datetime to start at, a Clock or a SettableClock)."""

    def __init__(self, drive=None, program="PWK.EXE", env=None, cwd=None, columns=80, rows=25,
                 term="xterm-256color", args=(), clock=None):
        self.screen = _BlinkScreen(columns, rows)
        self.stream = pyte.ByteStream(self.screen)
        self.raw = bytearray()
        full_env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": os.environ.get("HOME", "/root"),
                    "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
        if term is not None:
            full_env["TERM"] = term
        self.clock = clock if isinstance(clock, Clock) else Clock(clock)
        full_env.update(self.clock.env())
        if drive is not None:
            full_env.update(drive.env())
        full_env.update(env or {})
        full_env = {k: v for k, v in full_env.items() if v is not None}
        if cwd is None and drive is not None and os.path.isdir(drive.pwk):
            cwd = drive.pwk
        self.exit_code = None
        self._clock_forgotten = False
        self.child = pexpect.spawn(os.path.join(DIST, program), list(args), env=full_env, cwd=cwd,
                                   dimensions=(rows, columns), timeout=5)

    @property
    def start(self):
        """The date and time the program started at."""
        return self.clock.start

    # --- keys -------------------------------------------------------------------------
    def press(self, *keys):
        """Keys by name (Enter, Esc, Down, F10, CtrlC, AltX) or as literal characters."""
        for key in keys:
            self.child.send(KEYS.get(key, key))
            time.sleep(0.03)
        return self

    def type(self, text):
        for ch in text:
            self.child.send(ch)
        time.sleep(0.03)
        return self

    # --- screen -----------------------------------------------------------------------
    def pump(self, wait=0.05):
        """Feed what the program wrote so far into the emulated screen."""
        deadline = time.time() + wait
        while True:
            try:
                data = self.child.read_nonblocking(65536, timeout=max(0.0, deadline - time.time()))
                self.raw.extend(data)
                self.stream.feed(data)
            except pexpect.TIMEOUT:
                break
            except pexpect.EOF:
                break
            if time.time() >= deadline:
                break

    def text(self, column, row, length):
        line = self.screen.buffer[row - 1]
        return "".join(line[x].data for x in range(column - 1, min(self.screen.columns, column - 1 + length)))

    def row(self, row):
        return self.text(1, row, self.screen.columns)

    def display(self):
        return "\n".join(self.row(r) for r in range(1, self.screen.lines + 1))

    def cell(self, column, row):
        """(character, fg, bg, blink) of a cell, colours as DOS numbers."""
        ch = self.screen.buffer[row - 1][column - 1]
        fg = _colour(ch.fg, default=7) & 7
        bg = _colour(ch.bg, default=0)
        if self.screen.bright.get((column - 1, row - 1), False):
            fg += 8  # 90-97, or bold where the terminal has only 8 colours
        blink = self.screen.blink.get((column - 1, row - 1), False)
        if ch.reverse:  # shown swapped, as a terminal does
            return ch.data, bg, fg & 7, blink
        return ch.data, fg, bg, blink

    def cursor(self):
        return self.screen.cursor.x + 1, self.screen.cursor.y + 1

    def wait_text(self, column, row, text, timeout=5.0):
        """Waits until the screen shows text at (column, row); fails with the screen."""
        return self.wait_until(lambda: self.text(column, row, len(text)) == text, timeout,
                               "%r at (%d,%d)" % (text, column, row))

    def wait_until(self, predicate, timeout=5.0, what="the screen"):
        deadline = time.time() + timeout
        while True:
            self.pump(0.05)
            if predicate():
                return self
            if time.time() > deadline:
                raise AssertionError("timed out waiting for %s; screen:\n%s" % (what, self.display()))

    def settle(self, quiet=0.15, timeout=5.0):
        """Waits until the program has written nothing for a while."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            before = len(self.raw)
            self.pump(quiet)
            if len(self.raw) == before:
                return self
        return self

    def expect(self, column, row, text, fg=None, bg=None, blink=None):
        """Asserts text at (column, row) and, when given, the colours of each of its cells."""
        self.wait_text(column, row, text)
        for i in range(len(text)):
            _, cfg, cbg, cblink = self.cell(column + i, row)
            where = "cell (%d,%d) of %r" % (column + i, row, text)
            if fg is not None and cfg != fg:
                raise AssertionError("%s: foreground %d, expected %d" % (where, cfg, fg))
            if bg is not None and cbg != bg:
                raise AssertionError("%s: background %d, expected %d" % (where, cbg, bg))
            if blink is not None and cblink != blink:
                raise AssertionError("%s: blink %s, expected %s" % (where, cblink, blink))
        return self

    def expect_block(self, x1, y1, x2, y2, bg, fg=None):
        """Asserts the background (and foreground) of every cell of a rectangle."""
        self.settle()
        for y in range(y1, y2 + 1):
            for x in range(x1, x2 + 1):
                _, cfg, cbg, _ = self.cell(x, y)
                if cbg != bg or (fg is not None and cfg != fg):
                    raise AssertionError("cell (%d,%d): fg %d bg %d, expected fg %s bg %d; screen:\n%s"
                                         % (x, y, cfg, cbg, fg, bg, self.display()))
        return self

    # --- end --------------------------------------------------------------------------
    def wait_exit(self, timeout=5.0):
        """Waits for the program to end; returns its exit code (128+n for a signal)."""
        deadline = time.time() + timeout
        while self.child.isalive() and time.time() < deadline:
            self.pump(0.05)
        if self.child.isalive():
            raise AssertionError("the program did not end; screen:\n%s" % self.display())
        self.pump(0.1)
        self.child.close()
        self._forget_clock()
        self.exit_code = self.child.exitstatus if self.child.exitstatus is not None else 128 + self.child.signalstatus
        return self.exit_code

    def output(self):
        """Every byte the program wrote to the terminal, decoded."""
        return bytes(self.raw).decode("utf-8", "replace")

    def close(self):
        if self.child.isalive():
            self.child.terminate(force=True)
        if not self.child.isalive():
            self._forget_clock()

    def _forget_clock(self):
        # libfaketime keeps the clock it shares with the program's children in /dev/shm
        # under the program's process id and removes it on a normal exit only; a program
        # killed or ended by a signal leaves it behind.
        if self._clock_forgotten:
            return
        self._clock_forgotten = True
        for name in ("faketime_shm_%d", "sem.faketime_sem_%d"):
            try:
                os.remove(os.path.join("/dev/shm", name % self.child.pid))
            except OSError:
                pass

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def _colour(name, default):
    if name == "default":
        return default
    if name in _PYTE_TO_DOS:
        return _PYTE_TO_DOS[name]
    if re.fullmatch(r"[0-9a-fA-F]{6}", name or ""):
        return _XTERM_HEX.get(name.lower(), -1)
    return -1


WEEKDAYS = ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"]
MONTHS = ["January", "February", "March", "April", "May", "June", "July", "August",
          "September", "October", "November", "December"]


def date_line(day=None):
    """The date as the screens spell it, "Tuesday, December 22, 2026", of day (a date or a
    datetime; START unless given)."""
    day = day or START
    return "%s, %s %d, %d" % (WEEKDAYS[day.weekday()], MONTHS[day.month - 1], day.day, day.year)


def printer_date_line(day=None):
    """The date as the printouts spell it: the weekday right-aligned in 20 characters."""
    day = day or START
    return ("%20s, %s %d, %d" % (WEEKDAYS[day.weekday()], MONTHS[day.month - 1], day.day,
                                 day.year)).encode()


class ScreenModel:
    """A screen as its layout table draws it: (character, fg, bg, blink) per cell, built
    by clear, text and frame calls in the table's order, later ones covering earlier ones."""

    def __init__(self, columns=80, rows=25):
        self.cells = {(x, y): (" ", LIGHT_GREY, BLACK, False)
                      for x in range(1, columns + 1) for y in range(1, rows + 1)}

    def clear(self, x1, y1, x2, y2, fg, bg):
        for y in range(y1, y2 + 1):
            for x in range(x1, x2 + 1):
                self.cells[(x, y)] = (" ", fg, bg, False)
        return self

    def text(self, x, y, text, fg, bg, blink=False):
        """Text as it shows; bytes are taken as code page 437."""
        for i, ch in enumerate(cp437(text) if isinstance(text, bytes) else text):
            self.cells[(x + i, y)] = (ch, fg, bg, blink)
        return self

    def frame(self, x1, y1, x2, y2, fg, bg):
        """A double-line frame over columns x1..x2+1 and rows y1..y2+1."""
        right, bottom = x2 + 1, y2 + 1
        for x in range(x1 + 1, right):
            self.text(x, y1, "\u2550", fg, bg).text(x, bottom, "\u2550", fg, bg)
        for y in range(y1 + 1, bottom):
            self.text(x1, y, "\u2551", fg, bg).text(right, y, "\u2551", fg, bg)
        self.text(x1, y1, "\u2554", fg, bg).text(right, y1, "\u2557", fg, bg)
        return self.text(x1, bottom, "\u255a", fg, bg).text(right, bottom, "\u255d", fg, bg)


def differences(session, model):
    """Cells that differ from the model: the character and background of every cell, the
    foreground and blink where a character shows."""
    wrong = []
    for (x, y), (ch, fg, bg, blink) in sorted(model.cells.items(), key=lambda c: c[0][::-1]):
        got_ch, got_fg, got_bg, got_blink = session.cell(x, y)
        if got_ch != ch or got_bg != bg or (ch != " " and (got_fg != fg or got_blink != blink)):
            wrong.append("(%d,%d): got %r fg %d bg %d blink %s, expected %r fg %d bg %d blink %s"
                         % (x, y, got_ch, got_fg, got_bg, got_blink, ch, fg, bg, blink))
    return wrong


class ScreenAssertions:
    """For a unittest.TestCase: assertScreen waits until the screen is the model."""

    def assertScreen(self, session, model, cursor=None, timeout=5.0):
        deadline = time.time() + timeout
        while True:
            session.settle(0.1)
            wrong = differences(session, model)
            if cursor is not None and session.cursor() != cursor:
                wrong.append("cursor at %s, expected %s" % (session.cursor(), cursor))
            if not wrong:
                return
            if time.time() > deadline:
                self.fail("%d cells differ, first: %s\nscreen:\n%s"
                          % (len(wrong), "; ".join(wrong[:8]), session.display()))


def start_catalogue(session):
    """Passes the notice and the welcome screen and waits for the main menu."""
    session.wait_text(*NOTICE_PROMPT)
    session.press("Enter")
    session.wait_text(*WELCOME_PROMPT)
    session.press("Enter")
    session.wait_text(*MAIN_MENU)
    return session


def open_edit(session, title):
    """From the start of the program to the entry found by its title, via the CD menu."""
    start_catalogue(session)
    session.press("d")
    session.wait_text(32, 2, "Compact Disc Collection")
    session.press("e")
    session.wait_text(*EDIT_TITLE)
    session.type(title)
    session.press("Enter")
    session.wait_text(7, 12, "rtist >> ")
    return session
