"""PWK.EXE from its start: the notice, the welcome screen, the main menu, its keys and
every way the program ends, on the real program in an 80x25 pseudo-terminal."""

import os
import re
import signal
import subprocess
import tempfile
import time
import unittest


import pwkterm
from pwkterm import (BLACK, BLUE, CYAN, DIST, LIGHT_GREY, MAGENTA, RED, WHITE, YELLOW, Drive,
                     cp437, start_catalogue)
from landmarks import MAIN_MENU, MENU_TITLE, NOTICE_PROMPT, WELCOME_PROMPT

COLUMNS, ROWS = 80, 25
# The signals that end PWK.EXE from outside, with its exit status for each: a hangup and a
# terminate as asked, a crash as well, each with the terminal restored.
STOP_SIGNALS = [(signal.SIGHUP, 128 + signal.SIGHUP), (signal.SIGTERM, 128 + signal.SIGTERM)]
SIGNAL_ENDINGS = STOP_SIGNALS + [(signal.SIGSEGV, 128 + signal.SIGSEGV),
                                 (signal.SIGABRT, 128 + signal.SIGABRT)]
PWK = os.path.join(DIST, "PWK.EXE")
RUNTIME_ERROR = r"Runtime error %03d at [0-9A-F]{4}:[0-9A-F]{4}\."
TOO_SMALL = "Platterwick needs a window of 80x25: please enlarge it."


Session = pwkterm.Session


def notice_screen():
    yellow_on_magenta = (YELLOW, MAGENTA)
    return (pwkterm.ScreenModel()
            .clear(1, 1, 80, 25, WHITE, BLUE)
            .text(30, 2, "PLATTERWICK", WHITE, BLUE)
            .clear(2, 7, 78, 12, *yellow_on_magenta)
            .frame(2, 7, 78, 12, *yellow_on_magenta)
            .text(5, 8, "Kestrivane provides this software for your enjoyment and", *yellow_on_magenta)
            .text(3, 9, "encourages replies if problems are discovered, although all users of this",
                  *yellow_on_magenta)
            .text(3, 10, "software package do so at there own risk!", *yellow_on_magenta)
            .text(29, 22, "<Enter> to continue > ", WHITE, BLUE))


def welcome_screen():
    panel = (WHITE, MAGENTA)
    screen = (pwkterm.ScreenModel()
              .clear(1, 1, 80, 25, WHITE, BLUE)
              .clear(2, 2, 38, 23, *panel)
              .text(10, 4, "Platterwick", *panel)
              .text(5, 6, b"\xc4" * 32, *panel)
              .frame(2, 2, 38, 23, *panel)
              .text(4, 7, "* Capcity:", *panel))
    for row, text in ((10, "* Compact Discs"), (11, "* Cassette Tapes"), (12, "* Albums"),
                      (13, "* 8-Track Tapes")):
        screen.text(12, row, text, *panel)
    return (screen
            .text(4, 15, "* Prints alphabetical list for ", *panel)
            .text(6, 16, "each Media Type and more...", *panel)
            .text(4, 18, "* View Collection,Edit,Delete...", *panel)
            .text(4, 20, "* Create,View and Print Wish List.", *panel)
            .text(4, 22, "* Graphical Representation of PWK.", *panel)
            .text(44, 4, "This Platterwick program", YELLOW, BLUE)
            .text(43, 5, "was written as an aid to better", YELLOW, BLUE)
            .text(43, 6, "organize an audio collection. This", YELLOW, BLUE)
            .text(57, 25, "Hit <ENTER> to cont...", YELLOW, BLUE))


MENU_ITEMS = [  # (row, column of the rest, rest, hot letter, its column)
    (18, 25, "ish List (CDs,Albums...you want to get)", "W", 24),
    (8, 24, "Compact  isc Collection", "D", 32),
    (10, 25, "assette Tape Collection", "C", 24),
    (12, 25, "-Track Tape Collection", "8", 24),
    (14, 25, "lbum Collection", "A", 24),
    (16, 25, "nitial Menu (Name,Address...)", "I", 24),
    (19, 25, "raphical Representation of the PWK.", "G", 24),
]


def main_menu_screen(day=None):
    screen = (pwkterm.ScreenModel()
              .clear(1, 1, 80, 25, BLUE, LIGHT_GREY)
              .frame(1, 1, 79, 2, BLUE, LIGHT_GREY)
              .text(30, 2, "PLATTERWICK", BLUE, LIGHT_GREY)
              .clear(1, 4, 80, 25, WHITE, BLUE)
              .clear(16, 6, 66, 20, WHITE, CYAN)
              .frame(15, 6, 66, 19, WHITE, CYAN)
              .text(34, 6, b"\xb5 MAIN MENU \xc6", WHITE, CYAN))
    for row, column, rest, letter, hot in MENU_ITEMS:
        screen.text(column, row, rest, WHITE, CYAN).text(hot, row, letter, RED, CYAN)
    return (screen
            .text(16, 21, "(Make selection by entering the highlighted letter)", WHITE, BLUE)
            .clear(1, 23, 80, 25, WHITE, BLACK)
            .text(1, 23, "Esc", RED, BLACK)
            .text(5, 23, "= Exit", WHITE, BLACK)
            .text(7, 25, pwkterm.date_line(day), WHITE, BLACK))


class ScreenTest(pwkterm.ScreenAssertions, unittest.TestCase):

    def session(self, drive, **kwargs):
        s = Session(drive, **kwargs)
        self.addCleanup(s.close)
        return s

    def drive(self, **kwargs):
        d = Drive(**kwargs)
        self.addCleanup(d.cleanup)
        return d


def wrapped(drive, tmp, cwd=None, env=None, **kwargs):
    """PWK.EXE under /bin/sh, which afterwards records the terminal's settings and keeps
    what the program wrote on standard error apart."""
    script = '"$PWK_EXE" 2>"$PWK_TMP/stderr"; rc=$?; stty -a >"$PWK_TMP/stty"; exit $rc'
    full_env = {"PWK_EXE": PWK, "PWK_TMP": tmp}
    full_env.update(env or {})
    return Session(drive, program="/bin/sh", args=("-c", script), env=full_env,
                   cwd=cwd or (drive.pwk if os.path.isdir(drive.pwk) else drive.base), **kwargs)


def child_of(pid):
    """The one child process of pid (PWK.EXE under the wrapper)."""
    deadline = time.time() + 5
    while time.time() < deadline:
        try:
            with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
                children = f.read().split()
            if children:
                return int(children[0])
        except FileNotFoundError:
            pass
        time.sleep(0.02)
    raise AssertionError("no child process of %d" % pid)


class StartupScreens(ScreenTest):

    def test_notice_stands_until_enter(self):
        pwk = self.session(self.drive())
        self.assertScreen(pwk, notice_screen())
        self.assertEqual(pwk.cursor(), (51, 22), "the cursor waits behind the prompt")
        pwk.press("Esc", "x", "Down", "F1", " ", "Tab")
        self.assertScreen(pwk, notice_screen())
        pwk.press("Enter")
        pwk.wait_text(*WELCOME_PROMPT)

    def test_welcome_screen_stands_until_enter(self):
        pwk = self.session(self.drive())
        pwk.wait_text(*NOTICE_PROMPT).press("Enter")
        self.assertScreen(pwk, welcome_screen())
        pwk.press("Esc", "q", "Up", "PgDn")
        self.assertScreen(pwk, welcome_screen())
        pwk.press("Enter")
        pwk.wait_text(*MAIN_MENU)

    def test_main_menu_cell_for_cell(self):
        pwk = self.session(self.drive())
        start_catalogue(pwk)
        self.assertScreen(pwk, main_menu_screen())
        self.assertEqual(pwk.cursor(), (1, 23))

    def test_two_quick_enters_pass_both_screens(self):
        pwk = self.session(self.drive())
        pwk.wait_text(*NOTICE_PROMPT)
        pwk.child.send("\r\r")
        self.assertScreen(pwk, main_menu_screen())


class MainMenuKeys(ScreenTest):

    def test_esc_and_zero_end_with_a_cleared_black_screen(self):
        for key in ("Esc", "0"):
            with self.subTest(key=key):
                pwk = self.session(self.drive())
                start_catalogue(pwk).press(key)
                self.assertEqual(pwk.wait_exit(), 0)
                self.assertEqual(pwkterm.differences(pwk, pwkterm.ScreenModel().clear(1, 1, 80, 25, WHITE, BLACK)), [])

    def test_unknown_keys_only_redraw(self):
        pwk = self.session(self.drive())
        start_catalogue(pwk)
        # Scan codes 72 H, 80 P, 75 K, 77 M, 79 O, 81 Q, 82 R, 83 S, 59-64 ;<=>?@, 66 B,
        # 133, 134 and Alt+Q's 16 are no menu keys either.
        # Ctrl-Z, Ctrl-\\, Ctrl-S and Ctrl-Q are keys too, never a suspend, quit or pause.
        pwk.press("x", "Z", "9", "!", "Tab", "Backspace", "CtrlA", "CtrlZ", "\x1c", "CtrlS",
                  "CtrlQ", "Up", "Down", "Left",
                  "Right", "End", "PgDn", "Ins", "Del", "F1", "F2", "F3", "F4", "F5", "F6", "F8",
                  "F11", "F12", "AltQ", "\u00e9", "\u20ac")
        self.assertScreen(pwk, main_menu_screen())
        pwk.press("Esc")
        self.assertEqual(pwk.wait_exit(), 0)

    def test_a_burst_of_keys(self):
        pwk = self.session(self.drive())
        start_catalogue(pwk)
        pwk.child.send("xyz" * 100 + "\x1b[A\x1b[B" * 50)
        self.assertScreen(pwk, main_menu_screen(), timeout=10)
        pwk.press("Esc")
        self.assertEqual(pwk.wait_exit(), 0)

    def test_esc_answers_at_once_whatever_the_environment_asks(self):
        # ESCDELAY in the environment would make curses wait that long for more of a key.
        pwk = self.session(self.drive(), env={"ESCDELAY": "2000"})
        start_catalogue(pwk).settle(0.1)
        sent = time.time()
        pwk.child.send("\x1b")
        self.assertEqual(pwk.wait_exit(), 0)
        self.assertLess(time.time() - sent, 1.0)

    def test_an_extended_key_acts_as_zero_then_its_scan_code(self):
        # Alt+B is 0 and then 48, the digit 0: the 0 only redraws, the 48 ends the program.
        pwk = self.session(self.drive())
        start_catalogue(pwk).press("AltB")
        self.assertEqual(pwk.wait_exit(), 0)

    def test_letters_in_either_case_and_extended_keys_open_their_screens(self):
        # Each key, the text that shows its screen, the keys that leave that screen.
        cases = [
            ("d", 32, 2, "Compact Disc Collection ", ["Esc"]),
            ("c", 32, 2, "Cassette Tape Collection ", ["Esc"]),
            ("a", 32, 2, "Album Collection ", ["Esc"]),
            ("8", 32, 2, "8-Track Tape Collection ", ["Esc"]),
            ("F10", 32, 2, "Compact Disc Collection ", ["Esc"]),      # 0, then 68 = D
            ("g", 13, 2, "Graphical Representation of Entire Platterwick", ["Enter"]),
            ("Home", 13, 2, "Graphical Representation of Entire Platterwick", ["Enter"]),  # 71 = G
        ]
        pwk = self.session(self.drive())
        start_catalogue(pwk)
        for key, column, row, text, leave in cases:
            with self.subTest(key=key):
                pwk.press(key)
                pwk.wait_text(column, row, text)
                pwk.press(*leave)
                pwk.wait_text(*MAIN_MENU)
        self.assertScreen(pwk, main_menu_screen())


class RuntimeErrors(ScreenTest):

    def run_to_error(self, drive, cwd=None, env=None):
        """Passes the two screens and returns the session once the program has ended."""
        pwk = self.session(drive, cwd=cwd, env=env)
        pwk.wait_text(*NOTICE_PROMPT).press("Enter")
        pwk.wait_text(*WELCOME_PROMPT).press("Enter")
        return pwk

    def check_error(self, number, drive, detail, cwd=None, env=None):
        message = RUNTIME_ERROR % number
        pwk = self.run_to_error(drive, cwd=cwd, env=env)
        self.assertEqual(pwk.wait_exit(), number)
        # Written at the cursor (the top-left cell the welcome screen's clear left) on its
        # blue screen, then again once the terminal is back, so that it stays readable,
        # with what it met on the line below.
        self.assertRegex(pwk.output(), "(?s)%s.*\x1b\\[\\?1049l.*%s\r\n%s\r\n$"
                         % (message, message, re.escape(detail)))
        self.assertRegex(pwk.display(), message, "not readable after the end")
        self.assertEqual(pwk.cell(40, 12)[2], BLUE)
        # Standard error holds the message and what it met, nothing else.
        with tempfile.TemporaryDirectory() as tmp:
            w = wrapped(drive, tmp, cwd=cwd, env=env)
            self.addCleanup(w.close)
            w.wait_text(*NOTICE_PROMPT).press("Enter")
            w.wait_text(*WELCOME_PROMPT).press("Enter")
            self.assertEqual(w.wait_exit(), number)
            with open(os.path.join(tmp, "stderr")) as f:
                self.assertRegex(f.read(), "^" + message + "\n" + re.escape(detail) + "\n$")

    def test_config_missing_is_error_002(self):
        drive = self.drive()
        os.remove(drive.path("CONFIG.DAT"))
        self.check_error(2, drive, "cannot open for reading: %s: No such file or directory"
                         % drive.path("CONFIG.DAT"))

    def test_pwk_directory_missing_is_error_003(self):
        drive = self.drive(make_pwk=False)
        self.check_error(3, drive, "cannot open for reading: %s: No such file or directory"
                         % drive.path("CONFIG.DAT"), cwd=drive.root)

    def test_a_drive_whose_root_is_missing_is_error_003(self):
        drive = self.drive()
        root = drive.base + "/no_such_root"
        self.check_error(3, drive, "cannot open for reading: %s/PWK/CONFIG.DAT: No such file or "
                         "directory" % root, cwd=drive.base, env={"PWK_DRIVE_C": root})

    def test_a_missing_collection_file_is_named_on_standard_error(self):
        drive = self.drive()
        os.remove(drive.path("ETDATA.DAT"))
        with tempfile.TemporaryDirectory() as tmp:
            w = wrapped(drive, tmp)
            self.addCleanup(w.close)
            start_catalogue(w)
            w.press("8")
            w.wait_text(32, 2, "8-Track Tape Collection")
            w.press("V")
            self.assertEqual(w.wait_exit(), 2)
            with open(os.path.join(tmp, "stderr")) as f:
                self.assertRegex(f.read(), "^%s\ncannot open for reading: %s: No such file or "
                                 "directory\n$" % (RUNTIME_ERROR % 2, re.escape(drive.path("ETDATA.DAT"))))

    def test_a_data_file_that_is_no_regular_file_is_named_and_never_waited_on(self):
        # Opening a FIFO without a writer would wait for one: the program must say what the
        # file is instead, whichever screen opens it.
        cases = [("FIFO", os.mkfifo, "a FIFO"), ("directory", os.mkdir, "a directory")]
        for what, make, kind in cases:
            for key in ("V", "N"):
                with self.subTest(what=what, key=key), tempfile.TemporaryDirectory() as tmp:
                    drive = self.drive()
                    os.remove(drive.path("CDDATA.DAT"))
                    make(drive.path("CDDATA.DAT"))
                    w = wrapped(drive, tmp)
                    self.addCleanup(w.close)
                    start_catalogue(w)
                    w.press("D")
                    w.wait_text(32, 2, "Compact Disc Collection")
                    w.press(key)
                    self.assertEqual(w.wait_exit(timeout=10), 5)
                    detail = ("cannot open for reading: %s: is %s, not a regular file"
                              % (drive.path("CDDATA.DAT"), kind))
                    self.assertRegex(w.output(), RUNTIME_ERROR % 5)
                    with open(os.path.join(tmp, "stderr")) as f:
                        self.assertRegex(f.read(), "^%s\n%s\n$"
                                         % (RUNTIME_ERROR % 5, re.escape(detail)))

    def test_a_read_only_drive_still_starts(self):
        drive = self.drive(make_pwk=False)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", drive.root],
                                 capture_output=True)
        if mounted.returncode != 0:
            self.skipTest("cannot mount a tmpfs: %s" % mounted.stderr.decode().strip())
        self.addCleanup(subprocess.run, ["umount", "-l", drive.root], capture_output=True)
        os.makedirs(drive.pwk)
        for name in ("CDDATA.DAT", "CTDATA.DAT", "ALDATA.DAT", "ETDATA.DAT", "WISHFILE.DAT"):
            drive.write(name, b"")
        drive.write("CONFIG.DAT", b"JANE OWNER\r\n\r\n\r\n\r\n\r\n\r\n\xeb\r\n")
        ro = subprocess.run(["mount", "-o", "remount,ro", drive.root], capture_output=True)
        if ro.returncode != 0:
            self.skipTest("cannot remount read-only: %s" % ro.stderr.decode().strip())
        pwk = self.session(drive)
        start_catalogue(pwk)
        self.assertScreen(pwk, main_menu_screen())
        pwk.press("Esc")
        self.assertEqual(pwk.wait_exit(), 0)


class Endings(ScreenTest):

    def check_restored(self, session, tmp):
        raw = bytes(session.raw)
        self.assertGreater(raw.rfind(b"\x1b[?1049l"), raw.rfind(b"\x1b[?1049h"),
                           "the alternate screen was not left")
        self.assertGreaterEqual(raw.rfind(b"\x1b[?25h"), raw.rfind(b"\x1b[?25l"),
                                "the cursor was left hidden")
        with open(os.path.join(tmp, "stty")) as f:
            settings = f.read()
        for flag in ("echo", "icanon", "isig", "icrnl", "opost"):
            self.assertRegex(settings, r"(?<![-\w])%s\b" % flag, "terminal left with -" + flag)

    def test_ctrl_c_at_every_screen(self):
        screens = [
            ("notice", lambda s: s.wait_text(*NOTICE_PROMPT), (51, 22)),
            # Behind the prompt at (79,25): the C goes into the last cell, which scrolls the
            # screen, and the line end scrolls it once more.
            ("welcome", lambda s: s.wait_text(*NOTICE_PROMPT).press("Enter")
             .wait_text(*WELCOME_PROMPT), (79, 23)),
            ("main menu", start_catalogue, (1, 23)),
        ]
        for name, reach, at in screens:
            with self.subTest(screen=name), tempfile.TemporaryDirectory() as tmp:
                drive = self.drive()
                pwk = wrapped(drive, tmp)
                self.addCleanup(pwk.close)
                reach(pwk)
                pwk.settle(0.1)
                pwk.press("CtrlC")
                self.assertEqual(pwk.wait_exit(), 255)
                self.assertEqual(pwk.text(at[0], at[1], 2), "^C", pwk.display())
                self.check_restored(pwk, tmp)
                with open(os.path.join(tmp, "stderr")) as f:
                    self.assertNotIn("Runtime error", f.read())

    def test_ctrl_c_behind_typed_keys_stops_before_they_are_used(self):
        # The break is noticed at once: "g" typed before it never opens the graph, and the
        # ^C lands where the main menu left the cursor.
        with tempfile.TemporaryDirectory() as tmp:
            pwk = wrapped(self.drive(), tmp)
            self.addCleanup(pwk.close)
            start_catalogue(pwk).settle(0.1)
            pwk.child.send("g\x03")
            self.assertEqual(pwk.wait_exit(), 255)
            self.assertEqual(pwk.text(1, 23, 6), "^Cc = ", pwk.display())
            self.assertEqual(pwk.text(30, 2, 11), "PLATTERWICK", pwk.display())
            self.check_restored(pwk, tmp)

    def test_signals_end_it_with_the_terminal_restored(self):
        for number, code in SIGNAL_ENDINGS:
            with self.subTest(signal=number.name), tempfile.TemporaryDirectory() as tmp:
                pwk = wrapped(self.drive(), tmp)
                self.addCleanup(pwk.close)
                start_catalogue(pwk)
                os.kill(child_of(pwk.child.pid), number)
                self.assertEqual(pwk.wait_exit(), code)
                self.check_restored(pwk, tmp)

    def test_term_unset_or_dumb_gives_one_line(self):
        for term in (None, "dumb"):
            with self.subTest(term=term):
                env = dict(os.environ, **self.drive().env())
                env.pop("TERM", None)
                if term:
                    env["TERM"] = term
                done = subprocess.run([PWK], env=env, capture_output=True, timeout=10,
                                      stdin=subprocess.DEVNULL)
                self.assertNotEqual(done.returncode, 0)
                self.assertEqual(done.stdout, b"", "something was drawn")
                lines = done.stderr.decode().splitlines()
                self.assertEqual(len(lines), 1, done.stderr)
                self.assertIn("TERM", lines[0])
                self.assertNotIn("\x1b", lines[0])

    def test_same_in_a_terminal(self):
        pwk = self.session(self.drive(), term="dumb")
        code = pwk.wait_exit()
        self.assertNotEqual(code, 0)
        out = pwk.output()
        self.assertNotIn("\x1b", out)
        self.assertEqual(len(out.strip().splitlines()), 1, out)


class TerminalSize(ScreenTest):

    def resize(self, session, columns, rows):
        session.screen.resize(rows, columns)
        session.child.setwinsize(rows, columns)

    def test_too_small_at_start_then_enlarged(self):
        pwk = self.session(self.drive(), columns=79, rows=24)
        pwk.wait_text(1, 1, TOO_SMALL)
        self.assertEqual(pwk.display().strip(), TOO_SMALL)
        pwk.press("Enter")  # not taken while the screen cannot be shown
        pwk.settle(0.2)
        self.resize(pwk, 80, 25)
        self.assertScreen(pwk, notice_screen())
        pwk.press("Enter")
        pwk.wait_text(*WELCOME_PROMPT)

    def test_resized_at_the_main_menu(self):
        pwk = self.session(self.drive())
        start_catalogue(pwk)
        self.resize(pwk, 100, 30)
        self.assertScreen(pwk, main_menu_screen())
        self.resize(pwk, 79, 24)
        pwk.wait_text(1, 1, TOO_SMALL)
        self.resize(pwk, 80, 25)
        self.assertScreen(pwk, main_menu_screen())
        pwk.press("Esc")
        self.assertEqual(pwk.wait_exit(), 0)



class EightColourTerminal(ScreenTest):
    """TERM=xterm: 8 colours and 64 colour pairs, one fewer than 8 x 8."""

    def test_bright_foregrounds_show_as_bold(self):
        pwk = self.session(self.drive(), term="xterm")
        start_catalogue(pwk)
        self.assertScreen(pwk, main_menu_screen())

    def test_light_grey_on_light_grey_has_its_colour(self):
        # The Initialization Menu's title band: white blanks on light grey.
        pwk = self.session(self.drive(), term="xterm")
        start_catalogue(pwk).press("i")
        pwk.wait_text(30, 2, "Initialization Menu")
        pwk.settle()
        wrong = [(x, y) for y in (1, 2, 3) for x in range(1, 81)
                 if pwk.cell(x, y)[2] != LIGHT_GREY]
        self.assertEqual(wrong, [], pwk.display())


class TerminalWithoutColours(ScreenTest):

    def test_bright_foregrounds_still_show_as_bold(self):
        # Only brightness can be told apart: white (15) bold, red (4) and blue (1) plain.
        pwk = self.session(self.drive(), term="xterm-mono")
        start_catalogue(pwk).settle()
        for column, row, text, fg in ((5, 23, "= Exit", WHITE), (1, 23, "Esc", LIGHT_GREY),
                                      (30, 2, "PLATTERWICK", LIGHT_GREY),
                                      (33, 8, "isc Collection", WHITE)):
            pwk.expect(column, row, text, fg=fg)
        pwk.press("Esc")
        self.assertEqual(pwk.wait_exit(), 0)


# Bytes 0-31 and 127-255 in a collection file, as artists and titles. 13 ends a line and
# 26 ends the data, so they cannot be inside one; 7, 8 and 10 are the console's bell,
# backspace and line feed, so they show no glyph. The first two characters of an artist
# decide whether the view lists it, so every artist begins with a letter pair.
def _glyph_bytes(codes):
    return bytes(c for c in codes if c not in (7, 8, 10, 13, 26))


ODD_ENTRIES = [
    (b"AA" + _glyph_bytes(range(0, 32)), bytes(range(127, 172))),
    (b"AB" + bytes(range(172, 200)), bytes(range(200, 245))),
    (b"AC" + bytes(range(245, 256)), b"\x1b]0;PWNED\x1b\\\x1b[2J\x1b[31mRED\x1b[?1049l\x9b2J"),
]
BELL_ENTRY = (b"AD", b"BELL\x07!")  # shown as BELL!, and the terminal's bell rings once


class FileText(ScreenTest):

    def test_control_bytes_in_a_file_show_as_glyphs(self):
        entries = ODD_ENTRIES + [BELL_ENTRY]
        data = b"".join(artist + b"\r\n" + title + b"\r\n" for artist, title in entries)
        pwk = self.session(self.drive(files={"CDDATA.DAT": data}))
        start_catalogue(pwk).press("d")
        pwk.wait_text(*MENU_TITLE)
        pwk.settle(0.1)
        mark = len(pwk.raw)
        pwk.press("v")
        pwk.wait_text(33, 2, "View Collection")
        pwk.wait_text(59, 24, "Esc")
        for row, (artist, title) in enumerate(ODD_ENTRIES, start=7):
            pwk.expect(3, row, cp437(artist), fg=WHITE, bg=BLACK)
            pwk.expect(34, row, cp437(title), fg=WHITE, bg=BLACK)
        pwk.expect(34, 10, "BELL! ", fg=WHITE, bg=BLACK)
        shown = bytes(pwk.raw[mark:])
        self.assertNotIn(b"\x1b]0;PWNED", shown)
        # Without the curses escape sequences, only line and cursor controls and the one
        # bell are left.
        plain = re.sub(rb"\x1b(\[[0-9;?]*[ -/]*[@-~]|[()][0-9A-Za-z]|[=>78])", b"", shown)
        controls = [b for b in plain if b < 32 or b == 127]
        self.assertEqual(sorted(set(controls) - {7, 8, 10, 13}), [])
        self.assertEqual(controls.count(7), 1)
        pwk.press("Esc")
        pwk.wait_text(*MENU_TITLE)


if __name__ == "__main__":
    unittest.main()
