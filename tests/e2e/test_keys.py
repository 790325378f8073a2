"""Typed characters on the real PWK.EXE: what code page 437 lacks arrives transliterated,
whatever the locale the program was started in."""

import os
import shutil
import subprocess
import tempfile
import unittest

from pwkterm import Drive, Session, cp437, start_catalogue
from landmarks import ARTIST_PROMPT, CHOICE_BAR, MAIN_MENU, MENU_TITLE, NEXT_PROMPT, TITLE_PROMPT


ARTIST = "R\u00f8yksopp \u0141\u00f3d\u017a"  # Røyksopp Łódź
# “quoted” — œ, then a CJK character and an emoji
TITLE = "\u201cquoted\u201d \u2014 \u0153\u4e2d\U0001f600"
# ø o, Ł L, ó is code page 437's 162, ź z; the quotes straight, the em dash --, œ the two
# keys o e; the CJK character and the emoji have no transliteration and are dropped.
SHOWN_ARTIST = "Royksopp L" + cp437(b"\xa2") + "dz"
SHOWN_TITLE = '"quoted" -- oe'
STORED = b'ROYKSOPP L\xa2DZ\r\n"QUOTED" -- OE\r\n'


class TypedCharacters(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # en_US.UTF-8 is not installed here: compile it beside the system's locales, as a
        # host that has it would.
        cls.locales = tempfile.mkdtemp(prefix="pwk-locale-")
        cls.en_us = None
        if shutil.which("localedef"):
            made = subprocess.run(["localedef", "-i", "en_US", "-f", "UTF-8",
                                   os.path.join(cls.locales, "en_US.UTF-8")],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if made.returncode == 0:
                cls.en_us = {"LOCPATH": cls.locales + ":/usr/lib/locale",
                             "LANG": "en_US.UTF-8", "LC_ALL": "en_US.UTF-8"}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.locales, ignore_errors=True)

    def typed_and_saved(self, env):
        with Drive() as drive, Session(drive, env=env) as pwk:
            start_catalogue(pwk)
            pwk.press("D")
            pwk.wait_text(*MENU_TITLE)
            pwk.press("N")
            pwk.wait_text(*ARTIST_PROMPT)
            pwk.type(ARTIST)
            pwk.wait_text(28, 11, SHOWN_ARTIST)
            pwk.press("Enter")
            pwk.wait_text(*TITLE_PROMPT)
            pwk.type(TITLE)
            pwk.wait_text(20, 12, SHOWN_TITLE + " ")
            pwk.press("Enter")
            pwk.wait_text(*CHOICE_BAR)
            pwk.press("S")
            pwk.wait_text(*NEXT_PROMPT)
            self.assertEqual(drive.read("CDDATA.DAT"), STORED)
            pwk.press("Esc")
            pwk.wait_text(*MENU_TITLE)
            pwk.press("Esc")
            pwk.wait_text(*MAIN_MENU)
            pwk.press("Esc")
            self.assertEqual(pwk.wait_exit(), 0)

    def test_in_the_c_utf8_locale(self):
        self.typed_and_saved({"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})

    def test_in_the_posix_locale(self):
        self.typed_and_saved({"LANG": "POSIX", "LC_ALL": "POSIX"})

    def test_in_en_us_utf8(self):
        if self.en_us is None:
            self.skipTest("localedef cannot make en_US.UTF-8 on this host")
        self.typed_and_saved(self.en_us)


class BytesThatAreNotUtf8(unittest.TestCase):
    def test_a_latin_1_paste_loses_its_bad_byte_only(self):
        with Drive() as drive, Session(drive) as pwk:
            start_catalogue(pwk)
            pwk.press("D")
            pwk.wait_text(*MENU_TITLE)
            pwk.press("N")
            pwk.wait_text(*ARTIST_PROMPT)
            # One write: both fields and their Enters, ó as its Latin-1 byte.
            pwk.child.send(b"Sigur R\xf3s\rAgaetis Byrjun\r")
            pwk.wait_text(*CHOICE_BAR)
            pwk.expect(28, 11, "Sigur Rs ")
            pwk.expect(20, 12, "Agaetis Byrjun ")
            pwk.press("S")
            pwk.wait_text(*NEXT_PROMPT)
            self.assertEqual(drive.read("CDDATA.DAT"), b"SIGUR RS\r\nAGAETIS BYRJUN\r\n")
            pwk.press("Esc")
            pwk.wait_text(*MENU_TITLE)
            pwk.press("Esc")
            pwk.wait_text(*MAIN_MENU)
            pwk.press("Esc")
            self.assertEqual(pwk.wait_exit(), 0)

if __name__ == "__main__":
    unittest.main()
