"""The collection menu, data entry and the view, on the real PWK.EXE in a terminal."""

import os
import time
import unittest


import pwkterm
from pwkterm import (BLACK, BLUE, CYAN, GREEN, LIGHT_GREY, RED, WHITE, YELLOW, Drive, Mount, ScreenAssertions,
                     ScreenModel, Session, cp437, date_line, start_catalogue)
from landmarks import (ALBUM_MENU_TITLE, ARTIST_PROMPT, CHOICE_BAR, END_PROMPT, MAIN_MENU,
                       MENU_TITLE, NEXT_PROMPT, PAGE_PROMPT, TITLE_PROMPT)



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
    pwk.wait_text(*ARTIST_PROMPT)
    pwk.type(artist)
    pwk.press("Enter")
    pwk.wait_text(*TITLE_PROMPT)
    pwk.type(title)
    pwk.press("Enter")
    pwk.wait_text(*CHOICE_BAR)


def leave(pwk):
    """From the collection menu to the end of the program."""
    pwk.press("Esc")
    pwk.wait_text(*MAIN_MENU)
    pwk.press("Esc")
    return pwk.wait_exit()


def menu_model(name, day=None):
    model = (ScreenModel().clear(1, 1, 80, 3, BLUE, LIGHT_GREY).frame(1, 1, 79, 2, BLUE, LIGHT_GREY)
             .text(32, 2, name + " Collection ", BLUE, LIGHT_GREY)
             .clear(1, 4, 80, 25, WHITE, BLUE)
             .clear(15, 6, 66, 19, WHITE, CYAN).frame(15, 6, 66, 19, WHITE, CYAN))
    for row, letter, rest in ((10, "N", "ew %s Entry."), (12, "S", "earch for a Specific %s"),
                              (14, "V", "iew ALL %ss [Artist & Title]"),
                              (16, "P", "rint ALL %ss [Artist & Title]"),
                              (18, "E", "dit %ss [Artist & Title]")):
        model.text(25, row, rest % name, WHITE, CYAN).text(24, row, letter, RED, CYAN)
    return (model.text(16, 21, "(Make Selection by entering the Highlighted Letter)", WHITE, BLUE)
            .clear(1, 23, 80, 25, WHITE, BLACK).text(1, 23, "Esc", RED, BLACK)
            .text(5, 23, "= Exit", WHITE, BLACK).text(7, 25, date_line(day), WHITE, BLACK))


def form_model(name, day=None):
    return (ScreenModel().clear(1, 1, 80, 3, BLUE, LIGHT_GREY).frame(1, 1, 79, 2, BLUE, LIGHT_GREY)
            .text(30, 2, " Data Entry Screen", BLUE, LIGHT_GREY)
            .clear(1, 4, 80, 25, BLUE, BLUE)
            .clear(5, 10, 75, 12, BLUE, CYAN).frame(5, 10, 75, 12, BLUE, CYAN)
            .clear(5, 15, 75, 19, WHITE, GREEN).frame(5, 15, 75, 19, WHITE, GREEN)
            .text(7, 16, "[*]", WHITE, GREEN, blink=True)
            .text(13, 16, "To avoid operational errors, only enter letter characters or",
                  WHITE, GREEN)
            .text(6, 17, "numbers when entering the Artists NAME! Do NOT use punctuation marks",
                  WHITE, GREEN)
            .text(6, 18, "or any other symbols. Make sure you hit ENTER after your entry.",
                  WHITE, GREEN)
            .clear(1, 23, 80, 25, WHITE, BLACK).text(7, 25, date_line(day), WHITE, BLACK)
            .text(3, 23, "Media: " + name, YELLOW, BLACK)
            .text(7, 11, "Enter Artists name > ", BLUE, CYAN))


def choice_bar_model(name, artist, title):
    return (form_model(name).text(28, 11, artist, WHITE, CYAN)
            .text(7, 12, "Enter Title > ", BLUE, CYAN).text(20, 12, title, WHITE, CYAN)
            .clear(1, 24, 58, 24, WHITE, BLACK).text(3, 24, "S", RED, BLACK)
            .text(4, 24, "ave", WHITE, BLACK).text(9, 24, "Esc", RED, BLACK)
            .text(13, 24, "= Abort ", WHITE, BLACK))


def next_entry_model(name, artist, title):
    return (choice_bar_model(name, artist, title).clear(1, 24, 58, 24, WHITE, BLACK)
            .text(3, 24, "Esc", RED, BLACK).text(7, 24, "= Exit", WHITE, BLACK)
            .text(17, 24, "any key for another entry... ", WHITE, BLACK))


def view_model(name, listed, prompt, day=None):
    model = (ScreenModel().clear(1, 1, 80, 3, BLUE, LIGHT_GREY)
             .text(33, 2, "View Collection", BLUE, LIGHT_GREY)
             .clear(1, 4, 80, 25, YELLOW, BLUE).text(3, 23, "Media: " + name, YELLOW, BLUE)
             .text(3, 5, "Artist Name", YELLOW, BLUE).text(34, 5, name + " Title", YELLOW, BLUE)
             .text(3, 25, date_line(day), YELLOW, BLUE).frame(1, 4, 79, 5, YELLOW, BLUE)
             .clear(2, 7, 79, 22, WHITE, BLACK))
    for row, (artist, title) in enumerate(listed, 7):
        model.text(3, row, artist, WHITE, BLACK).text(34, row, title, WHITE, BLACK)
    model.clear(1, 24, 79, 24, WHITE, BLUE)
    if prompt == "page":
        return (model.text(3, 24, "Esc", RED, BLUE).text(6, 24, "ape = Exit", WHITE, BLUE)
                .text(18, 24, "C", RED, BLUE).text(19, 24, "ontinue", WHITE, BLUE))
    return (model.text(55, 24, "Hit", WHITE, BLUE).text(59, 24, "Esc", RED, BLUE)
            .text(63, 24, "to Exit...", WHITE, BLUE))


class CollectionTest(unittest.TestCase):
    """A fresh drive for each test; started() gives PWK.EXE on it, ended with the test."""

    def setUp(self):
        self.drive = Drive()
        self.addCleanup(self.drive.cleanup)

    def started(self):
        pwk = Session(self.drive)
        self.addCleanup(pwk.close)
        return pwk

    def session(self):
        """PWK.EXE at the Compact Disc collection menu."""
        return open_collection(self.started())


class WholeScreens(ScreenAssertions, CollectionTest):
    """Every cell of each screen against its layout table, and the cursor where it waits."""

    def test_each_media_key_binds_its_name_and_its_file(self):
        media = (("D", "Compact Disc", "CDDATA.DAT"), ("c", "Cassette Tape", "CTDATA.DAT"),
                 ("8", "8-Track Tape", "ETDATA.DAT"), ("a", "Album", "ALDATA.DAT"))
        for _, _, name in media:
            self.drive.write(name, b"%s ARTIST\r\n%s TITLE\r\n" % (name[:2].encode(), name.encode()))
        pwk = self.started()
        start_catalogue(pwk)
        for key, name, file in media:
            with self.subTest(key=key):
                pwk.press(key)
                self.assertScreen(pwk, menu_model(name), cursor=(1, 23))
                pwk.press("v")
                listed = [(file[:2] + " ARTIST", file + " TITLE")]
                self.assertScreen(pwk, view_model(name, listed, "end"), cursor=(73, 24))
                pwk.press("Esc")
                self.assertScreen(pwk, menu_model(name), cursor=(1, 23))
                pwk.press("0")
                pwk.wait_text(*MAIN_MENU)
        pwk.press("Esc")
        self.assertEqual(pwk.wait_exit(), 0)

    def test_the_data_entry_screens(self):
        self.drive.write("ALDATA.DAT", b"ABBA\r\nWATERLOO\r\n")
        pwk = self.started()
        start_catalogue(pwk)
        pwk.press("A")
        pwk.wait_text(*ALBUM_MENU_TITLE)
        pwk.press("N")
        self.assertScreen(pwk, form_model("Album"), cursor=(28, 11))
        pwk.type("beatles").press("Enter").type("abbey road").press("Enter")
        self.assertScreen(pwk, choice_bar_model("Album", "beatles", "abbey road"), cursor=(3, 24))
        pwk.press("s")
        self.assertScreen(pwk, next_entry_model("Album", "beatles", "abbey road"), cursor=(46, 24))
        self.assertEqual(self.drive.read("ALDATA.DAT"),
                         b"ABBA\r\nWATERLOO\r\nBEATLES\r\nABBEY ROAD\r\n")
        pwk.press("x")
        self.assertScreen(pwk, form_model("Album"), cursor=(28, 11))
        pwk.press("Enter", "Enter", "Esc", "Esc")
        self.assertScreen(pwk, menu_model("Album"), cursor=(1, 23))
        self.assertEqual(self.drive.read("ALDATA.DAT"),
                         b"ABBA\r\nWATERLOO\r\nBEATLES\r\nABBEY ROAD\r\n")
        self.assertEqual(leave(pwk), 0)

    def test_the_view_pages(self):
        self.drive.write("CTDATA.DAT", entries(17, "SAME"))
        pwk = self.started()
        start_catalogue(pwk)
        pwk.press("C")
        pwk.wait_text(32, 2, "Cassette Tape Collection ")
        pwk.press("V")
        listed = [("SAME %d" % i, "TITLE %d" % i) for i in range(1, 18)]
        self.assertScreen(pwk, view_model("Cassette Tape", listed[:16], "page"), cursor=(3, 24))
        pwk.press("C")
        self.assertScreen(pwk, view_model("Cassette Tape", listed[16:], "end"), cursor=(73, 24))
        pwk.press("Esc")
        self.assertScreen(pwk, menu_model("Cassette Tape"), cursor=(1, 23))
        self.assertEqual(leave(pwk), 0)


class DataEntry(CollectionTest):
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
        pwk.wait_text(*TITLE_PROMPT)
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
        pwk.wait_text(7, 11, "This collection holds 500 entries; PWK_MAX_ENTRIES allows 500.")
        pwk.wait_text(*NEXT_PROMPT)
        pwk.type("x")  # another pass is refused the same way
        pwk.wait_text(7, 12, "Delete an entry with the Edit screen before adding a new one.")
        pwk.press("Esc")
        pwk.wait_text(*MENU_TITLE)
        self.assertEqual(self.drive.read("CDDATA.DAT"), full)
        self.assertEqual(leave(pwk), 0)


class View(CollectionTest):
    def view(self, data):
        self.drive.write("CDDATA.DAT", data)
        pwk = self.session()
        pwk.press("V")
        pwk.wait_text(33, 2, "View Collection")
        return pwk

    def test_the_order_by_the_first_two_characters(self):
        artists = [b"ACE", b"ABC", b"AC/DC", b"ABBA", b"1910", b"(HED)", b" LEAD", b"X", b"XTC",
                   b"", b"abba", b"^HAT"]
        pwk = self.view(b"".join(a + b"\r\nT%d\r\n" % i for i, a in enumerate(artists, 1)))
        pwk.wait_text(*END_PROMPT)
        shown = [pwk.text(34, row, 3).strip() for row in range(7, 19)]
        # The scan over blank to Z first, then what it leaves out: ^H (94 72), ab (97 98).
        self.assertEqual(shown, ["T10", "T7", "T6", "T5", "T2", "T4", "T1", "T3", "T8", "T9",
                                 "T12", "T11"])
        pwk.expect(3, 7 + 12, " " * 10, bg=BLACK)
        pwk.press("Esc")
        pwk.wait_text(*MENU_TITLE)
        self.assertEqual(leave(pwk), 0)

    def test_an_accented_artist_typed_in_is_viewed_and_printed(self):
        # Ten artists the scan lists, seven it leaves out (lower case, from another program),
        # then Edith Piaf typed with her accent: code page 437's 144, past them all.
        data = entries(10) + b"".join(b"zappa %d\r\nZ%d\r\n" % (i, i) for i in range(1, 8))
        self.drive.write("CDDATA.DAT", data)
        pwk = self.session()
        enter(pwk, "\u00c9dith Piaf", "La vie en rose")
        pwk.press("S")
        pwk.wait_text(*NEXT_PROMPT)
        self.assertEqual(self.drive.read("CDDATA.DAT"),
                         data + b"\x90DITH PIAF\r\nLA VIE EN ROSE\r\n")
        pwk.press("Esc")
        pwk.wait_text(*MENU_TITLE)

        pwk.press("V")
        pwk.wait_text(*PAGE_PROMPT)
        first = [("ARTIST %d" % i, "TITLE %d" % i) for i in range(1, 11)]
        first += [("zappa %d" % i, "Z%d" % i) for i in range(1, 7)]
        for row, (artist, title) in enumerate(first, 7):
            pwk.expect(3, row, artist.ljust(31) + title, fg=WHITE, bg=BLACK)
        pwk.press("C")
        pwk.wait_text(*END_PROMPT)
        pwk.expect(3, 7, "zappa 7".ljust(31) + "Z7", fg=WHITE, bg=BLACK)
        pwk.expect(3, 8, "\u00c9DITH PIAF".ljust(31) + "LA VIE EN ROSE", fg=WHITE, bg=BLACK)
        pwk.expect(2, 9, " " * 78, bg=BLACK)
        pwk.press("Esc")
        pwk.wait_text(*MENU_TITLE)

        pwk.press("P")
        pwk.wait_until(lambda: b"There is a total of" in self.drive.printed(), what="the listing")
        pwk.wait_text(*MENU_TITLE)
        lines = self.drive.printed().split(b"\r\n")
        listed = lines[10:lines.index(b"", 10)]
        expected = [b"ARTIST %d" % i for i in range(1, 11)]
        expected += [b"zappa %d" % i for i in range(1, 8)] + [b"\x90DITH PIAF"]
        self.assertEqual([line[:30].lstrip() for line in listed], expected)
        self.assertEqual(listed[-1], b"\x90DITH PIAF".rjust(30) + b"    LA VIE EN ROSE")
        self.assertIn(b"There is a total of 18 Compact Discs in this collection.",
                      self.drive.printed())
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


class Faults(CollectionTest):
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
                drive = Drive(files={"CDDATA.DAT": old})
                self.addCleanup(drive.cleanup)
                Mount(self, drive.pwk).read_only()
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
                drive = Drive(files={"CDDATA.DAT": old})
                self.addCleanup(drive.cleanup)
                Mount(self, drive.pwk).fill()
                pwk = Session(drive)
                self.addCleanup(pwk.close)
                open_collection(pwk)
                enter(pwk, "queen", "jazz")
                pwk.press("S")
                self.assert_stopped(pwk, 101)
                self.assertEqual(drive.read("CDDATA.DAT"), old)
                self.assertEqual(sorted(os.listdir(drive.pwk)),
                                 sorted(pwkterm.DATA_FILES + ["FILLER", ".pwk-lock"]))


if __name__ == "__main__":
    unittest.main()
