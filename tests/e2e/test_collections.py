"""The collection menu, data entry and the view, on the real PWK.EXE in a terminal."""

import os
import subprocess
import unittest

from pwkterm import BLACK, BLUE, CYAN, RED, WHITE, Drive, Session, cp437, start_catalogue

MENU_TITLE = (32, 2, "Compact Disc Collection ")
FORM_TITLE = (30, 2, " Data Entry Screen")
CHOICE_BAR = (3, 24, "Save  Esc = Abort ")
NEXT_PROMPT = (3, 24, "Esc = Exit    any key for another entry... ")
PAGE_PROMPT = (3, 24, "Escape = Exit  Continue")
END_PROMPT = (55, 24, "Hit Esc to Exit...")


def entries(count, artist="ARTIST"):
    return b"".join(b"%s %d\r\nTITLE %d\r\n" % (artist.encode(), i, i) for i in range(1, count + 1))


def open_collection(pwk, key="D"):
    start_catalogue(pwk)
    pwk.press(key)
    pwk.wait_text(*MENU_TITLE)
    return pwk


def enter(pwk, artist, title):
    """From the collection menu: N, then both fields; leaves the choice bar up."""
    pwk.press("N")
    pwk.wait_text(7, 11, "Enter Artists name > ")
    pwk.type(artist)
    pwk.press("Enter")
    pwk.wait_text(7, 12, "Enter Title > ")
    pwk.type(title)
    pwk.press("Enter")
    pwk.wait_text(*CHOICE_BAR)


def leave(pwk):
    """From the collection menu to the end of the program."""
    pwk.press("Esc")
    pwk.wait_text(34, 6, cp437(b"\xb5 MAIN MENU \xc6"))
    pwk.press("Esc")
    return pwk.wait_exit()


class Mount:
    """A tmpfs over the drive's PWK directory, holding the given files; skips without root."""

    def __init__(self, test, drive, files, size="64k"):
        self.dir = drive.pwk
        result = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=" + size, "tmpfs", self.dir],
                                capture_output=True)
        if result.returncode != 0:
            test.skipTest("mounting a tmpfs was refused: " + result.stderr.decode().strip())
        test.addCleanup(subprocess.run, ["umount", "-l", self.dir], capture_output=True)
        for name, data in files.items():
            drive.write(name, data)

    def read_only(self, test):
        result = subprocess.run(["mount", "-o", "remount,ro", self.dir], capture_output=True)
        if result.returncode != 0:
            test.skipTest("remounting read-only was refused: " + result.stderr.decode().strip())

    def fill(self):
        """Takes every free block, so the next block any file needs is refused."""
        with open(os.path.join(self.dir, "FILLER"), "wb", buffering=0) as f:
            try:
                while True:
                    f.write(b"\0" * 512)
            except OSError:
                pass


class DataEntry(unittest.TestCase):
    def setUp(self):
        self.drive = Drive()
        self.addCleanup(self.drive.cleanup)

    def session(self):
        pwk = Session(self.drive)
        self.addCleanup(pwk.close)
        return open_collection(pwk)

    def test_typed_text_shows_as_typed_and_is_stored_upper_cased(self):
        pwk = self.session()
        enter(pwk, "beatles", "abbey road")
        pwk.expect(28, 11, "beatles", fg=WHITE, bg=CYAN)
        pwk.expect(20, 12, "abbey road", fg=WHITE, bg=CYAN)
        pwk.expect(3, 24, "S", fg=RED, bg=BLACK)
        pwk.press("S")
        pwk.wait_text(*NEXT_PROMPT)
        self.assertEqual(self.drive.read("CDDATA.DAT"), b"BEATLES\r\nABBEY ROAD\r\n")
        pwk.press("Esc")
        pwk.wait_text(*MENU_TITLE)
        pwk.expect(24, 10, "New Compact Disc Entry.")
        self.assertEqual(leave(pwk), 0)

    def test_forty_typed_characters_store_the_first_thirty(self):
        pwk = self.session()
        forty = "abcdefghijklmnopqrstuvwxyz0123456789wxyz"
        enter(pwk, forty, "t")
        pwk.expect(28, 11, forty[:30] + " " * 13)
        pwk.press("s")
        pwk.wait_text(*NEXT_PROMPT)
        self.assertEqual(self.drive.read("CDDATA.DAT"), forty[:30].upper().encode() + b"\r\nT\r\n")
        pwk.press("Esc")
        pwk.wait_text(*MENU_TITLE)
        self.assertEqual(leave(pwk), 0)

    def test_esc_at_the_choice_bar_writes_nothing(self):
        self.drive.write("CDDATA.DAT", b"ABBA\r\nWATERLOO\r\n")
        pwk = self.session()
        enter(pwk, "queen", "jazz")
        pwk.press("Esc")
        pwk.wait_text(*NEXT_PROMPT)
        self.assertEqual(self.drive.read("CDDATA.DAT"), b"ABBA\r\nWATERLOO\r\n")
        pwk.press("Esc")
        pwk.wait_text(*MENU_TITLE)
        self.assertEqual(leave(pwk), 0)

    def test_del_at_the_choice_bar_saves(self):
        self.drive.write("CDDATA.DAT", b"ABBA\r\nWATERLOO\r\n")
        pwk = self.session()
        enter(pwk, "queen", "jazz")
        pwk.press("Del")  # 0, then 83: the code of S
        pwk.wait_text(*NEXT_PROMPT)
        self.assertEqual(self.drive.read("CDDATA.DAT"), b"ABBA\r\nWATERLOO\r\nQUEEN\r\nJAZZ\r\n")
        pwk.press("Esc")
        pwk.wait_text(*MENU_TITLE)
        self.assertEqual(leave(pwk), 0)

    def test_any_key_but_esc_starts_a_new_pass_with_an_empty_form(self):
        pwk = self.session()
        enter(pwk, "queen", "jazz")
        pwk.press("S")
        pwk.wait_text(*NEXT_PROMPT)
        pwk.press("Enter")
        pwk.wait_text(3, 24, " " * 20)
        pwk.expect(7, 11, "Enter Artists name > " + " " * 43, bg=CYAN)
        pwk.expect(7, 12, " " * 64, bg=CYAN)
        self.assertEqual(pwk.cursor(), (28, 11))
        pwk.type("kiss")
        pwk.press("Enter")
        pwk.wait_text(7, 12, "Enter Title > ")
        pwk.type("alive")
        pwk.press("Enter")
        pwk.wait_text(*CHOICE_BAR)
        pwk.press("S")
        pwk.wait_text(*NEXT_PROMPT)
        self.assertEqual(self.drive.read("CDDATA.DAT"), b"QUEEN\r\nJAZZ\r\nKISS\r\nALIVE\r\n")
        pwk.press("Esc")
        pwk.wait_text(*MENU_TITLE)
        self.assertEqual(leave(pwk), 0)

    def test_a_collection_of_500_refuses_the_501st(self):
        full = entries(500)
        self.drive.write("CDDATA.DAT", full)
        pwk = self.session()
        pwk.press("N")
        pwk.wait_text(7, 11, "This collection is full: it holds 500 entries, the most it can.")
        pwk.wait_text(*NEXT_PROMPT)
        pwk.type("x")  # another pass is refused the same way
        pwk.wait_text(7, 12, "Delete an entry with the Edit screen before adding a new one.")
        pwk.press("Esc")
        pwk.wait_text(*MENU_TITLE)
        self.assertEqual(self.drive.read("CDDATA.DAT"), full)
        self.assertEqual(leave(pwk), 0)


class View(unittest.TestCase):
    def setUp(self):
        self.drive = Drive()
        self.addCleanup(self.drive.cleanup)

    def view(self, data):
        self.drive.write("CDDATA.DAT", data)
        pwk = Session(self.drive)
        self.addCleanup(pwk.close)
        open_collection(pwk)
        pwk.press("V")
        pwk.wait_text(33, 2, "View Collection")
        return pwk

    def test_the_order_by_the_first_two_characters(self):
        artists = [b"ACE", b"ABC", b"AC/DC", b"ABBA", b"1910", b"(HED)", b" LEAD", b"X", b"XTC",
                   b"", b"abba", b"^HAT"]
        pwk = self.view(b"".join(a + b"\r\nT%d\r\n" % i for i, a in enumerate(artists, 1)))
        pwk.wait_text(*END_PROMPT)
        shown = [pwk.text(34, row, 3).strip() for row in range(7, 17)]
        self.assertEqual(shown, ["T10", "T7", "T6", "T5", "T2", "T4", "T1", "T3", "T8", "T9"])
        pwk.expect(3, 7 + 10, " " * 10, bg=BLACK)
        pwk.press("Esc")
        pwk.wait_text(*MENU_TITLE)
        self.assertEqual(leave(pwk), 0)

    def test_sixteen_fill_a_page_without_a_prompt(self):
        pwk = self.view(entries(16))
        pwk.wait_text(*END_PROMPT)
        pwk.expect(3, 22, "ARTIST 16", fg=WHITE, bg=BLACK)
        pwk.expect(34, 22, "TITLE 16", fg=WHITE, bg=BLACK)
        pwk.expect(59, 24, "Esc", fg=RED, bg=BLUE)
        pwk.press("Esc")
        pwk.wait_text(*MENU_TITLE)
        self.assertEqual(leave(pwk), 0)

    def test_the_seventeenth_brings_the_prompt_and_continue_shows_it_alone(self):
        pwk = self.view(entries(17, "SAME"))
        pwk.wait_text(*PAGE_PROMPT)
        pwk.expect(3, 24, "Esc", fg=RED, bg=BLUE)
        pwk.expect(18, 24, "C", fg=RED, bg=BLUE)
        pwk.expect(3, 22, "SAME 16")
        pwk.press("c")
        pwk.wait_text(*END_PROMPT)
        pwk.expect(3, 7, "SAME 17", fg=WHITE, bg=BLACK)
        pwk.expect(2, 8, " " * 78, bg=BLACK)
        pwk.expect(2, 22, " " * 78, bg=BLACK)
        pwk.press("Esc")
        pwk.wait_text(*MENU_TITLE)
        self.assertEqual(leave(pwk), 0)

    def test_escape_at_a_page_prompt_empties_the_list(self):
        pwk = self.view(entries(40))
        pwk.wait_text(*PAGE_PROMPT)
        pwk.press("Esc")
        pwk.wait_text(*END_PROMPT)
        for row in range(7, 23):
            pwk.expect(2, row, " " * 78, bg=BLACK)
        pwk.press("Esc")
        pwk.wait_text(*MENU_TITLE)
        self.assertEqual(leave(pwk), 0)

    def test_an_empty_collection_shows_the_end_prompt(self):
        pwk = self.view(b"")
        pwk.wait_text(*END_PROMPT)
        pwk.expect(2, 7, " " * 78, bg=BLACK)
        pwk.expect(3, 23, "Media: Compact Disc")
        pwk.press("x")  # only Esc leaves
        pwk.settle()
        pwk.expect(*END_PROMPT)
        pwk.press("Esc")
        pwk.wait_text(*MENU_TITLE)
        self.assertEqual(leave(pwk), 0)


class Faults(unittest.TestCase):
    def setUp(self):
        self.drive = Drive()
        self.addCleanup(self.drive.cleanup)

    def session(self):
        pwk = Session(self.drive)
        self.addCleanup(pwk.close)
        return open_collection(pwk)

    def assert_stopped(self, pwk, number):
        self.assertEqual(pwk.wait_exit(), number)
        self.assertIn("Runtime error %03d at " % number, pwk.output())

    def test_a_missing_collection_file_stops_with_002(self):
        for key in ("V", "N"):
            with self.subTest(key=key):
                if os.path.exists(self.drive.path("CDDATA.DAT")):
                    os.remove(self.drive.path("CDDATA.DAT"))
                pwk = self.session()
                pwk.press(key)
                self.assert_stopped(pwk, 2)
                self.assertFalse(os.path.exists(self.drive.path("CDDATA.DAT")))

    def test_a_read_only_file_at_save_stops_with_005_and_stays(self):
        for old in (b"ABBA\r\nWATERLOO\r\n", b"\r\n"):  # appended to, or made anew
            with self.subTest(old=old):
                drive = Drive()
                self.addCleanup(drive.cleanup)
                files = {name: drive.read(name) for name in os.listdir(drive.pwk)}
                files["CDDATA.DAT"] = old
                mount = Mount(self, drive, files)
                mount.read_only(self)
                pwk = Session(drive)
                self.addCleanup(pwk.close)
                open_collection(pwk)
                enter(pwk, "queen", "jazz")
                pwk.press("S")
                self.assert_stopped(pwk, 5)
                self.assertEqual(drive.read("CDDATA.DAT"), old)

    def test_a_full_disk_during_a_save_stops_with_101_and_keeps_the_old_bytes(self):
        # A file of whole blocks needs a new block for any byte more; "\r\n" is made anew
        # through a temporary file.
        block = entries(200)[:4096 - 2] + b"\r\n"
        for old in (block, b"\r\n"):
            with self.subTest(size=len(old)):
                drive = Drive()
                self.addCleanup(drive.cleanup)
                files = {name: drive.read(name) for name in os.listdir(drive.pwk)}
                files["CDDATA.DAT"] = old
                mount = Mount(self, drive, files, size="64k")
                mount.fill()
                pwk = Session(drive)
                self.addCleanup(pwk.close)
                open_collection(pwk)
                enter(pwk, "queen", "jazz")
                pwk.press("S")
                self.assert_stopped(pwk, 101)
                self.assertEqual(drive.read("CDDATA.DAT"), old)
                self.assertEqual(sorted(os.listdir(drive.pwk)), sorted(list(files) + ["FILLER"]))


if __name__ == "__main__":
    unittest.main()
