"""The platterwick command's first and later starts, as a new owner meets them: shared by
the tests of the build's dist folder, of an installed prefix and of the Debian package."""

import os

from pwkterm import DATA_FILES, Session, cp437
from landmarks import MAIN_MENU, NOTICE_PROMPT, WELCOME_PROMPT

QUESTION = "Enter Destination Drive (C) or (D):"
HIT_ANY_KEY = cp437(b"\xb5 Hit any key to continue\xc6")
# The main menu's title, looked for anywhere on the screen.
MAIN_MENU_TEXT = cp437(b"\xb5 MAIN MENU \xc6")
INITIALIZATION = "Initialization Menu"
OWNER = ["jane owner", "12 elm st", "springfield", "4b", "il", "62701"]
SAVED_CONFIG = b"JANE OWNER\r\n12 ELM ST\r\n4B\r\nSPRINGFIELD\r\nIL\r\n62701\r\n\xeb\r\n"


def fresh_home_env(home):
    """A new user's environment: no drive settings, no XDG_DATA_HOME."""
    return {"HOME": home, "XDG_DATA_HOME": None, "PWK_DRIVE_C": None, "PWK_DRIVE_D": None,
            "PWK_PRINTER": None, "COMSPEC": None}


def default_pwk(home):
    return os.path.join(home, ".local", "share", "platterwick", "drive_c", "PWK")


def pass_start_screens(session):
    session.wait_text(*NOTICE_PROMPT, timeout=10)
    session.press("Enter")
    session.wait_text(*WELCOME_PROMPT)
    session.press("Enter")


def first_start(test, program, home, cwd=None):
    """Starts `program` with a fresh HOME: the installer asks, C is answered, and the
    catalogue starts by itself at the Initialization Menu; the owner is saved and the
    program left. Checks the installed folder."""
    with Session(program=program, env=fresh_home_env(home), cwd=cwd or home) as s:
        s.wait_text(18, 8, QUESTION, timeout=10)
        s.press("c")
        s.wait_text(28, 20, HIT_ANY_KEY, timeout=10)
        s.press("x")
        pass_start_screens(s)
        s.wait_text(30, 2, INITIALIZATION)
        for value in OWNER:
            s.type(value)
            s.press("Enter")
        s.wait_text(29, 23, "You must Save To Exit")
        s.press("s")
        s.wait_text(10, 24, "= Exit")
        s.press("Esc")
        s.wait_text(*MAIN_MENU)
        s.press("Esc")
        test.assertEqual(s.wait_exit(), 0)
    pwk = default_pwk(home)
    # The profile's save made the lock file, which stays.
    test.assertEqual(sorted(os.listdir(pwk)),
                     sorted(DATA_FILES + ["PWK.EXE", "README.EXE", ".pwk-lock"]))
    with open(os.path.join(pwk, "CONFIG.DAT"), "rb") as f:
        test.assertEqual(f.read(), SAVED_CONFIG)


def later_start(test, program, home):
    """A later start goes straight to the catalogue; its exit code comes back (Ctrl-C)."""
    with Session(program=program, env=fresh_home_env(home), cwd=home) as s:
        pass_start_screens(s)
        s.wait_text(*MAIN_MENU)
        test.assertNotIn(QUESTION, s.display())
        s.press("CtrlC")
        test.assertEqual(s.wait_exit(), 255)
