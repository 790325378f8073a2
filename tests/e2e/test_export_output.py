"""export --output on each kind of target: what the command ends with, what the target
is afterwards and what it holds."""

import os
import stat
import subprocess
import threading
import unittest

from pwkterm import DIST, Drive

PLATTERWICK = os.path.join(DIST, "platterwick")
COLLECTION = b"QUEEN\r\nINNUENDO\r\n"
CSV = b"media,artist,title\r\ncd,QUEEN,INNUENDO\r\n"


def export(drive, output, stdout=subprocess.PIPE):
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": drive.base}
    env.update(drive.env())
    done = subprocess.run([PLATTERWICK, "export", "--media", "cd", "--output", output], env=env,
                          cwd=drive.base, stdin=subprocess.DEVNULL, stdout=stdout,
                          stderr=subprocess.PIPE, timeout=30)
    return done.returncode, done.stdout, done.stderr.decode()


def kind(path):
    try:
        mode = os.lstat(path).st_mode
    except FileNotFoundError:
        return "missing"
    for test, name in ((stat.S_ISLNK, "symlink"), (stat.S_ISREG, "file"),
                       (stat.S_ISFIFO, "fifo"), (stat.S_ISCHR, "char device"),
                       (stat.S_ISDIR, "folder")):
        if test(mode):
            return name
    return "other"


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Targets(unittest.TestCase):
    def setUp(self):
        self.drive = Drive(files={"CDDATA.DAT": COLLECTION})
        self.addCleanup(self.drive.cleanup)
        self.base = self.drive.base

    def at(self, name):
        return os.path.join(self.base, name)

    # Each maker returns the --output value and a check of what it holds afterwards.
    def regular_file(self):
        with open(self.at("old.csv"), "wb") as f:
            f.write(b"an older and much longer export that must not be left\n" * 10)
        return "old.csv", lambda: read(self.at("old.csv"))

    def missing_file(self):
        return "new.csv", lambda: read(self.at("new.csv"))

    def fifo_with_reader(self):
        os.mkfifo(self.at("fifo"))
        got = []
        reader = threading.Thread(target=lambda: got.append(read(self.at("fifo"))))
        reader.start()
        self.addCleanup(reader.join, 10)

        def held():
            reader.join(10)
            return got[0] if got else None
        return "fifo", held

    def device(self, minor):
        def make():
            os.mknod(self.at("dev"), stat.S_IFCHR | 0o666, os.makedev(1, minor))
            return "dev", lambda: None
        make.__name__ = "device 1,%d" % minor
        return make

    def symlink_to_file(self):
        with open(self.at("target.csv"), "wb") as f:
            f.write(b"old")
        os.symlink("target.csv", self.at("link.csv"))
        return "link.csv", lambda: read(self.at("target.csv"))

    def symlink_to_nothing_yet(self):
        os.mkdir(self.at("sub"))
        os.symlink("sub/later.csv", self.at("link.csv"))
        return "link.csv", lambda: read(self.at("sub/later.csv"))

    def dash(self):
        return "-", lambda: None

    def catalogue_file(self):
        return self.drive.path("CDDATA.DAT"), lambda: self.drive.read("CDDATA.DAT")

    def link_to_catalogue_file(self):
        os.symlink(self.drive.path("CDDATA.DAT"), self.at("sneaky.csv"))
        return "sneaky.csv", lambda: self.drive.read("CDDATA.DAT")

    def catalogue_file_on_d(self):
        os.makedirs(os.path.join(self.drive.root_d, "PWK"))
        return os.path.join(self.drive.root_d, "PWK", "CONFIG.DAT"), lambda: None

    def folder(self):
        os.mkdir(self.at("folder"))
        return "folder", lambda: None

    def test_each_target(self):
        cases = [
            # maker, status, stdout, kind afterwards, content afterwards, error holds
            (self.regular_file, 0, b"", "file", CSV, None),
            (self.missing_file, 0, b"", "file", CSV, None),
            (self.fifo_with_reader, 0, b"", "fifo", CSV, None),
            (self.device(3), 0, b"", "char device", None, None),  # /dev/null's numbers
            (self.device(7), 3, b"", "char device", None, "No space left on device"),  # full
            (self.symlink_to_file, 0, b"", "symlink", CSV, None),
            (self.symlink_to_nothing_yet, 0, b"", "symlink", CSV, None),
            (self.dash, 0, CSV, "missing", None, None),
            (self.catalogue_file, 2, b"", "file", COLLECTION, "CDDATA.DAT of the catalogue"),
            (self.link_to_catalogue_file, 2, b"", "symlink", COLLECTION,
             "CDDATA.DAT of the catalogue"),
            (self.catalogue_file_on_d, 2, b"", "missing", None, "CONFIG.DAT of the catalogue"),
            (self.folder, 3, b"", "folder", None, "Is a directory"),
        ]
        for maker, status, stdout, after, content, error in cases:
            with self.subTest(target=maker.__name__):
                for name in os.listdir(self.base):
                    if name not in ("drive_c", "drive_d"):
                        path = self.at(name)
                        if kind(path) == "folder":
                            subprocess.run(["rm", "-rf", path], check=True)
                        else:
                            os.unlink(path)
                subprocess.run(["rm", "-rf", os.path.join(self.drive.root_d, "PWK")], check=True)
                output, held = maker()
                got, out, err = export(self.drive, output)
                self.assertEqual((got, out), (status, stdout), err)
                self.assertEqual(kind(output if os.path.isabs(output) else self.at(output)),
                                 after)
                if content is not None:
                    self.assertEqual(held(), content)
                if error is None:
                    self.assertEqual(err, "")
                else:
                    self.assertEqual(err.count("\n"), 1, err)
                    self.assertIn(error, err)
                self.assertEqual(self.drive.read("CDDATA.DAT"), COLLECTION)

    def test_standard_output_named_by_its_path_is_written_into(self):
        # /dev/stdout with standard output a file opened for appending: added to, not
        # replaced, and the file stays the one the shell opened.
        log = self.at("log.csv")
        with open(log, "wb") as f:
            f.write(b"before\n")
        inode = os.stat(log).st_ino
        with open(log, "ab") as out:
            got, _, err = export(self.drive, "/dev/stdout", stdout=out)
        self.assertEqual(got, 0, err)
        self.assertEqual(read(log), b"before\n" + CSV)
        self.assertEqual(os.stat(log).st_ino, inode)
        # And through a pipe.
        got, out, err = export(self.drive, "/dev/stdout")
        self.assertEqual((got, out, err), (0, CSV, ""))


if __name__ == "__main__":
    unittest.main()
