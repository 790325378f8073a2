"""The programs started at the dates that stress their screens: the longest weekday and
month names, a leap day, and a second before and after the turn of the year. Each reads the
date once at its start and keeps it: the screens and the printout drawn after the clock
has passed midnight still show the start's date."""

import datetime
import os
import unittest

from pwkterm import (BLACK, BLUE, DIST, WHITE, Drive, ScreenAssertions, Session, SettableClock,
                     cp437, date_line, start_catalogue)
from test_collections import form_model, menu_model, view_model
from test_installer import HIT_ANY_KEY, QUESTION
from test_printout import DISCS, expected_listing
from test_startup import main_menu_screen
from landmarks import ALBUM_MENU_TITLE, EDIT_TITLE, MAIN_MENU, MENU_TITLE

D = datetime.datetime
# When the programs start (the clock stands there until the date is on the screen), where
# the clock goes then, and whether every screen that shows the date is looked at.
DATES = [
    # Wednesday, September 29: the longest date, 29 cells
    (D(2027, 9, 29, 23, 59, 59), D(2027, 9, 30, 0, 0, 1), True),
    (D(2028, 2, 29, 10, 0, 0), D(2028, 2, 29, 10, 0, 5), False),  # a leap day
    (D(2026, 12, 31, 23, 59, 59), D(2027, 1, 1, 0, 0, 1), False),  # the last second of a year
    (D(2027, 1, 1, 0, 0, 1), D(2027, 1, 1, 0, 0, 5), False),  # just after midnight
]
ALBUMS = b"ABBA\r\nWATERLOO\r\n"


def printed(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return b""


class StartDate(ScreenAssertions, unittest.TestCase):

    def assertDateRow(self, session, column, row, day, fg, bg):
        """The row holds the date at column in fg on bg and blanks on bg everywhere else."""
        session.wait_text(column, row, date_line(day))
        expected = " " * (column - 1) + date_line(day)
        expected += " " * (session.screen.columns - len(expected))
        for x, ch in enumerate(expected, 1):
            got_ch, got_fg, got_bg, _ = session.cell(x, row)
            if got_ch != ch or got_bg != bg or (ch != " " and got_fg != fg):
                self.fail("(%d,%d): got %r fg %d bg %d, expected %r fg %d bg %d; screen:\n%s"
                          % (x, row, got_ch, got_fg, got_bg, ch, fg, bg, session.display()))

    def test_the_catalogue_keeps_the_date_of_its_start(self):
        for start, then, every_screen in DATES:
            with self.subTest(start=start), Drive(files={"CDDATA.DAT": DISCS,
                                                         "ALDATA.DAT": ALBUMS}) as drive:
                clock = SettableClock(drive.base, start)
                spooled = os.path.join(drive.base, "spooled")
                clock_seen = os.path.join(drive.base, "clock_seen")
                printer = "|date '+%%F %%T' >%s; cat >%s" % (clock_seen, spooled)
                with Session(drive, clock=clock, env={"PWK_PRINTER": printer}) as pwk:
                    start_catalogue(pwk)
                    self.assertScreen(pwk, main_menu_screen(start))
                    clock.run_from(then)
                    pwk.press("d")
                    self.assertScreen(pwk, menu_model("Compact Disc", start), cursor=(1, 23))
                    pwk.press("p")
                    listing = expected_listing(start)
                    pwk.wait_until(lambda: printed(spooled).endswith(listing[-100:]),
                                   what="the end of the listing")
                    self.assertEqual(printed(spooled), listing)
                    with open(clock_seen) as f:  # the spooler's clock: past `then`
                        self.assertGreaterEqual(f.read().strip(), then.strftime("%Y-%m-%d %H:%M:%S"))
                    pwk.wait_text(*MENU_TITLE)
                    if every_screen:
                        self.look_at_the_other_screens(pwk, start)
                    pwk.press("Esc")
                    self.assertScreen(pwk, main_menu_screen(start))
                    pwk.press("Esc")
                    self.assertEqual(pwk.wait_exit(), 0)
                self.assertEqual(drive.read("CDDATA.DAT"), DISCS)

    def look_at_the_other_screens(self, pwk, day):
        """From the Compact Disc menu back to it: data entry, edit, view, wish list, graph."""
        pwk.press("n")
        self.assertScreen(pwk, form_model("Compact Disc", day), cursor=(28, 11))
        pwk.press("Enter", "Enter", "Esc", "Esc")
        pwk.wait_text(*MENU_TITLE)
        pwk.press("e")
        pwk.wait_text(*EDIT_TITLE)
        self.assertDateRow(pwk, 7, 25, day, WHITE, BLACK)
        pwk.press("Enter")
        pwk.wait_text(31, 12, "No Match Found!!!")
        self.assertDateRow(pwk, 7, 25, day, WHITE, BLACK)
        pwk.press("Esc")
        pwk.wait_text(*MENU_TITLE)
        pwk.press("Esc")
        pwk.wait_text(*MAIN_MENU)
        pwk.press("a")
        pwk.wait_text(*ALBUM_MENU_TITLE)
        pwk.press("v")
        self.assertScreen(pwk, view_model("Album", [("ABBA", "WATERLOO")], "end", day))
        pwk.press("Esc")
        pwk.wait_text(*ALBUM_MENU_TITLE)
        pwk.press("Esc")
        pwk.wait_text(*MAIN_MENU)
        pwk.press("w")
        pwk.wait_text(25, 2, " Wish List Selection Screen")
        self.assertDateRow(pwk, 7, 25, day, WHITE, BLACK)
        pwk.press("Esc")
        pwk.wait_text(*MAIN_MENU)
        pwk.press("g")
        pwk.wait_text(13, 2, "Graphical Representation of Entire Platterwick")
        self.assertDateRow(pwk, 28, 4, day, WHITE, BLUE)
        pwk.press("Enter")
        pwk.wait_text(*MAIN_MENU)
        pwk.press("d")
        pwk.wait_text(*MENU_TITLE)

    def test_the_installer_keeps_the_date_of_its_start(self):
        for start, then, _ in DATES:
            with self.subTest(start=start), Drive(make_pwk=False) as drive:
                clock = SettableClock(drive.base, start)
                with Session(drive, program="INSTALL.EXE", cwd=DIST, clock=clock) as s:
                    s.wait_text(18, 8, QUESTION)
                    self.assertDateRow(s, 7, 25, start, WHITE, BLACK)
                    clock.run_from(then)
                    s.press("c")
                    s.wait_text(28, 20, HIT_ANY_KEY, timeout=10)
                    self.assertDateRow(s, 7, 25, start, WHITE, BLACK)
                    s.press("x")
                    self.assertEqual(s.wait_exit(), 0)
                # The copies made by the interpreter under the same clock.
                self.assertIn("PWK.EXE", os.listdir(drive.pwk))


if __name__ == "__main__":
    unittest.main()
