#!/usr/bin/env bash
# Runs unit test programs with the machine's clock set through libfaketime, so that a test
# that depends on the day it runs on fails on every run, not on some days of the week.
# Usage: any_day.sh 'YYYY-MM-DD HH:MM:SS' PROGRAM...   (the clock starts there and runs on)
set -uo pipefail

when=$1
shift

# The library whose faked clock a program of this machine sees (a library of another
# architecture would be ignored by the loader, and the programs would run on today's date).
library=
for candidate in /usr/lib/*/faketime/libfaketime.so.1; do
  [[ -f $candidate ]] || continue
  seen=$(LD_PRELOAD=$candidate FAKETIME="@$when" date '+%Y-%m-%d %H:%M' 2>/dev/null)
  if [[ $seen == "${when:0:16}" ]]; then
    library=$candidate
    break
  fi
done
if [[ -z $library ]]; then
  echo "any_day.sh: no working libfaketime (/usr/lib/*/faketime/libfaketime.so.1) to set the clock to $when: apt-get install libfaketime" >&2
  exit 2
fi

failed=0
for program in "$@"; do
  if ! output=$(LD_PRELOAD=$library FAKETIME="@$when" "$program" --gtest_brief=1 2>&1); then
    printf '%s\n' "$output"
    echo "FAILED at $when: $(basename "$program")"
    failed=1
  fi
done
exit $failed
