"""The owner profile on the real PWK.EXE: the first run, key I, and a save that fails."""

import os
import unittest

from pwkterm import Drive, Session, SET_UP_CONFIG, cp437, start_catalogue, BLUE, CYAN, LIGHT_GREY, YELLOW, Mount
from landmarks import NOTICE_PROMPT, WELCOME_PROMPT

MAIN_MENU = cp437(b"\xb5 MAIN MENU \xc6")
TITLE = "Initialization Menu"
TYPED = ["jane owner", "12 elm st", "springfield", "4b", "il", "62701"]
SAVED = b"JANE OWNER\r\n12 ELM ST\r\n4B\r\nSPRINGFIELD\r\nIL\r\n62701\r\n\xeb\r\n"


def pass_start_screens(pwk):
    pwk.wait_text(*NOTICE_PROMPT)
    pwk.press("Enter")
    pwk.wait_text(*WELCOME_PROMPT)
    pwk.press("Enter")


def fill_first_pass(pwk, values):
    """The six fields, then the choice bar, the same at the first run and from the menu."""
    pwk.wait_text(30, 2, TITLE)
    for value in values:
        pwk.type(value)
        pwk.press("Enter")
    pwk.wait_text(29, 23, "You must Save To Exit")
    pwk.wait_text(33, 18, "Save   Modify   >>>")


class FirstRun(unittest.TestCase):
    def test_empty_config_runs_the_menu_before_the_main_menu_once(self):
        with Drive(config=b"") as drive:
            with Session(drive) as pwk:
                pass_start_screens(pwk)
                pwk.expect(30, 2, TITLE, fg=BLUE, bg=LIGHT_GREY)
                # The clears set only a background: the title band's blanks keep the
                # welcome screen's yellow, the rest the title's blue.
                pwk.expect_block(1, 1, 80, 1, LIGHT_GREY, fg=YELLOW)
                pwk.expect_block(1, 4, 80, 4, BLUE, fg=BLUE)
                pwk.expect_block(18, 8, 64, 8, CYAN, fg=BLUE)
                fill_first_pass(pwk, TYPED)
                pwk.expect(25, 9, "JANE OWNER", bg=CYAN)
                pwk.expect(30, 13, "SPRINGFIELD", bg=CYAN)
                # Neither Esc nor 0 leaves before a save; the screen stays as it is.
                before = pwk.settle().display()
                pwk.press("Esc", "0")
                self.assertEqual(pwk.settle().display(), before)
                self.assertEqual(drive.read("CONFIG.DAT"), b"")
                pwk.press("s")
                pwk.wait_text(10, 24, "= Exit")
                self.assertEqual(drive.read("CONFIG.DAT"), SAVED)
                pwk.press("x", "Esc")
                pwk.wait_text(34, 6, MAIN_MENU)
                pwk.press("Esc")
                self.assertEqual(pwk.wait_exit(), 0)
            with Session(drive) as pwk:
                pass_start_screens(pwk)
                pwk.wait_text(34, 6, MAIN_MENU)
                self.assertNotIn(TITLE, pwk.display())
                pwk.press("0")
                self.assertEqual(pwk.wait_exit(), 0)
            self.assertEqual(drive.read("CONFIG.DAT"), SAVED)


class FromTheMainMenu(unittest.TestCase):
    def test_key_i_starts_with_empty_fields_and_modify_keeps_the_case(self):
        with Drive(config=SET_UP_CONFIG) as drive, Session(drive) as pwk:
            start_catalogue(pwk)
            pwk.press("i")
            pwk.wait_text(30, 2, TITLE)
            pwk.settle()
            self.assertEqual(pwk.text(25, 9, 26), " " * 26)
            fill_first_pass(pwk, ["new owner", "", "", "", "", ""])
            pwk.press("m", "t")
            pwk.type("ny")
            pwk.press("Enter")
            pwk.wait_text(26, 15, "ny ")
            pwk.press("m", "Z")
            pwk.type("k1a0b")
            pwk.press("Enter", "S")
            pwk.wait_text(10, 24, "= Exit")
            pwk.press("0")
            pwk.wait_text(34, 6, MAIN_MENU)
            self.assertEqual(drive.read("CONFIG.DAT"),
                             b"NEW OWNER\r\n\r\n\r\n\r\nny\r\nk1a0b\r\n\xeb\r\n")
            pwk.press("Esc")
            self.assertEqual(pwk.wait_exit(), 0)

    def test_esc_or_0_at_the_choice_bar_leaves_without_saving(self):
        # A file written elsewhere, without the last line end: not one byte may change.
        kept = SET_UP_CONFIG[:-2]
        for key in ("Esc", "0"):
            with self.subTest(key=key), Drive(config=kept) as drive, Session(drive) as pwk:
                start_catalogue(pwk)
                pwk.press("i")
                fill_first_pass(pwk, [""] * 6)
                pwk.press(key)
                pwk.wait_text(34, 6, MAIN_MENU)
                self.assertEqual(drive.read("CONFIG.DAT"), kept)
                pwk.press("Esc")
                self.assertEqual(pwk.wait_exit(), 0)
                self.assertEqual(drive.read("CONFIG.DAT"), kept)

    def test_read_only_config_at_save_stops_with_005_and_keeps_the_old_file(self):
        with Drive(config=SET_UP_CONFIG) as drive:
            Mount(self, drive.pwk).read_only()
            with Session(drive) as pwk:
                start_catalogue(pwk)
                pwk.press("i")
                fill_first_pass(pwk, TYPED)
                pwk.press("s")
                self.assertEqual(pwk.wait_exit(), 5)
                self.assertRegex(pwk.output(), r"Runtime error 005 at [0-9A-F]{4}:[0-9A-F]{4}\.")
            self.assertEqual(drive.read("CONFIG.DAT"), SET_UP_CONFIG)
            self.assertEqual(sorted(os.listdir(drive.pwk)),
                             sorted(["CDDATA.DAT", "ETDATA.DAT", "CTDATA.DAT", "ALDATA.DAT",
                                     "CONFIG.DAT", "WISHFILE.DAT"]))

    def test_missing_config_at_start_stops_with_002(self):
        with Drive(config=SET_UP_CONFIG) as drive:
            os.remove(drive.path("CONFIG.DAT"))
            with Session(drive) as pwk:
                pass_start_screens(pwk)
                self.assertEqual(pwk.wait_exit(), 2)
                self.assertIn("Runtime error 002 at ", pwk.output())


if __name__ == "__main__":
    unittest.main()
