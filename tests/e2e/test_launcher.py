"""build/dist/platterwick, which ./platterwick runs: the first and later starts, the ways
it stops, the drive it picks, and its command line."""

import os
import shutil
import subprocess
import tempfile
import unittest

from pwkterm import DATA_FILES, DIST, SET_UP_CONFIG, Drive, Session
from launch_flow import (HIT_ANY_KEY, INITIALIZATION, MAIN_MENU_TEXT, QUESTION, first_start,
                         later_start, pass_start_screens)

PLATTERWICK = os.path.join(DIST, "platterwick")


def run(args, env=None, **kwargs):
    """platterwick without a terminal: TERM unset, output through pipes."""
    full_env = {k: v for k, v in os.environ.items() if k != "TERM"}
    full_env.update(env or {})
    return subprocess.run(args, env=full_env, stdin=subprocess.DEVNULL, capture_output=True,
                          text=True, **kwargs)


class Starts(unittest.TestCase):
    def setUp(self):
        self.drive = Drive(make_pwk=False)
        self.addCleanup(self.drive.cleanup)

    def test_first_start_installs_then_later_starts_go_straight_in(self):
        first_start(self, PLATTERWICK, self.drive.base)
        later_start(self, PLATTERWICK, self.drive.base)

    def test_esc_at_the_installer_leaves_nothing_and_says_so(self):
        shutil.rmtree(self.drive.root)
        with Session(self.drive, program=PLATTERWICK, cwd=self.drive.base) as s:
            s.wait_text(18, 8, QUESTION)
            s.press("Esc")
            self.assertEqual(s.wait_exit(), 1)
            # Where it looked, and what installs.
            self.assertIn("Platterwick is not installed: there is no %s/PWK or %s/PWK"
                          " (platterwick installs it: choose drive C or D)"
                          % (self.drive.root, self.drive.root_d),
                          s.output().replace("\r\n", ""))
        self.assertFalse(os.path.exists(self.drive.root))
        self.assertEqual(os.listdir(self.drive.root_d), [])

    def test_a_failed_installation_passes_its_exit_code_on(self):
        plain = os.path.join(self.drive.base, "plain")
        with open(plain, "wb") as f:
            f.write(b"x")
        with Session(self.drive, program=PLATTERWICK, env={"PWK_DRIVE_C": plain},
                     cwd=self.drive.base) as s:
            s.wait_text(18, 8, QUESTION)
            s.press("c")
            self.assertEqual(s.wait_exit(), 152)
            self.assertIn("Runtime error 152 at ", s.display())
            self.assertNotIn("not installed", s.output())

    def test_relative_drive_folders_stay_those_of_the_starting_directory(self):
        # The installer runs in the programs' folder and the catalogue in \PWK: both must
        # still see the folders the owner named from where platterwick was started.
        env = {"PWK_DRIVE_C": "rel/c", "PWK_DRIVE_D": "rel/d"}
        with Session(self.drive, program=PLATTERWICK, env=env, cwd=self.drive.base) as s:
            s.wait_text(18, 8, QUESTION)
            s.press("c")
            s.wait_text(28, 20, HIT_ANY_KEY, timeout=10)
            s.press("x")
            pass_start_screens(s)
            s.wait_text(30, 2, INITIALIZATION)
            s.press("CtrlC")
            self.assertEqual(s.wait_exit(), 255)
        installed = os.path.join(self.drive.base, "rel", "c", "PWK")
        self.assertEqual(sorted(os.listdir(installed)),
                         sorted(DATA_FILES + ["PWK.EXE", "README.EXE"]))
        self.assertFalse(os.path.exists(os.path.join(DIST, "rel")))

    def test_drive_option_picks_the_drive_before_c(self):
        # C has a new \PWK (its owner not set up yet), D a set-up one.
        os.makedirs(os.path.join(self.drive.root, "PWK"))
        pwk_d = os.path.join(self.drive.root_d, "PWK")
        os.makedirs(pwk_d)
        for name in DATA_FILES:
            with open(os.path.join(self.drive.root, "PWK", name), "wb") as f:
                f.write(b"")
            with open(os.path.join(pwk_d, name), "wb") as f:
                f.write(SET_UP_CONFIG if name == "CONFIG.DAT" else b"")
        for args, screen in [((), INITIALIZATION), (("--drive", "d"), MAIN_MENU_TEXT),
                             (("--drive", "C"), INITIALIZATION)]:
            with self.subTest(args=args), Session(self.drive, program=PLATTERWICK, args=args,
                                                  cwd=self.drive.base) as s:
                pass_start_screens(s)
                s.wait_until(lambda: screen in s.display(), what=screen)
                s.press("CtrlC")
                self.assertEqual(s.wait_exit(), 255)


    def test_drive_option_installs_on_that_drive_only_without_asking(self):
        # The other drive has \PWK already: the installer must not offer it, or take it.
        for chosen, other in (("D", self.drive.root), ("c", self.drive.root_d)):
            with self.subTest(chosen=chosen):
                for root in (self.drive.root, self.drive.root_d):
                    shutil.rmtree(os.path.join(root, "PWK"), ignore_errors=True)
                os.makedirs(os.path.join(other, "PWK"))
                with open(os.path.join(other, "PWK", "CONFIG.DAT"), "wb") as f:
                    f.write(SET_UP_CONFIG)
                with Session(self.drive, program=PLATTERWICK, args=("--drive", chosen),
                             cwd=self.drive.base) as s:
                    s.wait_text(28, 20, HIT_ANY_KEY, timeout=10)
                    self.assertIn("type PWK from the %s:\\PWK directory" % chosen.upper(),
                                  s.display())
                    s.press("x")
                    pass_start_screens(s)
                    s.wait_text(30, 2, INITIALIZATION)
                    s.press("CtrlC")
                    self.assertEqual(s.wait_exit(), 255)
                    self.assertNotIn(QUESTION, s.output())
                    self.assertNotIn("Runtime error", s.output())
                installed = os.path.join(self.drive.root if chosen.upper() == "C"
                                         else self.drive.root_d, "PWK")
                self.assertEqual(sorted(os.listdir(installed)),
                                 sorted(DATA_FILES + ["PWK.EXE", "README.EXE"]))
                self.assertEqual(os.listdir(os.path.join(other, "PWK")), ["CONFIG.DAT"])


class CommandLine(unittest.TestCase):
    def test_usage_errors_are_one_line_and_status_2(self):
        for args in [["--drive", "x"], ["--drive"], ["bogus"], ["--bogus"]]:
            with self.subTest(args=args):
                result = run([PLATTERWICK] + args)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, "")
                self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
                self.assertTrue(result.stderr.startswith("platterwick: "), result.stderr)

    def test_typos_and_missing_arguments_in_a_users_words(self):
        cases = [
            (["exprot"], 'unknown subcommand "exprot": did you mean export?'),
            (["fnd", "bowie"], 'unknown subcommand "fnd": did you mean find?'),
            (["--drive", "d", "CHEK"], 'unknown subcommand "CHEK": did you mean check?'),
            (["xyzzy"], 'unknown subcommand "xyzzy": it is none of export, import, find,'
                        ' print, check, add, own, move, remove, backup, restore or stats'),
            (["print"], "print: which collection? cd, tape, 8track, album or wish"
                        " (see platterwick print --help)"),
            (["import"], "import: which file?"),
            (["find"], "find: what text?"),
            (["find", "sigur", "ros", "live"],
             "find: the following arguments were not expected: ros live"),
            (["export", "--media"], "export: --media needs a value: cd, tape, 8track, album"
                                    " or wish"),
        ]
        for args, words in cases:
            with self.subTest(args=args):
                result = run([PLATTERWICK] + args)
                self.assertEqual((result.returncode, result.stdout), (2, ""))
                self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
                self.assertTrue(result.stderr.startswith("platterwick: " + words), result.stderr)

    def test_program_files_missing_is_one_line(self):
        with tempfile.TemporaryDirectory() as alone:
            shutil.copy(PLATTERWICK, alone)
            result = run([os.path.join(alone, "platterwick")])
        self.assertEqual(result.returncode, 1)
        self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
        self.assertIn("PWK.EXE, INSTALL.EXE, README.EXE and COMMAND.COM", result.stderr)
        self.assertIn("../lib/platterwick", result.stderr)


if __name__ == "__main__":
    unittest.main()
