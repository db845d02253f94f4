#!/bin/sh
# Usage: startup-cost.sh VALGRIND PROGRAM [INPUT]
# Counts the instructions of one run of PROGRAM (fed INPUT on standard input)
# and of an empty C program, and fails if PROGRAM takes more than 1.10 times
# as many. Almost all of a run is the dynamic loader's work, so this catches
# anything that drags in a library at start-up, such as the C++ runtime.
set -eu
valgrind=$1 program=$2 input=${3-}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf 'int main(void) { return 0; }\n' >"$tmp/empty.c"
cc -O2 "$tmp/empty.c" -o "$tmp/empty"

count() {
  "$valgrind" --tool=callgrind --callgrind-out-file=/dev/null "$@" \
    2>"$tmp/log" >/dev/null
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$tmp/log"
}

empty=$(count "$tmp/empty" </dev/null)
used=$(printf '%s' "$input" | count "$program")
echo "empty C program: $empty instructions; $program: $used"
[ -n "$empty" ] && [ -n "$used" ] || { echo "could not count instructions"; exit 1; }
[ $((used * 100)) -le $((empty * 110)) ] || { echo "more than 1.10 times"; exit 1; }
