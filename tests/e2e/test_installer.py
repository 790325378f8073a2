"""INSTALL.EXE in a pseudo-terminal: the drive question, the installation on C and D,
its stops, the copies through the command interpreter and the hand-over of Ctrl-C."""

import os
import shutil
import stat
import time
import unittest

from pwkterm import BLACK, BLUE, CYAN, DATA_FILES, DIST, WHITE, YELLOW, Drive, Mount, Session, cp437
from landmarks import NOTICE_PROMPT, WELCOME_PROMPT

INSTALL = os.path.join(DIST, "INSTALL.EXE")
QUESTION = "Enter Destination Drive (C) or (D):"
HIT_ANY_KEY = cp437(b"\xb5 Hit any key to continue\xc6")


def installer(drive, env=None, cwd=None, program=INSTALL):
    """The installer started, as the owner does, from the folder of the program files."""
    session = Session(drive, program=program, env=env, cwd=cwd or os.path.dirname(program))
    session.wait_text(18, 8, QUESTION)
    return session


def read(path):
    with open(path, "rb") as f:
        return f.read()


def script(drive, name, body):
    path = os.path.join(drive.base, name)
    with open(path, "w") as f:
        f.write("#!/bin/sh\n" + body + "\n")
    os.chmod(path, 0o755)
    return path


class InstallerTest(unittest.TestCase):
    def setUp(self):
        self.drive = Drive(make_pwk=False)
        self.addCleanup(self.drive.cleanup)

    def mount(self, path, size="64k", read_only=False):
        mount = Mount(self, path, size=size)
        return mount.read_only() if read_only else mount

    def finish(self, session):
        """Completion screen, any key, the listing; returns the exit code."""
        session.wait_text(28, 20, HIT_ANY_KEY, timeout=10)
        session.press("x")
        return session.wait_exit()

    def assert_installed(self, root):
        pwk = os.path.join(root, "PWK")
        for name in DATA_FILES:
            self.assertEqual(os.path.getsize(os.path.join(pwk, name)), 0, name)
        for name in ("PWK.EXE", "README.EXE"):
            copied = os.path.join(pwk, name)
            self.assertEqual(read(copied), read(os.path.join(DIST, name)), name)
            self.assertTrue(os.stat(copied).st_mode & stat.S_IXUSR, name)

    def test_question_keys_and_esc(self):
        shutil.rmtree(self.drive.root)  # a new host: drive C has no root yet
        with installer(self.drive) as s:
            s.expect(30, 2, "PLATTERWICK", fg=WHITE, bg=BLUE)
            s.expect(18, 8, QUESTION, fg=YELLOW, bg=CYAN)
            s.expect(32, 6, cp437(b"\xb5 INSTALLATION \xc6"), fg=WHITE, bg=CYAN)
            s.expect_block(1, 23, 80, 24, bg=BLACK)
            self.assertEqual(s.cursor(), (54, 8))
            s.press("x", "Enter", "5", "Down").settle()
            self.assertEqual(s.text(18, 8, len(QUESTION)), QUESTION)
            s.press("Esc")
            self.assertEqual(s.wait_exit(), 0)
        self.assertFalse(os.path.exists(self.drive.root))
        self.assertEqual(os.listdir(self.drive.root_d), [])

    def test_install_on_c_then_the_catalogue_starts(self):
        shutil.rmtree(self.drive.root)
        with installer(self.drive) as s:
            s.press("c")
            s.wait_text(28, 20, HIT_ANY_KEY, timeout=10)
            s.expect(28, 6, cp437(b"\xb5 INSTALLATION COMPLETE\xc6"), fg=WHITE, bg=CYAN, blink=True)
            s.expect(17, 8, "Installation is now Complete, to start program", fg=YELLOW, bg=CYAN)
            s.expect(17, 9, "type PWK from the C:\\PWK directory", fg=YELLOW, bg=CYAN)
            s.expect(17, 12, "Example: C:\\PWK\\PWK", fg=YELLOW, bg=CYAN)
            s.press("x")
            self.assertEqual(s.wait_exit(), 0)
            # CLS, then the listing of the new directory straight on the terminal.
            self.assertEqual(s.row(2).rstrip(), " Volume in drive C has no label")
            self.assertEqual(s.row(3).rstrip(), " Directory of C:\\PWK")
            listing = s.display()
            for name in DATA_FILES + ["PWK.EXE", "README.EXE"]:
                self.assertIn(name, listing)
            self.assertIn("10 file(s)", listing)
            self.assertNotIn("INSTALLATION", listing)
        self.assert_installed(self.drive.root)

        with Session(self.drive, program=os.path.join(self.drive.pwk, "PWK.EXE")) as pwk:
            pwk.wait_text(*NOTICE_PROMPT)
            pwk.press("Enter")
            pwk.wait_text(*WELCOME_PROMPT)
            pwk.press("Enter")
            # The empty CONFIG.DAT means setup was never done.
            pwk.wait_text(30, 2, "Initialization Menu")

    def test_install_on_d_with_the_d_command_lines(self):
        log = os.path.join(self.drive.base, "commands.log")
        wrapper = script(self.drive, "wrapper.sh",
                         'echo "$*" >> %s\nexec %s "$@"' % (log, os.path.join(DIST, "COMMAND.COM")))
        with installer(self.drive, env={"COMSPEC": wrapper}) as s:
            s.press("D")
            s.wait_text(28, 20, HIT_ANY_KEY, timeout=10)
            s.expect(17, 9, "type PWK from the D:\\PWK directory", fg=YELLOW, bg=CYAN)
            s.expect(17, 12, "Example: D:\\PWK\\PWK", fg=YELLOW, bg=CYAN)
            s.press("Enter")
            self.assertEqual(s.wait_exit(), 0)
            self.assertEqual(s.row(3).rstrip(), " Directory of D:\\PWK")
        self.assert_installed(self.drive.root_d)
        self.assertFalse(os.path.exists(self.drive.pwk))
        with open(log) as f:
            self.assertEqual(f.read().splitlines(), [
                "/C Copy PWK.EXE D:\\PWK", "/C Copy README.EXE D:\\PWK", "/C CLS", "/C DIR/W"])

    def test_second_run_stops_at_the_directory(self):
        os.makedirs(self.drive.pwk)
        for name in DATA_FILES:
            self.drive.write(name, b"KEPT " + name.encode() + b"\r\n")
        with installer(self.drive) as s:
            s.press("C")
            self.assertEqual(s.wait_exit(), 5)
            self.assertIn(QUESTION + " Runtime error 005 at ", s.display())
        for name in DATA_FILES:
            self.assertEqual(self.drive.read(name), b"KEPT " + name.encode() + b"\r\n")
        self.assertEqual(sorted(os.listdir(self.drive.pwk)), sorted(DATA_FILES))

    def test_drive_root_that_is_a_file_is_not_ready(self):
        plain = os.path.join(self.drive.base, "plain")
        with open(plain, "wb") as f:
            f.write(b"x")
        with installer(self.drive, env={"PWK_DRIVE_C": plain}) as s:
            s.press("c")
            self.assertEqual(s.wait_exit(), 152)
            self.assertIn(QUESTION + " Runtime error 152 at ", s.display())
        self.assertEqual(read(plain), b"x")

    def test_read_only_drive_stops_with_access_denied(self):
        self.mount(self.drive.root, read_only=True)
        with installer(self.drive) as s:
            s.press("c")
            self.assertEqual(s.wait_exit(), 5)
            self.assertIn(QUESTION + " Runtime error 005 at ", s.display())
        self.assertEqual(os.listdir(self.drive.root), [])

    def test_missing_interpreter_still_completes(self):
        with installer(self.drive, env={"COMSPEC": os.path.join(self.drive.base, "NOSUCH.COM")}) as s:
            s.press("c")
            self.assertEqual(self.finish(s), 0)
            self.assertIn("Could not execute COMMAND.COM", s.output())
        self.assertEqual(sorted(os.listdir(self.drive.pwk)), sorted(DATA_FILES))

    def test_full_disk_names_the_file_and_completes(self):
        self.mount(self.drive.root, size="256k")
        with installer(self.drive) as s:
            s.press("c")
            s.wait_text(28, 20, HIT_ANY_KEY, timeout=10)
            shown = s.output()
            self.assertIn("Insufficient disk space", shown)
            self.assertIn("Could not copy PWK.EXE", shown)
            s.press("x")
            self.assertEqual(s.wait_exit(), 0)
            # Said again under the listing, where it stays.
            self.assertIn("bytes free", s.display())
            self.assertIn("Could not copy PWK.EXE", s.display().split("bytes free")[-1])
        self.assertNotIn("PWK.EXE", os.listdir(self.drive.pwk))
        for name in DATA_FILES:
            self.assertEqual(self.drive.read(name), b"")

    def test_missing_program_file_is_named(self):
        dist = os.path.join(self.drive.base, "dist")
        os.makedirs(dist)
        for name in ("INSTALL.EXE", "COMMAND.COM", "PWK.EXE"):
            shutil.copy2(os.path.join(DIST, name), dist)
        with installer(self.drive, program=os.path.join(dist, "INSTALL.EXE")) as s:
            s.press("c")
            s.wait_text(28, 20, HIT_ANY_KEY, timeout=10)
            self.assertIn("File not found - README.EXE", s.output())
            self.assertIn("Could not copy README.EXE", s.output())
            self.assertNotIn("Could not copy PWK.EXE", s.output())
            s.press("x")
            self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(read(os.path.join(self.drive.pwk, "PWK.EXE")), read(os.path.join(dist, "PWK.EXE")))
        self.assertFalse(os.path.exists(os.path.join(self.drive.pwk, "README.EXE")))

    def test_program_files_come_from_the_current_directory(self):
        # Started from elsewhere, the copies look there, not beside the installer.
        with installer(self.drive, cwd=self.drive.base) as s:
            s.press("c")
            s.wait_text(28, 20, HIT_ANY_KEY, timeout=10)
            shown = s.output()
            for name in ("PWK.EXE", "README.EXE"):
                self.assertIn("File not found - " + name, shown)
                self.assertIn("Could not copy " + name, shown)
            s.press("x")
            self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(sorted(os.listdir(self.drive.pwk)), sorted(DATA_FILES))

    def test_ctrl_c_reaches_the_copy_and_the_installer_takes_it_back(self):
        slow = script(self.drive, "slow.sh",
                      '[ "$3" = PWK.EXE ] && { echo "copying $3"; sleep 30; }\nexec %s "$@"'
                      % os.path.join(DIST, "COMMAND.COM"))
        with installer(self.drive, env={"COMSPEC": slow}) as s:
            s.press("c")
            s.wait_text(17, 10, "copying PWK.EXE")
            started = time.time()
            s.press("CtrlC")
            # The copy ends at once; the installer goes on with the second copy.
            s.wait_text(28, 20, HIT_ANY_KEY, timeout=10)
            self.assertLess(time.time() - started, 10)
            self.assertIn("Could not copy PWK.EXE", s.output())
            # Its own handling is back: Ctrl-C now ends the installer.
            s.press("CtrlC")
            self.assertEqual(s.wait_exit(), 255)
        self.assertFalse(os.path.exists(os.path.join(self.drive.pwk, "PWK.EXE")))
        self.assertEqual(read(os.path.join(self.drive.pwk, "README.EXE")), read(os.path.join(DIST, "README.EXE")))


class ReadmeTest(unittest.TestCase):
    def test_pages_turn_and_esc_ends(self):
        with Drive() as drive, Session(drive, program="README.EXE") as readme:
            readme.expect(2, 4, "PLATTERWICK - YOUR HOME MUSIC CATALOGUE", fg=WHITE, bg=BLUE)
            readme.wait_until(lambda: readme.text(3, 25, 7) == "Page 1 ")
            readme.press("Enter")
            readme.wait_text(2, 4, "INSTALLING")
            readme.press(" ")
            readme.wait_text(2, 4, "STARTING THE PROGRAM")
            readme.press("Esc")
            self.assertEqual(readme.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
