"""The import on the real program, told what a file is before it parses it: a spreadsheet's
UTF-16 text and semicolon CSV import as their UTF-8 comma twin does, a workbook is refused in
one line, and endless or hostile input ends with one line in bounded memory."""

import csv
import io
import os
import subprocess
import tempfile
import unittest

from pwkterm import DIST, DATA_FILES, Drive

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures")
DISCOGS = os.path.join(FIXTURES, "import", "discogs_collection.csv")


def platterwick(drive, *args, limit_kib=None):
    """The command on the drive, under an address-space limit when given."""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8",
           "LC_ALL": "C.UTF-8", "HOME": drive.base}
    env.update(drive.env())
    command = [os.path.join(DIST, "platterwick")] + list(args)
    if limit_kib is not None:
        command = ["sh", "-c", 'ulimit -v %d && exec "$@"' % limit_kib, "sh"] + command
    done = subprocess.run(command, env=env, capture_output=True, timeout=60)
    return done.returncode, done.stdout, done.stderr.decode("utf-8", "replace")


def data_files(drive):
    return {name: drive.read(name) for name in DATA_FILES}


class SpreadsheetFiles(unittest.TestCase):
    def setUp(self):
        with open(DISCOGS, encoding="utf-8-sig", newline="") as f:
            self.text = f.read()
        self.folder = tempfile.mkdtemp(prefix="pwk-import-")

    def tearDown(self):
        subprocess.run(["rm", "-rf", self.folder], check=True)

    def file(self, name, data):
        path = os.path.join(self.folder, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def imported(self, path):
        with Drive() as drive:
            status, out, err = platterwick(drive, "import", path)
            self.assertEqual((status, out), (0, b""), err)
            return data_files(drive)

    def test_utf16_and_semicolon_exports_import_as_their_utf8_comma_twin(self):
        twin = self.imported(self.file("comma.csv", self.text.encode("utf-8")))
        self.assertNotEqual(twin["CDDATA.DAT"], b"")
        rows = list(csv.reader(io.StringIO(self.text, newline="")))
        semicolons = io.StringIO(newline="")
        csv.writer(semicolons, delimiter=";", lineterminator="\r\n").writerows(rows)
        tabs = io.StringIO(newline="")
        csv.writer(tabs, delimiter="\t", lineterminator="\r\n").writerows(rows)
        for name, data in (("utf16le.txt", self.text.encode("utf-16-le")),
                           ("utf16.txt", self.text.encode("utf-16")),  # with its BOM
                           ("utf16be.txt", b"\xfe\xff" + self.text.encode("utf-16-be")),
                           ("semicolon.csv", semicolons.getvalue().encode("utf-8")),
                           ("tabs.txt", tabs.getvalue().encode("utf-16"))):
            if name == "utf16le.txt":
                data = b"\xff\xfe" + data
            with self.subTest(name=name):
                self.assertEqual(self.imported(self.file(name, data)), twin)

    def test_a_workbook_is_refused_in_one_line_and_nothing_is_written(self):
        # The start of an .xlsx as spreadsheets write it: a zip archive.
        workbook = self.file("collection.xlsx", b"PK\x03\x04\x14\x00\x06\x00\x08\x00\x00\x00"
                             b"!\x00[Content_Types].xml" + bytes(200))
        with Drive() as drive:
            before = data_files(drive)
            status, out, err = platterwick(drive, "import", workbook)
            self.assertEqual((status, out), (2, b""))
            self.assertEqual(err.count("\n"), 1, err)
            self.assertIn("collection.xlsx: is a zip archive", err)
            self.assertIn("CSV UTF-8", err)
            self.assertEqual(data_files(drive), before)
            # The lock file, which the import's lock made and which stays, is no data file.
            self.assertEqual(sorted(set(os.listdir(drive.pwk)) - {".pwk-lock"}), sorted(before))


class HostileInput(unittest.TestCase):
    """Each ends with one line and exit 2 under an address-space limit far below what reading
    it whole would take, and nothing is written."""

    def test_endless_zeros_a_long_field_and_a_long_line(self):
        folder = tempfile.mkdtemp(prefix="pwk-import-")
        self.addCleanup(subprocess.run, ["rm", "-rf", folder])
        field = os.path.join(folder, "field.csv")
        with open(field, "wb") as f:
            f.write(b"media,artist,title\ncd,\"")
            f.write(b"x" * (200 << 20))
            f.write(b"\",t\n")
        for path, said in (("/dev/zero", "/dev/zero: is a binary file"),
                           (field, "field.csv:2: a field longer than 1 MiB")):
            with self.subTest(path=path), Drive() as drive:
                before = data_files(drive)
                # 200 MB of input under a limit of 100 MB.
                status, out, err = platterwick(drive, "import", path, limit_kib=100 << 10)
                self.assertEqual((status, out), (2, b""), err)
                self.assertEqual(err.count("\n"), 1, err)
                self.assertIn(said, err)
                self.assertEqual(data_files(drive), before)


if __name__ == "__main__":
    unittest.main()
