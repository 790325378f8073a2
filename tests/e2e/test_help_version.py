"""--help and --version of the five programs, with no terminal: TERM unset, standard input
empty, standard output a pipe. Only an exact first argument asks; the programs otherwise
start as they always did."""

import os
import subprocess
import unittest

from pwkterm import DIST, Session
from landmarks import NOTICE_PROMPT

VERSION = os.environ.get("PWK_VERSION")
# Each program and a setting its help names.
PROGRAMS = {"platterwick": "PWK_MAX_ENTRIES", "PWK.EXE": "PWK_PRINTER_CHARSET",
            "INSTALL.EXE": "COMSPEC", "README.EXE": None, "COMMAND.COM": "PWK_DRIVE_C"}


def run(program, *args):
    env = {k: v for k, v in os.environ.items() if k != "TERM"}
    return subprocess.run([os.path.join(DIST, program)] + list(args), env=env,
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=10)


class HelpAndVersion(unittest.TestCase):
    def test_help(self):
        for program, setting in PROGRAMS.items():
            with self.subTest(program=program):
                result = run(program, "--help")
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                self.assertTrue(result.stdout.startswith("Usage: " + program), result.stdout)
                self.assertIn("\nExit codes:\n  0 ", result.stdout)
                if setting:
                    self.assertIn("Settings (environment variables):", result.stdout)
                    self.assertIn("  " + setting + " ", result.stdout)

    def test_version(self):
        self.assertRegex(VERSION or "", r"^\d+\.\d+\.\d+$")
        for program in PROGRAMS:
            with self.subTest(program=program):
                result = run(program, "--version")
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                self.assertEqual(result.stdout, "%s (Platterwick) %s\n" % (program, VERSION))

    def test_other_arguments_start_the_program_as_before(self):
        # Without a terminal the screen programs stop as they always did, whatever follows.
        for program in ["PWK.EXE", "INSTALL.EXE", "README.EXE"]:
            for args in [("--bogus",), ("x", "--help"), ("--help=1",)]:
                with self.subTest(program=program, args=args):
                    result = run(program, *args)
                    self.assertEqual(result.returncode, 1)
                    self.assertEqual(result.stdout, "")
                    self.assertIn("needs a terminal", result.stderr)
        # COMMAND.COM reads its command line: --help after /C is a command it does not know.
        result = run("COMMAND.COM", "/C", "--help")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout.strip(), "Bad command or file name")

    def test_an_unknown_argument_still_starts_the_catalogue(self):
        with Session(program="PWK.EXE", args=["--bogus"]) as pwk:
            pwk.wait_text(*NOTICE_PROMPT)
            pwk.press("CtrlC")
            self.assertEqual(pwk.wait_exit(), 255)


if __name__ == "__main__":
    unittest.main()
