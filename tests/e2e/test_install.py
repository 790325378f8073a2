"""cmake --install into a temporary prefix: the layout, a new owner's first and later
starts of PREFIX/bin/platterwick, and the manual page."""

import filecmp
import os
import shutil
import subprocess
import tempfile
import unittest

from pwkterm import DIST
from launch_flow import first_start, later_start

PROGRAMS = ["PWK.EXE", "INSTALL.EXE", "README.EXE", "COMMAND.COM"]


class InstalledPrefix(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.base = tempfile.mkdtemp(prefix="pwk-install-")
        cls.prefix = os.path.join(cls.base, "prefix")
        subprocess.run([os.environ.get("PWK_CMAKE", "cmake"), "--install",
                        os.environ.get("PWK_BUILD_DIR", os.path.join(DIST, "..")),
                        "--prefix", cls.prefix], check=True, capture_output=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.base, ignore_errors=True)

    def home(self):
        home = tempfile.mkdtemp(prefix="home-", dir=self.base)
        return home

    def test_layout(self):
        files = sorted(os.path.relpath(os.path.join(d, f), self.prefix)
                       for d, _, names in os.walk(self.prefix) for f in names)
        self.assertEqual(files, sorted(["bin/platterwick", "share/doc/platterwick/user_guide.txt",
                                        "share/doc/platterwick/copyright",
                                        "share/doc/platterwick/changelog.gz",
                                        "share/man/man1/platterwick.1.gz"]
                                       + ["lib/platterwick/" + p for p in PROGRAMS]))
        for name in PROGRAMS:
            self.assertTrue(filecmp.cmp(os.path.join(self.prefix, "lib/platterwick", name),
                                        os.path.join(DIST, name), shallow=False), name)

    def test_first_start_installs_then_later_starts_go_straight_in(self):
        home = self.home()
        program = os.path.join(self.prefix, "bin", "platterwick")
        first_start(self, program, home)
        later_start(self, program, home)

    def test_manual_page_renders_without_warnings(self):
        page = os.path.join(self.prefix, "share", "man", "man1", "platterwick.1.gz")
        env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8", MANPAGER="cat", PAGER="cat")
        result = subprocess.run(["man", "--warnings", "-l", page], env=env, capture_output=True,
                                stdin=subprocess.DEVNULL, text=True)
        self.assertEqual(result.stderr, "")
        self.assertEqual(result.returncode, 0)
        text = result.stdout
        for heading in ["NAME", "SYNOPSIS", "DESCRIPTION", "SUBCOMMANDS", "OPTIONS", "ENVIRONMENT",
                        "FILES", "KEYS", "EXIT STATUS"]:
            self.assertIn("\n" + heading + "\n", text)
        for word in ["PWK_DRIVE_C", "PWK_DRIVE_D", "PWK_PRINTER", "PWK_PRINTER_CHARSET",
                     "PWK_MAX_ENTRIES", "COMSPEC", "CDDATA.DAT", "CONFIG.DAT", "LPT1.PRN",
                     "CP437//TRANSLIT", "export", "import", "find", "print", "check",
                     "Platterwick " + os.environ.get("PWK_VERSION", "")]:
            self.assertIn(word, text)
        # The paths of this prefix, not a placeholder.
        for path in ["/bin/platterwick", "/lib/platterwick/", "/share/doc/platterwick/user_guide.txt"]:
            self.assertIn(self.prefix + path, text.replace("\u2010", "-"))
        self.assertNotIn("PREFIX", text)

    def test_strip_installs_stripped_programs(self):
        prefix = os.path.join(self.base, "stripped")
        subprocess.run([os.environ.get("PWK_CMAKE", "cmake"), "--install",
                        os.environ.get("PWK_BUILD_DIR", os.path.join(DIST, "..")),
                        "--prefix", prefix, "--strip"], check=True, capture_output=True)
        for name in ["bin/platterwick"] + ["lib/platterwick/" + p for p in PROGRAMS]:
            described = subprocess.run(["file", "-b", os.path.join(prefix, name)], check=True,
                                       capture_output=True, text=True).stdout
            self.assertIn(", stripped", described, name)


if __name__ == "__main__":
    unittest.main()
