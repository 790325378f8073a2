"""The wish list menu on the real PWK.EXE: its four screens work on WISHFILE.DAT only."""

import unittest

from pwkterm import Drive, Session, start_catalogue, BLUE, MAGENTA, WHITE
from landmarks import DELETED, EDIT_TITLE, MAIN_MENU

COLLECTIONS = ["CDDATA.DAT", "CTDATA.DAT", "ALDATA.DAT", "ETDATA.DAT"]
DISCS = b"U2\r\nWAR\r\n"
MENU_TITLE = " Wish List Selection Screen"
# The arrows as a terminal in keypad mode sends them (the program switches it on).
DOWN, UP = "\x1bOB", "\x1bOA"


def open_wish_list(pwk):
    start_catalogue(pwk)
    pwk.press("w")
    pwk.wait_text(25, 2, MENU_TITLE)


class WishListMenu(unittest.TestCase):
    def setUp(self):
        self.drive = Drive(files={name: DISCS for name in COLLECTIONS})
        self.addCleanup(self.drive.cleanup)

    def assert_collections_untouched(self):
        for name in COLLECTIONS:
            self.assertEqual(self.drive.read(name), DISCS, name)

    def test_new_view_print_and_edit_all_use_the_wish_file(self):
        with Session(self.drive) as pwk:
            open_wish_list(pwk)
            pwk.expect(19, 7, "N", fg=BLUE, bg=MAGENTA)
            pwk.expect(20, 7, "ew entry", fg=WHITE, bg=MAGENTA)

            pwk.press("n")
            pwk.wait_text(3, 23, "Media: Wish List")
            pwk.type("pink floyd")
            pwk.press("Enter")
            pwk.type("animals")
            pwk.press("Enter", "s", "Esc")
            pwk.wait_text(25, 2, MENU_TITLE)
            self.assertEqual(self.drive.read("WISHFILE.DAT"), b"PINK FLOYD\r\nANIMALS\r\n")

            pwk.press("V")
            pwk.wait_text(3, 7, "PINK FLOYD")
            pwk.expect(34, 7, "ANIMALS")
            pwk.wait_text(59, 24, "Esc")
            pwk.press("Esc")
            pwk.wait_text(25, 2, MENU_TITLE)

            pwk.press("p")
            pwk.wait_until(lambda: b"in this collection." in self.drive.printed(), what="the printout")
            pwk.wait_text(25, 2, MENU_TITLE)
            printed = self.drive.printed()
            self.assertIn(b"PINK FLOYD    ANIMALS\r\n", printed)
            self.assertIn(b"There is a total of 1 Wish List entries in this collection.\r\n", printed)
            self.assertIn(b" Wish List Collection\r\n", printed)

            pwk.press("E")
            pwk.wait_text(*EDIT_TITLE)
            pwk.expect(5, 10, "Media Type: [Wish List]")
            pwk.type("animals")
            pwk.press("Enter")
            pwk.wait_text(7, 12, "rtist >> PINK FLOYD")
            pwk.press("d")
            pwk.wait_text(*DELETED)
            self.assertEqual(self.drive.read("WISHFILE.DAT"), b"")
            pwk.press("Esc")
            pwk.wait_text(25, 2, MENU_TITLE)

            pwk.press("0")
            pwk.wait_text(*MAIN_MENU)
            pwk.press("Esc")
            self.assertEqual(pwk.wait_exit(), 0)
        self.assert_collections_untouched()

    def test_down_arrow_starts_the_printout(self):
        self.drive.write("WISHFILE.DAT", b"ABBA\r\nVOULEZ-VOUS\r\n")
        with Session(self.drive) as pwk:
            open_wish_list(pwk)
            pwk.press(DOWN)
            pwk.wait_until(lambda: b"in this collection." in self.drive.printed(), what="the printout")
            self.assertIn(b"There is a total of 1 Wish List entries in this collection.",
                          self.drive.printed())
            pwk.wait_text(25, 2, MENU_TITLE)
            pwk.press("Esc")
            pwk.wait_text(*MAIN_MENU)

    def test_search_and_other_keys_only_repaint(self):
        self.drive.write("WISHFILE.DAT", b"ABBA\r\nVOULEZ-VOUS\r\n")
        with Session(self.drive) as pwk:
            open_wish_list(pwk)
            for key in ["s", "S", "1", "5", "9", "x", UP, "Del"]:
                pwk.press(key)
                pwk.settle()
                self.assertEqual(pwk.text(25, 2, len(MENU_TITLE)), MENU_TITLE, repr(key))
                self.assertEqual(pwk.text(20, 7, 8), "ew entry", repr(key))
            pwk.press("Esc")
            pwk.wait_text(*MAIN_MENU)
            pwk.press("Esc")
            self.assertEqual(pwk.wait_exit(), 0)
        self.assertEqual(self.drive.read("WISHFILE.DAT"), b"ABBA\r\nVOULEZ-VOUS\r\n")
        self.assertEqual(self.drive.printed(), b"")
        self.assert_collections_untouched()


if __name__ == "__main__":
    unittest.main()
