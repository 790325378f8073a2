"""The collection graph on the real PWK.EXE: bars and totals of the four files."""

import os
import unittest

from pwkterm import Drive, Session, start_catalogue, BLUE, GREEN, MAGENTA, YELLOW

SHADE = "\u2593"
MAIN_MENU = "\u2561 MAIN MENU \u255e"


def entries(count):
    return b"".join(b"ARTIST\r\nTITLE %d\r\n" % i for i in range(1, count + 1))


class CollectionGraph(unittest.TestCase):
    def test_bars_and_totals_then_enter_returns(self):
        files = {"CDDATA.DAT": entries(37), "CTDATA.DAT": entries(5), "ALDATA.DAT": b"",
                 "ETDATA.DAT": entries(612), "WISHFILE.DAT": entries(90)}
        with Drive(files=files) as drive, Session(drive) as pwk:
            start_catalogue(pwk)
            pwk.press("g")
            pwk.wait_text(13, 2, "Graphical Representation of Entire Platterwick")
            pwk.expect(31, 5, "<Enter> to Continue.", fg=MAGENTA, bg=BLUE, blink=True)
            pwk.expect(1, 9, " Compact Discs  \u2551", fg=GREEN, bg=BLUE)
            bars = {9: 4, 11: 1, 13: 0, 15: 50}
            for row, cells in bars.items():
                pwk.expect(18, row, SHADE * cells + " " * (63 - cells), bg=BLUE)
                if cells:
                    pwk.expect(18, row, SHADE * cells, fg=YELLOW)
            pwk.expect(13, 17, "     ----50---100--150--200--250--300--350--400--450--500--", fg=GREEN)
            pwk.expect(23, 20, "Total number of Compact Discs : 37", fg=YELLOW, bg=BLUE)
            pwk.expect(23, 21, "Total number of Cassette Tapes: 5")
            pwk.expect(23, 22, "Total number of Albums        : 0")
            pwk.expect(23, 23, "Total number of 8-Track Tapes : 612")
            pwk.expect(23, 25, "Total CDs,Cassettes,Albums,8-Tracks = 654 ")
            pwk.press("Esc", "x", "0")
            pwk.settle()
            pwk.expect(13, 2, "Graphical Representation of Entire Platterwick")
            pwk.press("Enter")
            pwk.wait_text(34, 6, MAIN_MENU)
            pwk.press("Esc")
            self.assertEqual(pwk.wait_exit(), 0)
            self.assertEqual(drive.read("WISHFILE.DAT"), entries(90))

    def test_missing_file_stops_with_2_over_the_main_menu(self):
        with Drive() as drive:
            os.remove(drive.path("CTDATA.DAT"))
            with Session(drive) as pwk:
                start_catalogue(pwk)
                pwk.press("G")
                self.assertEqual(pwk.wait_exit(), 2)
                self.assertRegex(pwk.output(), r"Runtime error 002 at [0-9A-F]{4}:[0-9A-F]{4}\.")
                self.assertIn("MAIN MENU", pwk.output())
                self.assertNotIn("Entire Platterwick", pwk.output())


if __name__ == "__main__":
    unittest.main()
