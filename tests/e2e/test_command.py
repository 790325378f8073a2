"""COMMAND.COM on its own: messages and exit status of the real program, a copy onto a
full disk, and a copy ended by Ctrl-C."""

import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from pwkterm import DIST

COMMAND = os.path.join(DIST, "COMMAND.COM")


def lines(*texts):
    return "".join(t + "\r\n" for t in texts).encode()


class CommandTest(unittest.TestCase):
    def setUp(self):
        self.base = tempfile.mkdtemp(prefix="pwk-command-")
        self.addCleanup(shutil.rmtree, self.base, True)
        self.dist = os.path.join(self.base, "dist")
        self.drive_c = os.path.join(self.base, "drive_c")
        self.drive_d = os.path.join(self.base, "drive_d")
        for folder in (self.dist, os.path.join(self.drive_c, "PWK"), self.drive_d):
            os.makedirs(folder)
        self.program = b"\x7fELF\x00\x1a\r\n" * 1000
        self.write(os.path.join(self.dist, "PWK.EXE"), self.program)
        os.chmod(os.path.join(self.dist, "PWK.EXE"), 0o755)

    def write(self, path, data):
        with open(path, "wb") as f:
            f.write(data)

    def read(self, path):
        with open(path, "rb") as f:
            return f.read()

    def env(self):
        return {"PATH": "/usr/bin:/bin", "PWK_DRIVE_C": self.drive_c, "PWK_DRIVE_D": self.drive_d}

    def run_command(self, *args, cwd=None):
        done = subprocess.run([COMMAND] + list(args), cwd=cwd or self.dist, env=self.env(),
                              capture_output=True, timeout=10)
        return done.returncode, done.stdout

    def test_commands_and_their_exit_status(self):
        pwk = os.path.join(self.drive_c, "PWK")
        cases = [
            (("/C", "Copy", "PWK.EXE", "C:\\PWK"), 0, lines("        1 file(s) copied"),
             os.path.join(pwk, "PWK.EXE")),
            (("/C", "COPY", "PWK.EXE", "C:\\PWK\\NEW.EXE"), 0, lines("        1 file(s) copied"),
             os.path.join(pwk, "NEW.EXE")),
            (("/C", "Copy", "README.EXE", "C:\\PWK"), 1,
             lines("File not found - README.EXE", "        0 file(s) copied"), None),
            (("/C", "Copy", "PWK.EXE", "C:\\NODIR\\PWK.EXE"), 1,
             lines("Path not found", "        0 file(s) copied"), None),
            (("/C", "FORMAT", "C:"), 1, lines("Bad command or file name"), None),
            (("/C Copy PWK.EXE D:\\",), 0, lines("        1 file(s) copied"),
             os.path.join(self.drive_d, "PWK.EXE")),
        ]
        for args, status, output, made in cases:
            with self.subTest(args=args):
                self.assertEqual(self.run_command(*args), (status, output))
                if made:
                    self.assertEqual(self.read(made), self.program)
                    self.assertTrue(os.access(made, os.X_OK))

    def test_wide_listing(self):
        status, output = self.run_command("/C", "DIR/W", cwd=self.drive_d)
        self.assertEqual((status, output), (0, lines(
            "", " Volume in drive D has no label", " Directory of D:\\", "", "File not found")))
        pwk = os.path.join(self.drive_c, "PWK")
        for name in ("CDDATA.DAT", "ETDATA.DAT", "CTDATA.DAT", "ALDATA.DAT", "CONFIG.DAT",
                     "WISHFILE.DAT"):
            self.write(os.path.join(pwk, name), b"")
        self.write(os.path.join(pwk, "PWK.EXE"), self.program)
        status, output = self.run_command("/C", "DIR/W", cwd=pwk)
        self.assertEqual(status, 0)
        self.assertTrue(output.startswith(lines(
            "", " Volume in drive C has no label", " Directory of C:\\PWK", "",
            "[.]            [..]           ALDATA.DAT     CDDATA.DAT     CONFIG.DAT",
            "CTDATA.DAT     ETDATA.DAT     PWK.EXE        WISHFILE.DAT",
            "        9 file(s)          8,000 bytes")), output)
        self.assertTrue(output.endswith(b" bytes free\r\n"), output)

    def test_copy_onto_a_full_disk(self):
        full = os.path.join(self.base, "full")
        os.makedirs(full)
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", full],
                          capture_output=True).returncode != 0:
            self.skipTest("this machine refuses tmpfs mounts")
        self.addCleanup(subprocess.run, ["umount", "-l", full], capture_output=True)
        self.write(os.path.join(self.dist, "BIG.EXE"), b"b" * 200000)
        env = dict(self.env(), PWK_DRIVE_C=full)
        done = subprocess.run([COMMAND, "/C", "Copy", "BIG.EXE", "C:\\"], cwd=self.dist, env=env,
                              capture_output=True, timeout=10)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stdout, lines("Insufficient disk space", "        0 file(s) copied"))
        self.assertEqual(os.listdir(full), [])

    def test_ctrl_c_ends_a_copy_and_leaves_no_part(self):
        # A source that gives its bytes slowly: the copy is in progress when Ctrl-C comes.
        source = os.path.join(self.dist, "SLOW.EXE")
        os.mkfifo(source)
        target = os.path.join(self.drive_c, "PWK", "SLOW.EXE")
        child = subprocess.Popen([COMMAND, "/C", "Copy", "SLOW.EXE", "C:\\PWK"], cwd=self.dist,
                                 env=self.env(), stdout=subprocess.PIPE)
        self.addCleanup(child.kill)
        with open(source, "wb") as writer:
            writer.write(b"first part")
            writer.flush()
            deadline = time.time() + 5
            while not (os.path.exists(target) and os.path.getsize(target) == 10):
                self.assertLess(time.time(), deadline, "the copy did not start")
                time.sleep(0.01)
            child.send_signal(signal.SIGINT)
            self.assertEqual(child.wait(timeout=5), -signal.SIGINT)
        self.assertEqual(child.stdout.read(), lines("^C"))
        child.stdout.close()
        self.assertFalse(os.path.exists(target))


if __name__ == "__main__":
    unittest.main()
