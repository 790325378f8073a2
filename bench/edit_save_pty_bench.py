#!/usr/bin/python3
"""The edit save as the owner meets it: the real PWK.EXE in an 80x25 pseudo-terminal,
timed from the S key to the collection file replaced (its inode changes), against
`dd bs=1M conv=fsync` of the same bytes into a new file, run alternately in the same run.
1,000,000 entries, in the page cache. Medians are printed.

    bench/edit_save_pty_bench.py [runs]     (PWK_DIST: build/dist by default)
"""

import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
os.environ["PWK_DIST"] = os.path.abspath(os.environ.get("PWK_DIST") or
                                         os.path.join(HERE, "..", "build", "dist"))

from pwkterm import Drive, Session, start_catalogue  # noqa: E402

ENTRIES = 1_000_000


def collection():
    return b"".join(b"ARTIST %d\r\nTITLE %d\r\n" % (i % 977, i) for i in range(1, ENTRIES + 1))


def time_dd(source, target):
    if os.path.exists(target):
        os.unlink(target)
    start = time.perf_counter()
    pid = os.posix_spawnp("dd", ["dd", "if=" + source, "of=" + target, "bs=1M", "conv=fsync",
                                 "status=none"], os.environ)
    _, status = os.waitpid(pid, 0)
    elapsed = time.perf_counter() - start
    if status != 0:
        raise RuntimeError("dd failed")
    return elapsed * 1000


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 9
    # The program on the machine's own clock: no libfaketime between it and the system.
    real_clock = {"LD_PRELOAD": None, "FAKETIME": None, "FAKETIME_DONT_RESET": None}
    with Drive(files={"CDDATA.DAT": collection()}) as drive, \
            Session(drive, env=real_clock) as pwk:
        path = drive.path("CDDATA.DAT")
        print("%s: %d entries, %.1f MB, %d runs each, alternating"
              % (path, ENTRIES, os.path.getsize(path) / 1e6, runs))
        start_catalogue(pwk)
        pwk.press("d")
        pwk.wait_text(32, 2, "Compact Disc Collection")
        pwk.press("e")
        pwk.wait_text(35, 2, "Edit Screen")
        pwk.type("title 999990")
        pwk.press("Enter")
        pwk.wait_text(7, 12, "rtist >> ", timeout=30)
        saves, dds = [], []
        for run in range(runs):
            title = "EDITED %d" % run
            pwk.press("t")
            pwk.type(title)
            pwk.press("Enter")
            pwk.wait_text(15, 16, title)
            before = os.stat(path).st_ino
            start = time.perf_counter()
            os.write(pwk.child.child_fd, b"s")  # child.send() first sleeps delaybeforesend
            while os.stat(path).st_ino == before:
                pass
            saves.append((time.perf_counter() - start) * 1000)
            pwk.wait_text(26, 8, "<< Changes have been Saved >>", timeout=30)
            dds.append(time_dd(path, os.path.join(drive.base, "copy.dat")))
        pwk.press("Esc")
        save, dd = statistics.median(saves), statistics.median(dds)
        print("PWK.EXE, S to the file replaced:  %8.2f ms  (runs: %s)"
              % (save, " ".join("%.1f" % t for t in saves)))
        print("dd bs=1M conv=fsync, same bytes:  %8.2f ms  (runs: %s)"
              % (dd, " ".join("%.1f" % t for t in dds)))
        print("ratio:                            %8.2f (aim: at most 2)" % (save / dd))


if __name__ == "__main__":
    main()
