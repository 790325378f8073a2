"""The alphabetical printout and the artist search on the real PWK.EXE, and printers
that fail: the run-time error of the host mapping, and no data file touched."""

import fcntl
import os
import tempfile
import termios
import time
import unittest

import test_startup

from pwkterm import (Drive, Session, SET_UP_CONFIG, cp437, printer_date_line, start_catalogue, RED,
                     WHITE, Mount)
from landmarks import MENU_TITLE, SEARCH_PROMPT

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "printout")
DISCS = (b"UB40\r\nLABOUR OF LOVE\r\nBEATLES\r\nABBEY ROAD\r\nthe who\r\nTOMMY\r\nU2\r\nWAR\r\n"
         b"BEACH BOYS\r\nPET SOUNDS\r\n10CC\r\nSHEET MUSIC\r\n\r\nNO ARTIST\r\nU\r\n\r\n"
         b"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234\r\nLONG\r\n")
def expected_listing(day=None):
    """The fixture of the unit tests, dated day (the sessions' start unless given)."""
    with open(os.path.join(FIXTURES, "compact_discs.prn"), "rb") as f:
        lines = f.read().split(b"\r\n")
    lines[5] = printer_date_line(day) + b" Compact Disc Collection"
    return b"\r\n".join(lines)


def open_discs(pwk):
    start_catalogue(pwk)
    pwk.press("d")
    pwk.wait_text(*MENU_TITLE)


class Printouts(unittest.TestCase):
    def setUp(self):
        self.drive = Drive(files={"CDDATA.DAT": DISCS})
        self.addCleanup(self.drive.cleanup)

    def assert_data_untouched(self):
        self.assertEqual(self.drive.read("CDDATA.DAT"), DISCS)
        self.assertEqual(self.drive.read("CONFIG.DAT"), SET_UP_CONFIG)

    def test_key_p_prints_the_listing_byte_for_byte(self):
        with Session(self.drive) as pwk:
            open_discs(pwk)
            pwk.press("p")
            pwk.wait_until(lambda: len(self.drive.printed()) >= len(expected_listing()),
                           what="the listing")
            self.assertEqual(self.drive.printed(), expected_listing())
            pwk.press("P")
            pwk.wait_until(lambda: len(self.drive.printed()) >= 2 * len(expected_listing()),
                           what="the second listing")
            self.assertEqual(self.drive.printed(), expected_listing() * 2)
            pwk.press("Esc", "Esc")
            self.assertEqual(pwk.wait_exit(), 0)
        self.assert_data_untouched()

    def test_notice_stands_on_the_terminal_while_a_slow_printer_works(self):
        spooled = os.path.join(self.drive.base, "spooled")
        gate = os.path.join(self.drive.base, "gate")
        os.mkfifo(gate)
        # The spooler takes the listing only once the test opens the gate.
        printer = "|read line < %s; cat > %s" % (gate, spooled)
        with Session(self.drive, env={"PWK_PRINTER": printer}) as pwk:
            open_discs(pwk)
            pwk.press("p")
            pwk.wait_text(19, 12, "Please wait, alphabetizing Compact Discs ...")
            pwk.expect(15, 11, cp437(b"\xc9"), fg=WHITE, bg=RED)
            pwk.expect(66, 13, cp437(b"\xbc"), fg=WHITE, bg=RED)
            self.assertEqual(pwk.cursor(), (63, 12))
            with open(gate, "w") as f:
                f.write("go\n")
            pwk.wait_text(*MENU_TITLE)
            with open(spooled, "rb") as f:
                self.assertEqual(f.read(), expected_listing())
            pwk.press("Esc", "Esc")
            self.assertEqual(pwk.wait_exit(), 0)
        self.assert_data_untouched()

    def test_search_shows_and_prints_the_exact_matches(self):
        with Session(self.drive) as pwk:
            open_discs(pwk)
            pwk.press("s")
            pwk.wait_text(*SEARCH_PROMPT)
            pwk.type("beatles")
            pwk.press("Enter")
            pwk.wait_text(53, 23, "Hit Enter for more...")
            pwk.expect(6, 5, "Search Parameter :  BEATLES")
            pwk.expect(3, 11, "BEATLES")
            pwk.expect(34, 11, "ABBEY ROAD")
            self.assertEqual(pwk.text(3, 12, 20), " " * 20)
            pwk.press("Enter")
            pwk.wait_text(20, 25, "= Print")
            # The Down arrow as a terminal in keypad mode sends it.
            pwk.press("\x1bOB")
            pwk.wait_until(lambda: self.drive.printed().endswith(b"BEATLES   ABBEY ROAD\r\n"),
                           what="the search printout")
            box = b" " * 27
            self.assertEqual(self.drive.printed(),
                             box + b"\xc9" + b"\xcd" * 24 + b"\xbb\r\n" +
                             box + b"\xba  PLATTERWICK           \xba\r\n" +
                             box + b"\xc8" + b"\xcd" * 24 + b"\xbc\r\n\r\n\r\n" +
                             printer_date_line() + b" Compact Disc Collection\r\n\r\n\r\n\r\n"
                             b"Results of BEATLES search.\r\n\r\nBEATLES   ABBEY ROAD\r\n")
            pwk.press("Esc")
            pwk.wait_text(*MENU_TITLE)
            pwk.press("0", "0")
            self.assertEqual(pwk.wait_exit(), 0)
        self.assert_data_untouched()


class FailingPrinters(unittest.TestCase):
    def setUp(self):
        self.drive = Drive(files={"CDDATA.DAT": DISCS})
        self.addCleanup(self.drive.cleanup)

    def run_printout(self, printer, keys, code):
        with Session(self.drive, env={"PWK_PRINTER": printer}) as pwk:
            open_discs(pwk)
            keys(pwk)
            self.assertEqual(pwk.wait_exit(), code)
            self.assertRegex(pwk.output(), r"Runtime error %03d at [0-9A-F]{4}:[0-9A-F]{4}\." % code)
        self.assertEqual(self.drive.read("CDDATA.DAT"), DISCS)
        self.assertEqual(self.drive.read("CONFIG.DAT"), SET_UP_CONFIG)

    def test_read_only_printer_target_stops_with_005(self):
        mount = Mount(self, os.path.join(self.drive.base, "printer"), size="16k")
        mount.read_only()
        self.run_printout(os.path.join(mount.directory, "LPT1"), lambda pwk: pwk.press("p"), 5)

    def test_full_printer_disk_stops_with_101(self):
        mount = Mount(self, os.path.join(self.drive.base, "printer"), size="16k")
        mount.fill()
        self.run_printout(os.path.join(mount.directory, "LPT1"), lambda pwk: pwk.press("p"), 101)

    def test_failing_spooler_stops_with_160(self):
        for spooler in ["|cat >/dev/null; exit 1", "|/no/such/spooler -o raw"]:
            with self.subTest(spooler=spooler):
                self.run_printout(spooler, lambda pwk: pwk.press("p"), 160)

    def test_failing_spooler_stops_the_search_printout(self):
        def search_and_print(pwk):
            pwk.press("s")
            pwk.wait_text(*SEARCH_PROMPT)
            pwk.type("u2")
            pwk.press("Enter", "Enter")
            pwk.wait_text(20, 25, "= Print")
            pwk.press("p")
        self.run_printout("|cat >/dev/null; exit 2", search_and_print, 160)


def group_members(group):
    """The live processes of a process group (zombies are ended, only not yet reaped)."""
    members = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except (OSError, IndexError):
            continue
        if int(fields[2]) == group and fields[0] != "Z":
            members.append(int(name))
    return members


class SpoolerErrors(unittest.TestCase):
    def test_the_spoolers_last_line_joins_the_detail_and_never_the_screen(self):
        spooler = "|cat >/dev/null; echo 'lp: looking up NOPE' >&2; " \
                  "echo 'lp: The printer or class does not exist.' >&2; exit 1"
        with Drive(files={"CDDATA.DAT": DISCS}) as drive, tempfile.TemporaryDirectory() as tmp:
            pwk = test_startup.wrapped(drive, tmp, env={"PWK_PRINTER": spooler})
            self.addCleanup(pwk.close)
            open_discs(pwk)
            pwk.press("p")
            self.assertEqual(pwk.wait_exit(), 160)
            with open(os.path.join(tmp, "stderr")) as f:
                lines = f.read().splitlines()
            self.assertRegex(lines[0], r"^Runtime error 160 at [0-9A-F]{4}:[0-9A-F]{4}\.$")
            self.assertEqual(lines[1:], ["cannot print to %s: the spooler ended with status 1: "
                                         "lp: The printer or class does not exist." % spooler])
            self.assertNotIn("lp:", pwk.output())
            self.assertEqual(drive.read("CDDATA.DAT"), DISCS)


class StoppedWhilePrinting(unittest.TestCase):
    """A printer that holds the program: Ctrl-C, SIGTERM and SIGHUP still end it at once,
    with the terminal restored and the status of the stop."""

    check_restored = test_startup.Endings.check_restored
    STOPS = [("Ctrl-C", None, 255)] + [(number.name, number, code)
                                       for number, code in test_startup.STOP_SIGNALS]
    # Far longer than a stop may take, far shorter than the spooler's 30 seconds.
    EXIT_WAIT = 15

    def stop_and_check(self, pwk, tmp, number, code):
        if number is None:
            pwk.press("CtrlC")
        else:
            os.kill(test_startup.child_of(pwk.child.pid), number)
        self.assertEqual(pwk.wait_exit(timeout=self.EXIT_WAIT), code)
        self.check_restored(pwk, tmp)
        with open(os.path.join(tmp, "stderr")) as f:
            self.assertNotIn("Runtime error", f.read())

    def test_a_spooler_that_never_ends(self):
        for name, number, code in self.STOPS:
            with self.subTest(stop=name), Drive(files={"CDDATA.DAT": DISCS}) as drive, \
                    tempfile.TemporaryDirectory() as tmp:
                pwk = test_startup.wrapped(drive, tmp, env={"PWK_PRINTER": "|sleep 30"})
                self.addCleanup(pwk.close)
                open_discs(pwk)
                pwk.press("p")
                pwk.wait_text(19, 12, "Please wait, alphabetizing Compact Discs ...")
                # The spooler leads its own process group; wait until its sleep runs.
                spooler = test_startup.child_of(test_startup.child_of(pwk.child.pid))
                pwk.wait_until(lambda: any(_command(p) == "sleep" for p in group_members(spooler)),
                               what="the spooler's sleep")
                self.stop_and_check(pwk, tmp, number, code)
                # Signalled by now; a process may still be on its way out.
                deadline = time.time() + self.EXIT_WAIT
                while group_members(spooler) and time.time() < deadline:
                    time.sleep(0.01)
                self.assertEqual(group_members(spooler), [], "the spooler outlived the program")
                self.assertEqual(drive.read("CDDATA.DAT"), DISCS)

    def test_a_printer_that_takes_no_more(self):
        many = b"".join(b"ARTIST %d\r\nTITLE %d\r\n" % (i, i) for i in range(1, 6001))
        for name, number, code in self.STOPS:
            with self.subTest(stop=name), Drive(files={"CDDATA.DAT": many}) as drive, \
                    tempfile.TemporaryDirectory() as tmp:
                fifo = os.path.join(drive.base, "lpt1")
                os.mkfifo(fifo)
                # A reader that never reads: the listing fills the FIFO and the writes wait.
                reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
                self.addCleanup(os.close, reader)
                pwk = test_startup.wrapped(drive, tmp, env={"PWK_PRINTER": fifo,
                                                            "PWK_MAX_ENTRIES": "5000"})
                self.addCleanup(pwk.close)
                open_discs(pwk)
                pwk.press("p")
                # The listing, longer than its file, is twice what the FIFO holds: once it
                # fills, the program can only be in the printer's wait, which only a stop ends.
                size = fcntl.fcntl(reader, fcntl.F_GETPIPE_SZ)
                self.assertGreater(len(many), 2 * size)
                pwk.wait_until(lambda: _waiting_bytes(reader) >= size // 2, what="the FIFO filling")
                self.stop_and_check(pwk, tmp, number, code)
                self.assertEqual(drive.read("CDDATA.DAT"), many)

    def test_a_fifo_nobody_reads_is_a_printer_error_at_once(self):
        with Drive(files={"CDDATA.DAT": DISCS}) as drive, tempfile.TemporaryDirectory() as tmp:
            fifo = os.path.join(drive.base, "lpt1")
            os.mkfifo(fifo)
            pwk = test_startup.wrapped(drive, tmp, env={"PWK_PRINTER": fifo})
            self.addCleanup(pwk.close)
            open_discs(pwk)
            pwk.press("p")
            self.assertEqual(pwk.wait_exit(timeout=self.EXIT_WAIT), 160)
            self.check_restored(pwk, tmp)
            with open(os.path.join(tmp, "stderr")) as f:
                lines = f.read().splitlines()
            self.assertEqual(lines[1:], ["cannot print to %s: no program is reading this FIFO" % fifo])


def _command(pid):
    try:
        with open("/proc/%d/comm" % pid) as f:
            return f.read().strip()
    except OSError:
        return None


def _waiting_bytes(fd):
    return int.from_bytes(fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"), "little")

if __name__ == "__main__":
    unittest.main()
