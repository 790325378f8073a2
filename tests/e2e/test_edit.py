"""Edit and delete on the real PWK.EXE: the file it writes, and how a failed write ends."""

import os
import unittest

from pwkterm import Drive, Session, open_edit, start_catalogue, LIGHT_GREY, RED, WHITE, Mount
from landmarks import DELETED, EDIT_TITLE, SAVED

THREE = b"ABBA\r\nWATERLOO\r\nQUEEN\r\nINNUENDO\r\nU2\r\nWAR\r\n"


def entries(count):
    return b"".join(b"ARTIST %d\r\nTITLE %d\r\n" % (i, i) for i in range(1, count + 1))


class EditFlows(unittest.TestCase):
    def test_title_edit_is_saved_and_the_screen_says_so(self):
        with Drive(files={"CDDATA.DAT": THREE}) as drive, Session(drive) as pwk:
            open_edit(pwk, "innuendo")
            pwk.press("t")
            pwk.type("the miracle")
            pwk.press("Enter")
            pwk.expect(15, 16, "THE MIRACLE")
            pwk.press("s")
            pwk.expect(26, 8, "<< Changes have been Saved >>", fg=WHITE, bg=RED, blink=True)
            pwk.expect(1, 23, "Esc", fg=RED)
            self.assertEqual(drive.read("CDDATA.DAT"),
                             b"ABBA\r\nWATERLOO\r\nQUEEN\r\nTHE MIRACLE\r\nU2\r\nWAR\r\n")
            pwk.press("Esc")
            pwk.wait_text(32, 2, "Compact Disc Collection")
            pwk.press("Esc", "Esc")
            self.assertEqual(pwk.wait_exit(), 0)

    def test_delete_then_save_writes_the_entry_back(self):
        with Drive(files={"CDDATA.DAT": THREE}) as drive, Session(drive) as pwk:
            open_edit(pwk, "waterloo")
            pwk.press("d")
            pwk.wait_text(*DELETED)
            self.assertEqual(drive.read("CDDATA.DAT"), THREE[len(b"ABBA\r\nWATERLOO\r\n"):])
            pwk.press("s")
            pwk.wait_text(*SAVED)
            self.assertEqual(drive.read("CDDATA.DAT"), THREE)
            pwk.press("Esc")
            pwk.wait_text(32, 2, "Compact Disc Collection")

    def test_entries_past_the_500th_are_kept(self):
        many = entries(640)
        with Drive(files={"CDDATA.DAT": many}) as drive, Session(drive) as pwk:
            open_edit(pwk, "title 2")
            pwk.press("a")
            pwk.type("new")
            pwk.press("Enter", "s")
            pwk.wait_text(*SAVED)
            self.assertEqual(drive.read("CDDATA.DAT"), many.replace(b"ARTIST 2\r\n", b"NEW\r\n", 1))
            pwk.press("d")
            pwk.wait_text(*DELETED)
            self.assertEqual(drive.read("CDDATA.DAT"), many.replace(b"ARTIST 2\r\nTITLE 2\r\n", b""))


class TitleBand(unittest.TestCase):
    def test_cleared_in_the_white_both_menus_leave(self):
        # The clear sets only the background; the red is the title's own.
        for menu_key, menu_title in (("d", (32, 2, "Compact Disc")), ("w", (25, 2, " Wish List"))):
            with self.subTest(menu=menu_key), Drive(files={"CDDATA.DAT": THREE}) as drive, \
                    Session(drive) as pwk:
                start_catalogue(pwk)
                pwk.press(menu_key)
                pwk.wait_text(*menu_title)
                pwk.press("e")
                pwk.wait_text(*EDIT_TITLE)
                pwk.expect(35, 2, "Edit Screen", fg=RED, bg=LIGHT_GREY)
                pwk.expect(2, 2, " " * 33, fg=WHITE, bg=LIGHT_GREY)
                pwk.expect(46, 2, " " * 34, fg=WHITE, bg=LIGHT_GREY)


class FailedWrites(unittest.TestCase):
    def stopped(self, drive, pwk, key, code):
        with open(drive.path("CDDATA.DAT"), "rb") as f:
            before = f.read()
        pwk.press(key)
        self.assertEqual(pwk.wait_exit(), code)
        self.assertIn("Runtime error %03d at " % code, pwk.output())
        self.assertEqual(drive.read("CDDATA.DAT"), before)

    def test_read_only_file_stops_with_5_and_keeps_its_bytes(self):
        for key in ("s", "d"):
            with self.subTest(key=key), Drive(files={"CDDATA.DAT": THREE}) as drive, \
                    Mount(self, drive.pwk, size="1m") as mounted:
                mounted.read_only()
                with Session(drive) as pwk:
                    open_edit(pwk, "war")
                    self.stopped(drive, pwk, key, 5)
                self.assertEqual(drive.read("CDDATA.DAT"), THREE)

    def test_full_disk_stops_with_101_and_keeps_the_old_file(self):
        big = entries(1500)
        for key in ("s", "d"):
            with self.subTest(key=key), Drive(files={"CDDATA.DAT": big}) as drive, \
                    Mount(self, drive.pwk) as mounted:
                mounted.fill()
                with Session(drive) as pwk:
                    open_edit(pwk, "title 1")
                    self.stopped(drive, pwk, key, 101)
                self.assertEqual(drive.read("CDDATA.DAT"), big)
                self.assertEqual(sorted(os.listdir(drive.pwk)),
                                 sorted(["ALDATA.DAT", "CDDATA.DAT", "CONFIG.DAT", "CTDATA.DAT",
                                         "ETDATA.DAT", "FILLER", "WISHFILE.DAT", ".pwk-lock"]))


if __name__ == "__main__":
    unittest.main()
