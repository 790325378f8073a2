#!/usr/bin/env python3
"""Each `platterwick` subcommand, and PWK.EXE's first V, against the tool a user would reach
for instead, as whole processes doing the same work on generated data.

For every case the program (A) and its reference (B) run in turn, A B A B ..., after one
warm-up run of each; the medians, the ranges (min-max) and the ratio of the medians are
printed, with the peak resident size of the program (one more run under /usr/bin/time)
over the bytes of data it reads. Both write their standard output to a file in the same temporary
directory, so both pay for the same kind of output.

    bench/compare.py                      every case at full size (several minutes)
    bench/compare.py --scale 0.1          every size a tenth: a quick run
    bench/compare.py --cases check,export --runs 5

Cases: check, export, json, find, import, print, view. The view case runs
build/bench/view_graph_bench (PWK.EXE in a pty) and prints its figures.

Data: code page 437 catalogues (upper-case artists and titles as typed, accented bytes,
a few fields that CSV must quote) and Discogs-style CSV exports (mixed formats, non-ASCII
names, quoted artists, disambiguation numbers), made with a fixed seed.
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
COLLECTIONS = ["CDDATA.DAT", "CTDATA.DAT", "ALDATA.DAT", "ETDATA.DAT"]
WISHES = "WISHFILE.DAT"
CONFIG = b"JANE OWNER\r\n12 ELM STREET\r\n4B\r\nSPRINGFIELD\r\nIL\r\n62701\r\n\xeb\r\n"

# Import's reference: the same file read by Python's csv module, artist and title
# converted to code page 437 and written as the two lines of an entry.
IMPORT_SCRIPT = r"""
import csv, sys
with open(sys.argv[1], encoding="utf-8", newline="") as source, open(sys.argv[2], "wb") as out:
    rows = csv.reader(source)
    header = next(rows)
    artist, title = header.index("Artist"), header.index("Title")
    write = out.write
    for row in rows:
        write(row[artist].upper().encode("cp437", "replace") + b"\r\n" +
              row[title].upper().encode("cp437", "replace") + b"\r\n")
"""

# ---------------------------------------------------------------------------------------
# Data


def cp437_words(rng, count):
    """Upper-case words as typed on the screens: A-Z, with lower-case accented letters
    (the screens upper-case only a to z) and accented capitals among them."""
    plain = b"ABCDEFGHIJKLMNOPRSTUVWY"
    accents = [b"\x81", b"\x82", b"\x84", b"\x87", b"\x94", b"\xa4", b"\x8e", b"\x90",
               b"\x99", b"\x9a", b"\xa5", b"\x86"]
    words = []
    for _ in range(count):
        length = rng.randint(2, 9)
        word = bytearray(rng.choice(plain) for _ in range(length))
        if rng.random() < 0.3:
            word[rng.randrange(length)] = rng.choice(accents)[0]
        words.append(bytes(word))
    return words


def catalogue_bytes(entries, seed):
    """A collection file of entries: artist and title lines ended by CR LF. About one
    entry in 10,000 holds ZEPPELIN (find's few matches), one in 15 LOVE (its many); a few
    hold a comma, a quote or a leading blank, which CSV quotes."""
    rng = random.Random(seed)
    words = cp437_words(rng, 4000)
    artists = []
    for _ in range(20000):
        name = b" ".join(rng.choice(words) for _ in range(rng.randint(1, 3)))[:30]
        artists.append(name)
    artists[:200] = [b"LED ZEPPELIN " + str(i).encode() for i in range(200)]
    artists[200:300] = [b"CROSBY, STILLS " + str(i).encode() for i in range(100)]
    titles = []
    for _ in range(20000):
        title = b" ".join(rng.choice(words) for _ in range(rng.randint(1, 5)))[:40]
        titles.append(title)
    titles[:1333] = [b"LOVE " + t[:35] for t in titles[:1333]]
    titles[1333:1400] = [b' "LIVE" ' + t[:30] for t in titles[1333:1400]]
    chosen_artists = rng.choices(range(len(artists)), k=entries)
    # ZEPPELIN only where the rare draw says so: the first 200 artists are 1 in 100 of the
    # list, so they are drawn again for all but one entry in 100.
    lines = []
    append = lines.append
    title_choice = rng.choices(titles, k=entries)
    rare = rng.random
    for i in range(entries):
        a = chosen_artists[i]
        if a < 200 and rare() > 0.01:
            a = 300 + a * 97 % 19000
        append(artists[a])
        append(title_choice[i])
    return b"\r\n".join(lines) + b"\r\n"


def discogs_csv(rows, seed):
    """A Discogs collection export of rows, UTF-8, CR LF."""
    rng = random.Random(seed)
    letters = "abcdefghiklmnoprstuvyaeo\u00f6\u00e9\u00e5\u00f8\u0142"
    def word():
        return "".join(rng.choice(letters) for _ in range(rng.randint(2, 10))).capitalize()
    words = [word() for _ in range(5000)]
    formats = ['"CD, Album"', '"Vinyl, LP, Album, RE"', '"2xCD, Comp"', '"Cassette, Album"',
               '"Vinyl, 7"", Single"', '"File, FLAC, Album"', '"8-Track Cartridge"']
    out = ["Catalog#,Artist,Title,Label,Format,Rating,Released,release_id,CollectionFolder,"
           "Date Added,Collection Media Condition,Collection Sleeve Condition,Collection Notes"]
    for i in range(rows):
        artist = rng.choice(words) + " " + rng.choice(words)
        if rng.random() < 0.1:
            artist += " (%d)" % rng.randint(2, 6)
        if rng.random() < 0.14:
            artist = '"%s, The"' % artist
        title = "%s %s %d" % (rng.choice(words), rng.choice(words), i)
        out.append("CAT-%d,%s,%s,Some Label,%s,,%d,%d,Uncategorized,2024-01-02 03:04:05,"
                   "Mint (M),," % (i, artist, title, rng.choice(formats), rng.randint(1960, 2020),
                                   100000 + i))
    return ("\r\n".join(out) + "\r\n").encode("utf-8")


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def make_drive(root, files):
    """A drive root whose \\PWK holds the files given (name: bytes); the others empty."""
    pwk = os.path.join(root, "PWK")
    os.makedirs(pwk, exist_ok=True)
    for name in COLLECTIONS + [WISHES]:
        write(os.path.join(pwk, name), files.get(name, b""))
    write(os.path.join(pwk, "CONFIG.DAT"), CONFIG)
    return pwk


# ---------------------------------------------------------------------------------------
# Timing


class Run:
    def __init__(self, seconds, status):
        self.seconds, self.status = seconds, status


def run_once(argv, env, out_path, err_path):
    """One whole process: wall seconds from its start to its reaping."""
    out = os.open(out_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    err = os.open(err_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    null = os.open(os.devnull, os.O_RDONLY)
    actions = [(os.POSIX_SPAWN_DUP2, null, 0), (os.POSIX_SPAWN_DUP2, out, 1),
               (os.POSIX_SPAWN_DUP2, err, 2)]
    try:
        start = time.perf_counter()
        pid = os.posix_spawnp(argv[0], argv, env, file_actions=actions)
        _, status = os.waitpid(pid, 0)
        seconds = time.perf_counter() - start
    finally:
        for fd in (out, err, null):
            os.close(fd)
    return Run(seconds, os.waitstatus_to_exitcode(status))


class Case:
    def __init__(self, name, size, program, reference, reference_name, data_bytes, aim,
                 prepare=None, statuses=(0,)):
        self.name, self.size = name, size
        self.program, self.reference, self.reference_name = program, reference, reference_name
        self.data_bytes, self.aim = data_bytes, aim
        self.prepare = prepare or (lambda: None)
        self.statuses = statuses


def spread(values):
    return "%.3f-%.3f" % (min(values), max(values))


def measure(case, runs, env, work):
    out, err = os.path.join(work, "out"), os.path.join(work, "err")
    program, reference = [], []

    def one(argv, into, statuses):
        case.prepare()
        run = run_once(argv, env, out, err)
        if run.status not in statuses:
            with open(err, errors="replace") as f:
                why = f.read().strip().splitlines()
            sys.exit("%s: %s exited %d: %s" % (case.name, argv[0], run.status,
                                               why[-1] if why else ""))
        if into is not None:
            into.append(run)

    one(case.program, None, case.statuses)
    one(case.reference, None, (0, 1))
    for _ in range(runs):
        one(case.program, program, case.statuses)
        one(case.reference, reference, (0, 1))
    a = [r.seconds for r in program]
    b = [r.seconds for r in reference]
    ratios = [x / y for x, y in zip(a, b)]
    # A child started by this (large) interpreter inherits its peak at exec: the peak
    # comes from one more run under /usr/bin/time, which forks it from a small process.
    peak_file = os.path.join(work, "peak")
    one(["/usr/bin/time", "-f", "%M", "-o", peak_file] + case.program, None, case.statuses)
    with open(peak_file) as f:
        peak = int(f.read().split()[-1]) * 1024
    print("%-22s %-22s %7.3f s (%s)   %-32s %7.3f s (%s)   ratio %5.2f (%.2f-%.2f)   "
          "peak/data %5.2f   aim %s" %
          (case.name, case.size, statistics.median(a), spread(a), case.reference_name,
           statistics.median(b), spread(b), statistics.median(a) / statistics.median(b),
           min(ratios), max(ratios), peak / case.data_bytes, case.aim), flush=True)


# ---------------------------------------------------------------------------------------
# Cases


def scaled(n, scale):
    return max(1000, int(n * scale))


def count_text(n):
    return "{:,}".format(n)


def parse_options(doc, cases):
    """The options of every benchmark here: the build tree, the scale, the runs and the
    cases (all of `cases` unless chosen)."""
    parser = argparse.ArgumentParser(description=doc.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(os.path.dirname(HERE), "build"),
                        help="the build tree (default: build beside bench/)")
    parser.add_argument("--scale", type=float, default=1.0,
                        help="every size times this (0.1 for a quick run)")
    parser.add_argument("--runs", type=int, default=7, help="timed runs of each (default 7)")
    parser.add_argument("--cases", default=cases, help="a comma-separated choice of the cases")
    args = parser.parse_args()
    args.cases = set(args.cases.split(","))
    return args


def built_programs(build, names):
    """The paths of the built programs; ends the run naming one that is not there."""
    paths = [os.path.join(build, "dist", name) for name in names]
    for needed in paths:
        if not os.access(needed, os.X_OK):
            sys.exit("no program at %s (build first)" % needed)
    return paths


def in_work_folder(prefix, run):
    """run(work) in a temporary folder, removed afterwards whatever happens."""
    work = tempfile.mkdtemp(prefix=prefix)
    try:
        run(work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    args = parse_options(__doc__, "check,export,json,find,import,print,view")
    platterwick, pwk_exe = built_programs(args.build, ["platterwick", "PWK.EXE"])
    in_work_folder("pwk-compare-",
                   lambda work: run_cases(args, args.cases, platterwick, pwk_exe, work))


def run_cases(args, cases, platterwick, pwk_exe, work):
    million = scaled(1_000_000, args.scale)
    ten_million = scaled(10_000_000, args.scale)
    base_env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
                "PWK_MAX_ENTRIES": "1000000"}
    print("%d timed runs of each after a warm-up, program and reference in turn; "
          "seconds: median (min-max)" % args.runs, flush=True)

    def drive_env(root):
        return dict(base_env, PWK_DRIVE_C=root)

    needs_four = cases & {"check", "find", "print"}
    needs_five = cases & {"export", "json"}
    four_root = os.path.join(work, "four")
    five_root = os.path.join(work, "five")
    if needs_four:
        four = make_drive(four_root, {name: catalogue_bytes(million, 1 + i)
                                      for i, name in enumerate(COLLECTIONS)})
        four_files = [os.path.join(four, name) for name in COLLECTIONS]
        four_bytes = sum(os.path.getsize(p) for p in four_files)
    if needs_five:
        five = make_drive(five_root, {name: catalogue_bytes(million, 11 + i)
                                      for i, name in enumerate(COLLECTIONS + [WISHES])})
        five_files = [os.path.join(five, name) for name in COLLECTIONS + [WISHES]]
        five_bytes = sum(os.path.getsize(p) for p in five_files)
    m = count_text(million)

    if "check" in cases:
        env = drive_env(four_root)
        measure(Case("check", "4 x " + m, [platterwick, "check"], ["wc", "-l"] + four_files,
                     "wc -l on the four files", four_bytes, "<= 1.5", statuses=(0, 1)),
                args.runs, env, work)
        one_root = os.path.join(work, "one")
        one = make_drive(one_root, {"CDDATA.DAT": catalogue_bytes(ten_million, 5)})
        one_file = os.path.join(one, "CDDATA.DAT")
        measure(Case("check", count_text(ten_million) + " in one", [platterwick, "check"],
                     ["wc", "-l", one_file], "wc -l on the file", os.path.getsize(one_file),
                     "<= 1.5", statuses=(0, 1)), args.runs, drive_env(one_root), work)
        shutil.rmtree(one_root)

    if "export" in cases or "json" in cases:
        env = drive_env(five_root)
        if "export" in cases:
            measure(Case("export (CSV)", "5 x " + m, [platterwick, "export"],
                         ["iconv", "-f", "CP437", "-t", "UTF-8"] + five_files,
                         "iconv -f CP437 -t UTF-8", five_bytes, "<= 1.0"), args.runs, env, work)
        if "json" in cases:
            measure(Case("export --format json", "5 x " + m,
                         [platterwick, "export", "--format", "json"],
                         [platterwick, "export"], "the CSV export", five_bytes, "<= 1.2"),
                    args.runs, env, work)

    if "find" in cases:
        env = drive_env(four_root)
        for text, what, aim in (("zeppelin", "few matches", "<= 1.0"),
                                ("love", "many matches", "<= 1.2")):
            grep = ["grep", "-i", "-c", text] + four_files
            found = subprocess.run(grep, capture_output=True, env=env, text=True).stdout
            matches = sum(int(line.rsplit(":", 1)[1]) for line in found.split())
            measure(Case("find, %s" % what, "4 x %s, %s" % (m, count_text(matches)),
                         [platterwick, "find", text], grep, "grep -i -c", four_bytes, aim,
                         statuses=(0, 1)), args.runs, env, work)

    if "import" in cases:
        script = os.path.join(work, "import_reference.py")
        write(script, IMPORT_SCRIPT.encode())
        root = os.path.join(work, "import")
        for rows in (scaled(100_000, args.scale), million):
            source = os.path.join(work, "discogs.csv")
            write(source, discogs_csv(rows, 7))
            pwk = make_drive(root, {})

            def empty_catalogue(pwk=pwk):
                for name in COLLECTIONS + [WISHES]:
                    write(os.path.join(pwk, name), b"")

            measure(Case("import", count_text(rows) + " rows", [platterwick, "import", source],
                         [sys.executable, script, source, os.path.join(work, "imported.dat")],
                         "python3 csv, to CP437, 2 lines", os.path.getsize(source), "<= 0.33",
                         prepare=empty_catalogue, statuses=(0, 1)),
                    args.runs, drive_env(root), work)
            shutil.rmtree(root)

    if "print" in cases:
        cd = four_files[0]
        measure(Case("print cd", m, [platterwick, "print", "cd"], ["sort", "-s", "-k1,1", cd],
                     "sort -s -k1,1 of the file", os.path.getsize(cd), "<= 0.25"),
                args.runs, drive_env(four_root), work)

    if needs_four:
        shutil.rmtree(four_root)
    if needs_five:
        shutil.rmtree(five_root)

    if "view" in cases:
        bench = os.path.join(args.build, "bench", "view_graph_bench")
        if not os.access(bench, os.X_OK):
            sys.exit("no program at %s (build the benchmarks)" % bench)
        print("PWK.EXE first V (view_graph_bench, 1,000,000 entries a file, aim <= 2 in "
              "every run of five; peak <= 1.2 of the file):", flush=True)
        subprocess.run([bench, pwk_exe, str(max(5, args.runs))], check=True)


if __name__ == "__main__":
    main()
