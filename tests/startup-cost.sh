#!/bin/sh
# SPDX-License-Identifier: MIT
# Usage: startup-cost.sh EMPTY LIMIT PROGRAM INPUT LINE
#
# Counts the instructions of one whole run of PROGRAM (the one of that name
# in the folder MALIBROJACI_BIN, where it is set) and of the empty program
# EMPTY, both under callgrind and in the same empty environment, and
# prints them with their ratio. PROGRAM reads LINE and a line feed, or nothing
# if LINE is "-"; INPUT names that input in the figures. With a LIMIT in
# thousandths of the empty program's count, a run that takes more fails; "-"
# sets none. Nearly all of a run is the dynamic loader's work, so this catches
# anything that drags in a library at start-up, such as the C++ runtime.
# Without valgrind it exits with status 77, which the tests take as skipped.
set -eu
empty=$1 limit=$2 program=$3 input=$4 line=$5
[ -z "${MALIBROJACI_BIN:-}" ] || program=$MALIBROJACI_BIN/${program##*/}
valgrind=$(command -v valgrind) || { echo "skipped: valgrind not found" >&2; exit 77; }

log=$(mktemp)
trap 'rm -f "$log"' EXIT

# Prints the instruction count of a run of the command, which reads the
# standard input given to this function.
count() {
  if ! env -i "$valgrind" --tool=callgrind --callgrind-out-file=/dev/null "$@" >/dev/null 2>"$log"; then
    echo "$1 failed under callgrind:" >&2
    cat "$log" >&2
    exit 1
  fi
  n=$(sed -n 's/.*Collected : \([0-9][0-9]*\).*/\1/p' "$log")
  [ -n "$n" ] || { echo "callgrind counted nothing for $1" >&2; exit 1; }
  echo "$n"
}

base=$(count "$empty" </dev/null)
if [ "$line" = - ]; then
  used=$(count "$program" </dev/null)
else
  used=$(printf '%s\n' "$line" | count "$program")
fi

ratio=$((used * 1000 / base))
printf '%-16s %-12s %8d instructions, %d.%03d times the empty program (%d)\n' \
  "${program##*/}" "$input" "$used" $((ratio / 1000)) $((ratio % 1000)) "$base"
if [ "$limit" != - ] && [ $((used * 1000)) -gt $((base * limit)) ]; then
  echo "more than $((limit / 1000)).$(printf %03d $((limit % 1000))) times the empty program" >&2
  exit 1
fi
