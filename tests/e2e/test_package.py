"""The Debian package that cpack builds from the install rules: its declared dependencies,
and a new owner's first start from the package unpacked into a temporary root."""

import glob
import os
import shutil
import subprocess
import tempfile
import unittest

from pwkterm import DIST
from launch_flow import first_start, later_start


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.base = tempfile.mkdtemp(prefix="pwk-deb-")
        build = os.environ.get("PWK_BUILD_DIR", os.path.join(DIST, ".."))
        subprocess.run([os.environ.get("PWK_CPACK", "cpack"), "-G", "DEB",
                        "--config", os.path.join(build, "CPackConfig.cmake"), "-B", cls.base],
                       check=True, capture_output=True)
        (cls.deb,) = glob.glob(os.path.join(cls.base, "platterwick_*.deb"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.base, ignore_errors=True)

    def field(self, name):
        result = subprocess.run(["dpkg-deb", "-f", self.deb, name], check=True,
                                capture_output=True, text=True)
        return result.stdout.strip()

    def test_declares_what_it_needs(self):
        info = subprocess.run(["dpkg-deb", "-I", self.deb], check=True, capture_output=True,
                              text=True).stdout
        self.assertIn(" Depends: ", info)
        depends = [d.split()[0] for d in self.field("Depends").split(", ")]
        for package in ["libc6", "libncursesw6", "libtinfo6"]:
            self.assertIn(package, depends)
        self.assertEqual(self.field("Package"), "platterwick")
        self.assertEqual(self.field("Version"), os.environ.get("PWK_VERSION", self.field("Version")))

    def test_lintian_finds_no_error_and_no_warning(self):
        result = subprocess.run(["lintian", "--fail-on", "error,warning", self.deb],
                                capture_output=True, text=True, timeout=300)
        tags = [line for line in result.stdout.splitlines() if line[:2] in ("E:", "W:")]
        self.assertEqual(tags, [], result.stdout)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_the_manual_page_names_the_packages_paths(self):
        page = subprocess.run(["sh", "-c", 'dpkg-deb --fsys-tarfile "$0" | tar -xOf - '
                               "./usr/share/man/man1/platterwick.1.gz | gzip -dc", self.deb],
                              check=True, capture_output=True, text=True).stdout
        self.assertIn("/usr/lib/platterwick/", page)
        self.assertIn("/usr/share/doc/platterwick/user_guide.txt", page)
        self.assertNotIn("PREFIX", page)
        self.assertNotIn("@", page.replace("platterwick@example.org", ""))

    def test_unpacked_root_runs_the_first_start(self):
        root = os.path.join(self.base, "root")
        subprocess.run(["dpkg-deb", "-x", self.deb, root], check=True)
        for path in ["usr/bin/platterwick", "usr/lib/platterwick/PWK.EXE",
                     "usr/share/man/man1/platterwick.1.gz",
                     "usr/share/doc/platterwick/user_guide.txt",
                     "usr/share/doc/platterwick/copyright",
                     "usr/share/doc/platterwick/changelog.gz"]:
            self.assertTrue(os.path.isfile(os.path.join(root, path)), path)
        home = tempfile.mkdtemp(prefix="home-", dir=self.base)
        program = os.path.join(root, "usr", "bin", "platterwick")
        first_start(self, program, home)
        later_start(self, program, home)


if __name__ == "__main__":
    unittest.main()
