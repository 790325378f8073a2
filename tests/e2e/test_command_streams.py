"""The platterwick command with standard streams a shell may hand over: standard error
closed, full or a pipe nobody reads, and --help or --version written to a full device."""

import os
import subprocess
import unittest

from pwkterm import DATA_FILES, DIST, Drive

PLATTERWICK = os.path.join(DIST, "platterwick")
IMPORT_CSV = b"media,artist,title\ncd,Queen,Innuendo\nalbum,Slint,Spiderland\n"


def run(drive, args, redirect=""):
    """platterwick through sh with a redirection of its own: (status, stdout, stderr)."""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8", "HOME": drive.base}
    env.update(drive.env())
    script = '"$0" "$@" ' + redirect
    done = subprocess.run(["/bin/sh", "-c", script, PLATTERWICK] + args, env=env,
                          cwd=drive.base, stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=60)
    return done.returncode, done.stdout, done.stderr


def run_unread_stderr(drive, args):
    """platterwick with standard error a pipe whose reader has gone."""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": drive.base}
    env.update(drive.env())
    read_end, write_end = os.pipe()
    os.close(read_end)
    try:
        done = subprocess.run([PLATTERWICK] + args, env=env, cwd=drive.base,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=write_end, timeout=60)
    finally:
        os.close(write_end)
    return done.returncode, done.stdout


def snapshot(drive):
    names = sorted(os.listdir(drive.pwk)) if os.path.isdir(drive.pwk) else []
    return {name: drive.read(name) for name in names}


# Each subcommand once in a run that writes on standard error: its status there.
STDERR_CASES = [
    (["import", "new.csv"], 0),
    (["import", "missing.csv"], 2),
    (["export", "--format", "xml"], 2),
    (["export", "--output", "no/such/folder/out.csv"], 3),
    (["find"], 2),
    (["print"], 2),
    (["print", "vhs"], 2),
    (["check", "--bogus"], 2),
    (["bogus"], 2),
]
NOT_INSTALLED_STATUS = 3
SUBCOMMANDS = [["export"], ["import", "new.csv"], ["find", "x"], ["print", "cd"], ["check"]]


class StandardError(unittest.TestCase):
    def check_case(self, args, status, make_pwk=True):
        results = {}
        for how in ("normal", "2>&-", "2>/dev/full", "unread pipe"):
            with Drive(make_pwk=make_pwk) as drive:
                with open(os.path.join(drive.base, "new.csv"), "wb") as f:
                    f.write(IMPORT_CSV)
                if how == "normal":
                    got, _, err = run(drive, args)
                    self.assertTrue(err.endswith(b"\n"), err)
                elif how == "unread pipe":
                    got, _ = run_unread_stderr(drive, args)
                else:
                    got, _, err = run(drive, args, how)
                    self.assertEqual(err, b"")
                self.assertEqual(got, status, how)
                results[how] = snapshot(drive)
        # The files end as they do when every message is read.
        for how, files in results.items():
            self.assertEqual(files, results["normal"], how)

    def test_every_subcommand_keeps_its_status_and_its_work(self):
        for args, status in STDERR_CASES:
            with self.subTest(args=args):
                self.check_case(args, status)

    def test_not_installed_for_every_subcommand(self):
        for args in SUBCOMMANDS:
            with self.subTest(args=args):
                self.check_case(args, NOT_INSTALLED_STATUS, make_pwk=False)

    def test_a_closed_standard_error_never_lands_in_a_data_file(self):
        # With descriptor 2 closed, a file opened by the import could take its number.
        with Drive() as drive:
            with open(os.path.join(drive.base, "new.csv"), "wb") as f:
                f.write(IMPORT_CSV)
            status, _, _ = run(drive, ["import", "new.csv"], "2>&-")
            self.assertEqual(status, 0)
            self.assertEqual(drive.read("CDDATA.DAT"), b"QUEEN\r\nINNUENDO\r\n")
            self.assertEqual(drive.read("ALDATA.DAT"), b"SLINT\r\nSPIDERLAND\r\n")
            for name in DATA_FILES:
                self.assertNotIn(b"platterwick", drive.read(name), name)


class HelpAndVersion(unittest.TestCase):
    def test_to_a_full_device_exit_1_and_say_so(self):
        with Drive() as drive:
            for prefix in [[]] + [[a[0]] for a in SUBCOMMANDS]:
                for flag in ("--help", "--version"):
                    if prefix and flag == "--version":
                        continue
                    args = prefix + [flag]
                    with self.subTest(args=args):
                        status, out, err = run(drive, args)
                        self.assertEqual((status, err), (0, b""))
                        self.assertTrue(out.endswith(b"\n"), out)
                        status, _, err = run(drive, args, ">/dev/full")
                        self.assertEqual(status, 1)
                        self.assertEqual(err.count(b"\n"), 1, err)
                        self.assertIn(b"No space left on device", err)
                        status, _, err = run(drive, args, ">/dev/full 2>&-")
                        self.assertEqual((status, err), (1, b""))


if __name__ == "__main__":
    unittest.main()
