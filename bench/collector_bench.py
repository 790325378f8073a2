#!/usr/bin/env python3
"""The collector's subcommands of `platterwick` against the tool a user would reach for
instead, as whole processes on the generated catalogues of bench/compare.py (same data,
same timing: program and reference in turn after a warm-up, medians, ranges, the ratio).

    bench/collector_bench.py                   every case at full size
    bench/collector_bench.py --scale 0.1       every size a tenth: a quick run
    bench/collector_bench.py --cases own --runs 5

Cases:
  own     `platterwick own TEXT` on 4 x 1,000,000 entries against `grep -i -c TEXT` over
          the four files (few and many matches), aim <= 1.5
  backup  `platterwick backup FILE` of the same four with the wish list and CONFIG.DAT
          against `tar czf` of the same files, aim <= 1.5
  stats   `platterwick stats` on one 1,000,000-entry file against `sort | uniq -c` of its
          artists (the artist lines taken out beforehand, untimed), aim <= 2
"""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare  # noqa: E402  (the data and the timing of the other benchmarks)


def main():
    args = compare.parse_options(__doc__, "own,backup,stats")
    (platterwick,) = compare.built_programs(args.build, ["platterwick"])
    compare.in_work_folder("pwk-collector-",
                           lambda work: run_cases(args, args.cases, platterwick, work))


def run_cases(args, cases, platterwick, work):
    million = compare.scaled(1_000_000, args.scale)
    m = compare.count_text(million)
    base_env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
                "PWK_MAX_ENTRIES": "1000000"}
    print("%d timed runs of each after a warm-up, program and reference in turn; "
          "seconds: median (min-max)" % args.runs, flush=True)

    def drive_env(root):
        return dict(base_env, PWK_DRIVE_C=root)

    if cases & {"own", "backup"}:
        root = os.path.join(work, "four")
        pwk = compare.make_drive(root, {name: compare.catalogue_bytes(million, 1 + i)
                                        for i, name in enumerate(compare.COLLECTIONS)})
        four = [os.path.join(pwk, name) for name in compare.COLLECTIONS]
        four_bytes = sum(os.path.getsize(p) for p in four)
        env = drive_env(root)
        if "own" in cases:
            for text, what in (("zeppelin", "few matches"), ("love", "many matches")):
                grep = ["grep", "-i", "-c", text] + four
                found = subprocess.run(grep, capture_output=True, env=env, text=True).stdout
                matches = sum(int(line.rsplit(":", 1)[1]) for line in found.split())
                compare.measure(compare.Case(
                    "own, %s" % what, "4 x %s, %s" % (m, compare.count_text(matches)),
                    [platterwick, "own", text], grep, "grep -i -c", four_bytes, "<= 1.5",
                    statuses=(0, 1)), args.runs, env, work)
        if "backup" in cases:
            six = sorted(os.listdir(pwk))
            compare.measure(compare.Case(
                "backup", "4 x " + m, [platterwick, "backup", os.path.join(work, "a.tar.gz")],
                ["tar", "czf", os.path.join(work, "b.tar.gz"), "-C", pwk] + six,
                "tar czf of the six files", four_bytes, "<= 1.5"), args.runs, env, work)
        shutil.rmtree(root)

    if "stats" in cases:
        root = os.path.join(work, "one")
        cd_bytes = compare.catalogue_bytes(million, 5)
        pwk = compare.make_drive(root, {"CDDATA.DAT": cd_bytes})
        artists = os.path.join(work, "artists")
        compare.write(artists, b"\n".join(cd_bytes.split(b"\r\n")[:-1][0::2]) + b"\n")
        compare.measure(compare.Case(
            "stats", m + " in one", [platterwick, "stats"],
            ["sh", "-c", 'sort "$0" | uniq -c', artists], "sort | uniq -c of the artists",
            len(cd_bytes), "<= 2"), args.runs, drive_env(root), work)
        shutil.rmtree(root)


if __name__ == "__main__":
    main()
