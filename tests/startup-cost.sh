#!/bin/sh
# Usage: startup-cost.sh VALGRIND PROGRAM [LINE]
# Counts the instructions of one successful run of PROGRAM, fed LINE and a
# line feed, and of an empty C program, and fails if PROGRAM takes more than
# 1.10 times as many. Almost all of a run is the dynamic loader's work, so
# this catches anything that drags in a library at start-up, such as the C++
# runtime.
set -eu
valgrind=$1 program=$2 line=${3-}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf 'int main(void) { return 0; }\n' >"$tmp/empty.c"
cc -O2 "$tmp/empty.c" -o "$tmp/empty"

# Runs the command under callgrind and leaves its instruction count in $tmp/n.
count() {
  if ! "$valgrind" --tool=callgrind --callgrind-out-file=/dev/null "$@" >/dev/null 2>"$tmp/log"; then
    echo "$1 failed:"
    cat "$tmp/log"
    exit 1
  fi
  sed -n 's/.*Collected : \([0-9][0-9]*\).*/\1/p' "$tmp/log" >"$tmp/n"
}

count "$tmp/empty" </dev/null
empty=$(cat "$tmp/n")
printf '%s\n' "$line" | count "$program"
used=$(cat "$tmp/n")

echo "empty C program: $empty instructions; $program: $used"
[ -n "$empty" ] && [ -n "$used" ] || { echo "could not count instructions"; exit 1; }
[ $((used * 100)) -le $((empty * 110)) ] || { echo "more than 1.10 times"; exit 1; }
