"""Two copies of PWK.EXE on one \\PWK, each in its own terminal, and what saves killed
midway leave there: every confirmed change stays in the file, a change that cannot be
made is refused on the screen, and a later run clears the dead saves' files."""

import fcntl
import os
import signal
import subprocess
import unittest

from pwkterm import DATA_FILES, DIST, RED, WHITE, Drive, Session, cp437, open_edit, start_catalogue
from landmarks import ARTIST_PROMPT, DELETED, NEXT_PROMPT, REFUSED, SAVED, TITLE_PROMPT



def entries(count, changed=None):
    """ARTIST n / TITLE n for n = 1..count; changed maps n to its lines (None: deleted)."""
    changed = changed or {}
    return b"".join(changed[n] or b"" if n in changed else b"ARTIST %d\r\nTITLE %d\r\n" % (n, n)
                    for n in range(1, count + 1))


def retitle(pwk, title):
    pwk.press("t")
    pwk.type(title)
    pwk.press("Enter")
    pwk.wait_text(15, 16, title.upper())


def open_data_entry(pwk):
    start_catalogue(pwk)
    pwk.press("d")
    pwk.wait_text(32, 2, "Compact Disc Collection")
    pwk.press("n")
    pwk.wait_text(*ARTIST_PROMPT)


def add_entry(pwk, artist, title, opened=False):
    """Data entry (from the start of the program unless opened): one entry typed, saved."""
    if not opened:
        open_data_entry(pwk)
    pwk.type(artist)
    pwk.press("Enter")
    pwk.wait_text(*TITLE_PROMPT)
    pwk.type(title)
    pwk.press("Enter")
    pwk.wait_text(3, 24, "Save")
    pwk.press("s")
    pwk.wait_text(*NEXT_PROMPT)


class TwoWindows(unittest.TestCase):
    def test_an_edit_saved_after_another_window_added_an_entry_keeps_it(self):
        added = b"NEW ARTIST\r\nNEW TITLE\r\n"
        for key, message, entry_5 in (("s", SAVED, b"ARTIST 5\r\nTITLE FIVE\r\n"),
                                      ("d", DELETED, None)):
            with self.subTest(key=key), Drive(files={"CDDATA.DAT": entries(20)}) as drive, \
                    Session(drive) as a, Session(drive) as b:
                open_edit(a, "title 5")
                retitle(a, "title five")
                add_entry(b, "new artist", "new title")
                self.assertEqual(drive.read("CDDATA.DAT"), entries(20) + added)
                a.press(key)
                a.expect(*message, fg=WHITE, bg=RED, blink=True)
                self.assertEqual(drive.read("CDDATA.DAT"), entries(20, {5: entry_5}) + added)

    def test_two_edits_of_different_entries_both_stay(self):
        with Drive(files={"CDDATA.DAT": entries(20)}) as drive, Session(drive) as a, \
                Session(drive) as b:
            open_edit(a, "title 3")
            open_edit(b, "title 13")
            retitle(a, "from window a")
            retitle(b, "from window b")
            a.press("s")
            a.wait_text(*SAVED)
            b.press("s")
            b.wait_text(*SAVED)
            self.assertEqual(drive.read("CDDATA.DAT"), entries(20, {
                3: b"ARTIST 3\r\nFROM WINDOW A\r\n", 13: b"ARTIST 13\r\nFROM WINDOW B\r\n"}))
            # Each window goes on from the file as it now is.
            a.press("d")
            a.wait_text(*DELETED)
            self.assertEqual(drive.read("CDDATA.DAT"), entries(20, {
                3: None, 13: b"ARTIST 13\r\nFROM WINDOW B\r\n"}))

    def test_an_entry_changed_in_the_other_window_is_refused_on_the_screen(self):
        with Drive(files={"CDDATA.DAT": entries(20)}) as drive, Session(drive) as a, \
                Session(drive) as b:
            open_edit(a, "title 5")
            open_edit(b, "title 5")
            retitle(a, "from window a")
            retitle(b, "from window b")
            a.press("s")
            a.wait_text(*SAVED)
            after_a = entries(20, {5: b"ARTIST 5\r\nFROM WINDOW A\r\n"})
            b.press("s")
            b.expect(*REFUSED, fg=WHITE, bg=RED, blink=True)
            b.expect(1, 23, "Esc", fg=RED)
            self.assertEqual(drive.read("CDDATA.DAT"), after_a)
            # The artist's re-entry writes over row 8, so the next refusal is seen drawn.
            b.press("a")
            b.type("x")
            b.press("Enter")
            b.wait_text(24, 8, "Save, Delete or Escape to Abort")
            b.press("d")
            b.expect(*REFUSED, fg=WHITE, bg=RED, blink=True)
            self.assertEqual(drive.read("CDDATA.DAT"), after_a)
            # The window goes on: it can still be left, and nothing more is written.
            b.press("Esc")
            b.wait_text(32, 2, "Compact Disc Collection")
            self.assertEqual(drive.read("CDDATA.DAT"), after_a)
            self.assertEqual(sorted(os.listdir(drive.pwk)),
                             sorted(["ALDATA.DAT", "CDDATA.DAT", "CONFIG.DAT", "CTDATA.DAT",
                                     "ETDATA.DAT", "WISHFILE.DAT", ".pwk-lock"]))

    def test_the_last_free_place_taken_in_the_other_window_is_refused_at_s(self):
        full = b"This collection holds 500 entries; PWK_MAX_ENTRIES allows 500."
        with Drive(files={"CDDATA.DAT": entries(499)}) as drive, Session(drive) as a, \
                Session(drive) as b:
            open_data_entry(a)
            open_data_entry(b)  # both counted 499
            add_entry(a, "from a", "first", opened=True)
            add_entry(b, "from b", "second", opened=True)
            b.expect(7, 11, full.decode())
            self.assertEqual(drive.read("CDDATA.DAT"), entries(499) + b"FROM A\r\nFIRST\r\n")


USER_FILES = {"MY NOTES.TXT": b"my notes\r\n", ".hidden": b"mine", ".pwk-notes": b"mine too",
              ".pwk-cddata.dat-Ab12Cd": b"and this"}


class WaitingForAnotherProgram(unittest.TestCase):
    """Another program holds the lock of \\PWK while data entry saves."""

    def hold_lock(self, drive):
        """flock(1) in a process of its own holds the lock file's lock until let go."""
        holder = subprocess.Popen(["flock", "--exclusive", os.path.join(drive.pwk, ".pwk-lock"),
                                   "--command", "echo held; exec cat >/dev/null"],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.addCleanup(holder.stdout.close)
        self.addCleanup(holder.wait, 10)
        self.addCleanup(holder.stdin.close)
        self.assertEqual(holder.stdout.readline(), b"held\n")
        return holder

    def waiting_save(self, drive, pwk):
        """Data entry's S while another program holds the lock: the line it shows, and the
        bottom line as it was."""
        open_data_entry(pwk)
        pwk.type("queen")
        pwk.press("Enter")
        pwk.wait_text(7, 12, "Enter Title > ")
        pwk.type("jazz")
        pwk.press("Enter")
        pwk.wait_text(3, 24, "Save")
        bottom = pwk.text(1, 25, 80)
        # Taken once the program has started: its start takes the lock too.
        holder = self.hold_lock(drive)
        pwk.press("s")
        pwk.wait_text(3, 25, "Waiting for flock (process %d) to finish with this catalogue..."
                      % holder.pid, timeout=10)
        self.assertEqual(drive.read("CDDATA.DAT"), b"")
        return holder, bottom

    def test_the_status_line_says_so_and_the_save_goes_on_once_it_is_let_go(self):
        with Drive(files={"CDDATA.DAT": b""}) as drive, Session(drive) as pwk:
            holder, bottom = self.waiting_save(drive, pwk)
            holder.stdin.close()
            holder.wait(10)
            pwk.wait_text(*NEXT_PROMPT)
            self.assertEqual(pwk.text(1, 25, 80), bottom)
            self.assertEqual(drive.read("CDDATA.DAT"), b"QUEEN\r\nJAZZ\r\n")
            pwk.press("Esc")
            pwk.wait_text(32, 2, "Compact Disc Collection")

    def test_ctrl_c_ends_the_wait(self):
        with Drive(files={"CDDATA.DAT": b""}) as drive, Session(drive) as pwk:
            self.waiting_save(drive, pwk)
            pwk.press("CtrlC")
            self.assertEqual(pwk.wait_exit(), 255)
            self.assertEqual(drive.read("CDDATA.DAT"), b"")
            self.assertNotIn("Runtime error", pwk.output())


class DeadSaves(unittest.TestCase):
    def plant(self, drive):
        """Two files as killed saves leave them, one that a live save holds locked, and the
        user's own files."""
        dead = [".pwk-CDDATA.DAT-Ab12Cd", ".pwk-CONFIG.DAT-x9Y8z7"]
        for name in dead:
            drive.write(name, entries(3)[:17])
        for name, data in USER_FILES.items():
            drive.write(name, data)
        drive.write(".pwk-ALDATA.DAT-L1v3Sv", b"being written")
        live = os.open(drive.path(".pwk-ALDATA.DAT-L1v3Sv"), os.O_RDONLY)
        fcntl.flock(live, fcntl.LOCK_EX)
        self.addCleanup(os.close, live)
        return dead

    def assert_only_dead_ones_gone(self, drive, dead):
        names = os.listdir(drive.pwk)
        for name in dead:
            self.assertNotIn(name, names)
        self.assertIn(".pwk-ALDATA.DAT-L1v3Sv", names)
        for name, data in USER_FILES.items():
            self.assertEqual(drive.read(name), data)

    def test_the_next_start_clears_them(self):
        with Drive(files={"CDDATA.DAT": entries(3)}) as drive:
            dead = self.plant(drive)
            with Session(drive) as pwk:
                start_catalogue(pwk)
                self.assert_only_dead_ones_gone(drive, dead)
            self.assertEqual(drive.read("CDDATA.DAT"), entries(3))

    def test_the_next_save_clears_them(self):
        with Drive(files={"CDDATA.DAT": entries(3)}) as drive, Session(drive) as pwk:
            open_edit(pwk, "title 2")
            dead = self.plant(drive)  # left while this window was open
            retitle(pwk, "two")
            pwk.press("s")
            pwk.wait_text(*SAVED)
            self.assert_only_dead_ones_gone(drive, dead)
            self.assertEqual(drive.read("CDDATA.DAT"), entries(3, {2: b"ARTIST 2\r\nTWO\r\n"}))

    def test_a_save_killed_while_its_file_is_written_loses_nothing(self):
        # The kill comes once the temporary file is seen; the file in place is then the old
        # one or, if the save got that far, the new one: whole either way.
        old = entries(300000)
        new = entries(300000, {1: b"ARTIST 1\r\nONE\r\n"})
        with Drive(files={"CDDATA.DAT": old}) as drive:
            for name, data in USER_FILES.items():
                drive.write(name, data)
            with Session(drive) as pwk:
                open_edit(pwk, "title 1")
                retitle(pwk, "one")
                pwk.child.send("s")  # press() would wait after it: the save is quick
                while not any(n.startswith(".pwk-CDDATA.DAT-") for n in os.listdir(drive.pwk)):
                    if pwk.text(*SAVED[:2], len(SAVED[2])) == SAVED[2]:
                        break
                    pwk.pump(0)
                os.kill(pwk.child.pid, signal.SIGKILL)
                pwk.wait_exit()
            self.assertIn(drive.read("CDDATA.DAT"), (old, new))
            with Session(drive) as pwk:
                start_catalogue(pwk)
                self.assertFalse([n for n in os.listdir(drive.pwk) if n.startswith(".pwk-CDDATA")])
                for name, data in USER_FILES.items():
                    self.assertEqual(drive.read(name), data)


class TwoInstallers(unittest.TestCase):
    def test_at_once_on_one_drive_one_installs_and_the_other_says_why(self):
        question = "Enter Destination Drive (C) or (D):"
        with Drive(make_pwk=False) as drive:
            sessions = [Session(drive, program="INSTALL.EXE", cwd=DIST) for _ in range(2)]
            try:
                for s in sessions:
                    s.wait_text(18, 8, question)
                for s in sessions:  # both answered together, neither waiting on the other
                    os.write(s.child.child_fd, b"C")
                ended = []
                for s in sessions:
                    s.wait_until(lambda: not s.child.isalive() or
                                 s.text(28, 20, 26) == cp437(b"\xb5 Hit any key to continue\xc6"),
                                 timeout=10)
                    if s.child.isalive():
                        s.press("x")
                    ended.append((s.wait_exit(), s))
                codes = sorted(code for code, _ in ended)
                self.assertEqual(codes, [0, 5])
                stopped = next(s for code, s in ended if code == 5)
                self.assertIn(question + " Runtime error 005 at ", stopped.display())
            finally:
                for s in sessions:
                    s.close()
            self.assertEqual(sorted(os.listdir(drive.pwk)),
                             sorted(DATA_FILES + ["PWK.EXE", "README.EXE"]))
            for name in DATA_FILES:
                self.assertEqual(drive.read(name), b"", name)


if __name__ == "__main__":
    unittest.main()
