"""The platterwick command's subcommands on the real programs: a Discogs export imported and
then seen by PWK.EXE, the listing printed for today's printers, check, the settings, and the
command lines that are refused."""

import fcntl
import os
import subprocess
import unittest

from pwkterm import DIST, Clock, Drive, Session, cp437, start_catalogue
from landmarks import ARTIST_PROMPT, EDIT_TITLE, MENU_TITLE, SEARCH_PROMPT

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures")
DISCOGS = os.path.join(FIXTURES, "import", "discogs_collection.csv")
# The printouts' date line: both programs start at the harness's fixed START.
def day_line():
    start = Clock().start
    return ("%s, %s %d, %d" % (start.strftime("%A"), start.strftime("%B"), start.day,
                               start.year)).encode()


def platterwick(drive, *args, env=None, stdin=None):
    """The platterwick command on the drive: (exit status, standard output, standard error)."""
    full_env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8",
                "LC_ALL": "C.UTF-8", "HOME": drive.base}
    full_env.update(drive.env())
    full_env.update(Clock().env())
    full_env.update(env or {})
    done = subprocess.run([os.path.join(DIST, "platterwick")] + list(args), env=full_env,
                          input=stdin, capture_output=True, timeout=60)
    return done.returncode, done.stdout, done.stderr.decode("utf-8", "replace")


def start_platterwick(drive, *args):
    """The platterwick command started, not waited for."""
    full_env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8",
                "LC_ALL": "C.UTF-8", "HOME": drive.base}
    full_env.update(drive.env())
    return subprocess.Popen([os.path.join(DIST, "platterwick")] + list(args), env=full_env,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def glyphs(listing):
    """Printer bytes as UTF-8 glyphs, CR and LF kept as line ends."""
    return "".join(ch if ch in "\r\n" else cp437(bytes([ord(ch)])) for ch in
                   listing.decode("latin-1")).encode("utf-8")


class ImportedThenSeen(unittest.TestCase):
    """What the import writes is what the screens find, as if it had been typed."""

    def setUp(self):
        self.drive = Drive()
        self.addCleanup(self.drive.cleanup)

    def session(self):
        pwk = Session(self.drive)
        self.addCleanup(pwk.close)
        start_catalogue(pwk)
        pwk.press("d")
        pwk.wait_text(*MENU_TITLE)
        return pwk

    def test_a_discogs_export_in_the_view_the_search_and_the_edit_screen(self):
        status, out, err = platterwick(self.drive, "import", DISCOGS)
        self.assertEqual(status, 0, err)
        self.assertIn("Compact Discs: 5 new entries", err)
        self.assertIn("Repeated in this file, skipped: 1 row\n  line 12: ABBA - GOLD (as line 5)\n",
                      err)
        self.assertIn("Left out, their format names no media: 2 rows\n"
                      "  line 6: MOBY - PLAY (File, FLAC, Album)\n"
                      "  line 10: QUEEN - LIVE KILLERS (DVD, NTSC)\n", err)
        self.assertEqual(out, b"")
        self.assertEqual(self.drive.read("ALDATA.DAT"), b"NIRVANA\r\nNEVERMIND\r\n")
        pwk = self.session()
        # The view: ordered by the artist's first two characters, file order within.
        pwk.press("v")
        listed = [("10CC", "SHEET MUSIC"), ("ABBA", "GOLD"), (cp437(b"BJ\x94RK"), "DEBUT"),
                  ("CROSBY, STILLS & NASH", 'SUITE: JUDY "BLUE" EYES'),
                  (cp437(b"SIGUR R\xa2S"), cp37_agaetis())]
        for row, (artist, title) in enumerate(listed, 7):
            pwk.wait_text(3, row, artist)
            pwk.wait_text(34, row, title)
        self.assertEqual(pwk.text(3, 12, 10).strip(), "")
        pwk.press("Esc")
        pwk.wait_text(*MENU_TITLE)
        # The artist search finds the imported Björk when björk is typed.
        pwk.press("s")
        pwk.wait_text(*SEARCH_PROMPT)
        pwk.type("bj\u00f6rk")
        pwk.press("Enter")
        pwk.wait_text(3, 11, cp437(b"BJ\x94RK"))
        pwk.wait_text(34, 11, "DEBUT")
        pwk.press("Enter")
        pwk.wait_text(6, 25, "Esc")
        pwk.press("Esc")
        pwk.wait_text(*MENU_TITLE)
        # The edit screen finds an imported title typed in lower case.
        pwk.press("e")
        pwk.wait_text(*EDIT_TITLE)
        pwk.type("suite: judy \"blue\" eyes")
        pwk.press("Enter")
        pwk.wait_text(7, 12, "rtist >> CROSBY, STILLS & NASH")
        pwk.press("Esc")
        pwk.wait_text(*MENU_TITLE)
        pwk.press("Esc", "Esc")
        self.assertEqual(pwk.wait_exit(), 0)

    def test_standard_input_and_a_bad_file_that_writes_nothing(self):
        status, _, err = platterwick(self.drive, "import", "-", "--media", "wish",
                                     stdin=b"artist,title\nyes,fragile\n")
        self.assertEqual(status, 0, err)
        self.assertEqual(self.drive.read("WISHFILE.DAT"), b"YES\r\nFRAGILE\r\n")
        status, out, err = platterwick(self.drive, "import", "-",
                                       stdin=b"media,artist,title\ncd,a,b\ncd,\"open,b\ncd,c,d\n")
        self.assertEqual((status, out), (2, b""))
        self.assertEqual(err, "platterwick import: (standard input):3: unbalanced quote\n")
        self.assertEqual(self.drive.read("CDDATA.DAT"), b"")


class TakingTurns(unittest.TestCase):
    def test_an_import_waits_for_a_save_under_way_and_keeps_it(self):
        with Drive(files={"CDDATA.DAT": b"OLD\r\nONE\r\n"}) as drive:
            csv = os.path.join(drive.base, "new.csv")
            with open(csv, "wb") as f:
                f.write(b"media,artist,title\ncd,new,two\n")
            # Another window's save holds the data directory's lock file while it appends.
            lock = os.open(os.path.join(drive.pwk, ".pwk-lock"), os.O_RDWR | os.O_CREAT, 0o600)
            try:
                fcntl.flock(lock, fcntl.LOCK_EX)
                importing = start_platterwick(drive, "import", csv)
                # Once it says it waits, whatever it read so far is read.
                said = importing.stderr.readline().decode()
                self.assertRegex(said, r"^platterwick import: waiting for another program to "
                                       r"finish with .*/PWK: .*\(process %d\) holds its lock\n$"
                                 % os.getpid())
                with open(drive.path("CDDATA.DAT"), "ab") as f:
                    f.write(b"SAVED\r\nMEANWHILE\r\n")
            finally:
                os.close(lock)
            _, err = importing.communicate(timeout=60)
            self.assertEqual(importing.returncode, 0, err)
            self.assertIn(".pwk-lock", os.listdir(drive.pwk), "kept for the next save")
            self.assertEqual(drive.read("CDDATA.DAT"),
                             b"OLD\r\nONE\r\nSAVED\r\nMEANWHILE\r\nNEW\r\nTWO\r\n")


def cp37_agaetis():
    # Á has no code page 437 form (A); æ has, 145, which upper-casing leaves.
    return cp437(b"AG\x91TIS BYRJUN")


class Printouts(unittest.TestCase):
    """print gives the P key's bytes; in UTF-8 the same converted glyph by glyph."""

    DISCS = b"U2\r\nWAR\r\nBEATLES\r\nABBEY ROAD\r\nBJ\x99RK\r\nDEBUT\r\n"

    def setUp(self):
        self.drive = Drive(files={"CDDATA.DAT": self.DISCS})
        self.addCleanup(self.drive.cleanup)

    def p_key(self, env=None):
        """The listing PWK.EXE prints on key P, on the shared day."""
        with Session(self.drive, env=env) as pwk:
            start_catalogue(pwk)
            pwk.press("d")
            pwk.wait_text(*MENU_TITLE)
            before = len(self.drive.printed())
            pwk.press("p")
            pwk.wait_text(*MENU_TITLE)
            pwk.press("Esc", "Esc")
            self.assertEqual(pwk.wait_exit(), 0)
        return self.drive.printed()[before:]

    def test_print_in_either_charset_and_the_p_key_with_the_setting(self):
        listing = self.p_key()
        self.assertIn(b"\xc9\xcd\xcd", listing)
        self.assertIn(day_line() + b" Compact Disc Collection", listing)
        status, out, err = platterwick(self.drive, "print", "cd")
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(out, listing)
        status, out, err = platterwick(self.drive, "print", "CD", "--charset", "utf-8")
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(out, glyphs(listing))
        self.assertIn("\u2554\u2550\u2550".encode(), out)
        self.assertEqual(self.p_key({"PWK_PRINTER_CHARSET": "utf-8"}), glyphs(listing))
        status, out, _ = platterwick(self.drive, "print", "cd", env={"PWK_PRINTER_CHARSET": "utf-8"})
        self.assertEqual(out, glyphs(listing))
        status, out, _ = platterwick(self.drive, "print", "cd", "--charset", "cp437",
                                     env={"PWK_PRINTER_CHARSET": "utf-8"})
        self.assertEqual(out, listing)


class Settings(unittest.TestCase):
    def test_a_bad_setting_is_one_line_and_exit_2(self):
        with Drive() as drive:
            for env, name in (({"PWK_MAX_ENTRIES": "0"}, "PWK_MAX_ENTRIES"),
                              ({"PWK_MAX_ENTRIES": "lots"}, "PWK_MAX_ENTRIES"),
                              ({"PWK_PRINTER_CHARSET": "latin1"}, "PWK_PRINTER_CHARSET")):
                with self.subTest(env=env):
                    pwk = Session(drive, env=env)
                    self.assertEqual(pwk.wait_exit(), 2)
                    self.assertIn(name, pwk.output())
                    self.assertEqual(pwk.output().strip().count("\n"), 0, pwk.output())
                    status, out, err = platterwick(drive, "check", env=env)
                    self.assertEqual((status, out), (2, b""))
                    self.assertEqual(err.count("\n"), 1)
                    self.assertIn(name, err)

    def test_data_entry_refuses_at_pwk_max_entries(self):
        with Drive(files={"CDDATA.DAT": b"A\r\n1\r\nB\r\n2\r\n"}) as drive:
            with Session(drive, env={"PWK_MAX_ENTRIES": "2"}) as pwk:
                start_catalogue(pwk)
                pwk.press("d")
                pwk.wait_text(*MENU_TITLE)
                pwk.press("n")
                pwk.wait_text(7, 11, "This collection holds 2 entries; PWK_MAX_ENTRIES allows 2.")
                pwk.press("Esc")
                pwk.wait_text(*MENU_TITLE)
                pwk.press("Esc", "Esc")
                self.assertEqual(pwk.wait_exit(), 0)
            # The import takes what fits and says the rest.
            csv = os.path.join(drive.base, "more.csv")
            with open(csv, "wb") as f:
                f.write(b"artist,title\nc,3\nd,4\n")
            status, _, err = platterwick(drive, "import", csv, "--media", "cd",
                                         env={"PWK_MAX_ENTRIES": "3"})
            self.assertEqual(status, 1, err)
            self.assertIn("Not imported, the collection is full (3 entries): 1 row\n"
                          "  line 3: D - 4 (Compact Discs)\n", err)
            self.assertEqual(drive.read("CDDATA.DAT"), b"A\r\n1\r\nB\r\n2\r\nC\r\n3\r\n")


class CommandLines(unittest.TestCase):
    def test_help_for_each_subcommand(self):
        with Drive() as drive:
            for name in ("export", "import", "find", "print", "check"):
                with self.subTest(name=name):
                    status, out, err = platterwick(drive, name, "--help")
                    self.assertEqual((status, err), (0, ""))
                    self.assertTrue(out.startswith(b"Usage: platterwick " + name.encode()), out)

    def test_refused_command_lines_are_one_line_and_exit_2(self):
        with Drive() as drive:
            for args in (["export", "--media", "vhs"], ["export", "--format", "xml"],
                         ["find", "x", "--format", "xml"], ["find", "x", "--format", "html"],
                         ["print", "vhs"], ["print"],
                         ["print", "cd", "--charset", "latin1"], ["import"], ["bogus"],
                         ["check", "--bogus"], ["--drive", "E", "check"], ["import", "a", "b"]):
                with self.subTest(args=args):
                    status, out, err = platterwick(drive, *args)
                    self.assertEqual((status, out), (2, b""))
                    self.assertEqual(err.count("\n"), 1, err)

    def test_the_drive_before_or_after_the_subcommand(self):
        with Drive(files={"CDDATA.DAT": b"ON C\r\nT\r\n"}) as drive:
            os.makedirs(os.path.join(drive.root_d, "PWK"))
            for name in ("CDDATA.DAT", "CTDATA.DAT", "ALDATA.DAT", "ETDATA.DAT", "WISHFILE.DAT"):
                with open(os.path.join(drive.root_d, "PWK", name), "wb") as f:
                    f.write(b"ON D\r\nT\r\n" if name == "CDDATA.DAT" else b"")
            for args, found in ((["find", "on"], b"ON C"), (["--drive", "d", "find", "on"], b"ON D"),
                                (["find", "on", "--drive", "D"], b"ON D"),
                                (["find", "--drive", "C", "on"], b"ON C")):
                with self.subTest(args=args):
                    status, out, err = platterwick(drive, *args)
                    self.assertEqual(status, 0, err)
                    self.assertEqual(out, b"cd  " + found + b"  T\n")
            status, out, err = platterwick(drive, "find", "nothing like it")
            self.assertEqual((status, out, err),
                             (1, b"", 'platterwick find: no entry holds "nothing like it"\n'))

    def test_find_folds_accents_and_refuses_empty_text(self):
        with Drive(files={"CDDATA.DAT": b"SIGUR R\xa2S\r\nT\r\nBJ\x94RK\r\nDEBUT\r\n",
                          "ALDATA.DAT": b"D\x82J\x85 VU\r\nX\r\n"}) as drive:
            for text, found in (("sigur ros", b"cd  SIGUR R\xc3\xb3S  T\n"),
                                ("bjork", b"cd  BJ\xc3\xb6RK  DEBUT\n"),
                                ("D\u00c9J\u00c0", b"album  D\xc3\xa9J\xc3\xa0 VU  X\n")):
                with self.subTest(text=text):
                    status, out, err = platterwick(drive, "find", text)
                    self.assertEqual((status, err), (0, ""))
                    self.assertEqual(out, found)
            status, out, err = platterwick(drive, "find", "")
            self.assertEqual((status, out, err.count("\n")), (2, b"", 1), err)


class Check(unittest.TestCase):
    def test_nothing_on_files_the_programs_wrote_and_each_finding(self):
        with Drive() as drive:
            with Session(drive) as pwk:
                start_catalogue(pwk)
                pwk.press("d")
                pwk.wait_text(*MENU_TITLE)
                pwk.press("n")
                pwk.wait_text(*ARTIST_PROMPT)
                pwk.type("abba").press("Enter").type("gold").press("Enter")
                pwk.wait_text(3, 24, "Save")
                pwk.press("s")
                pwk.wait_text(17, 24, "any key for another entry... ")
                pwk.press("Esc")
                pwk.wait_text(*MENU_TITLE)
                pwk.press("Esc", "Esc")
                self.assertEqual(pwk.wait_exit(), 0)
            status, _, err = platterwick(drive, "import", DISCOGS)
            self.assertEqual(status, 0, err)
            status, out, err = platterwick(drive, "check")
            self.assertEqual((status, err), (0, ""), out)
            self.assertTrue(out.endswith(b"No findings.\n"), out)
            drive.write("ETDATA.DAT", b"A\rT\r")
            drive.write(".pwk-CDDATA.DAT-x1Y2z3", b"half")
            status, out, err = platterwick(drive, "check")
            self.assertEqual(status, 1)
            self.assertIn(b"ETDATA.DAT: 1 entry\n  lines 1, 2: ended by CR alone, without LF\n", out)
            self.assertIn(b".pwk-CDDATA.DAT-x1Y2z3: the temporary file", out)
            self.assertEqual(drive.read(".pwk-CDDATA.DAT-x1Y2z3"), b"half")


class CheckOfWhatIsNoFile(unittest.TestCase):
    """A FIFO or a directory in place of CDDATA.DAT is said, never read: the check ends (a
    FIFO opened for reading would wait for a writer for ever)."""

    def test_a_fifo_and_a_directory_as_the_collection(self):
        for kind, make, summary in (
                ("FIFO", os.mkfifo, b"CDDATA.DAT: a FIFO (named pipe), not a regular file\n"),
                ("directory", os.mkdir, b"CDDATA.DAT: a directory, not a regular file\n")):
            with self.subTest(kind), Drive() as drive:
                os.remove(drive.path("CDDATA.DAT"))
                make(drive.path("CDDATA.DAT"))
                env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8",
                       "HOME": drive.base}
                env.update(drive.env())
                done = subprocess.run(["timeout", "20", os.path.join(DIST, "platterwick"),
                                       "check"], env=env, capture_output=True)
                self.assertEqual(done.returncode, 1, done.stderr)
                self.assertEqual(done.stderr, b"")
                self.assertIn(summary + b"  not read: the catalogue can neither read its "
                              b"entries nor save them there\nCTDATA.DAT: 0 entries\n",
                              done.stdout)
                self.assertTrue(done.stdout.endswith(b"1 finding.\n"), done.stdout)


class RoundTrip(unittest.TestCase):
    def test_export_then_import_as_is_into_an_empty_catalogue(self):
        text = bytes(b for b in range(0, 256) if b not in (13, 26))
        files = {}
        names = ("CDDATA.DAT", "CTDATA.DAT", "ALDATA.DAT", "ETDATA.DAT", "WISHFILE.DAT")
        for i, name in enumerate(names):
            chunk = text[i * 51:(i + 1) * 51]
            files[name] = chunk[:30] + b"\r\n" + chunk[30:] + b"\r\n"
        with Drive(files=files) as drive:
            status, exported, err = platterwick(drive, "export")
            self.assertEqual(status, 0, err)
            for name in names:
                drive.write(name, b"")
            status, _, err = platterwick(drive, "import", "-", "--as-is", stdin=exported)
            self.assertEqual(status, 0, err)
            for name in names:
                self.assertEqual(drive.read(name), files[name], name)
            status, again, _ = platterwick(drive, "export", "--format", "json")
            self.assertEqual(status, 0)
            self.assertTrue(again.startswith(b'[\n{"media":"cd","artist":"\xe2\x90\x80\xe2\x98\xba'), again[:40])


if __name__ == "__main__":
    unittest.main()
