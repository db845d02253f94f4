#!/bin/sh
# SPDX-License-Identifier: MIT
# Usage: check-left-out-test.sh CHECK
#
# Runs CHECK, the checker of the rows left out, on a CTest log written here
# for each case: one test, its output and CTest's verdict, and the checker's
# status and the words it must say.
set -eu
check=$1
# A build folder named as a user's may be, which the checker names as it is.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/check left-out \\t;#[*\$-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/Testing/Temporary"
terminal='left out: T.A: "AB\n" from a terminal: no pseudo-terminal here (/dev/ptmx: No such device)'
namespace='left out: static: a run in a root of its own: no user namespace here (unshare -r is refused)'
skip_regex='Test Pass Reason:
Skip regular expression found in output. Regex=[\[  SKIPPED \]]'
failed=0

# case WHAT STATUS WORDS OUTPUT VERDICT
case_() {
  printf '1/1 Testing: T.A\n1/1 Test: T.A\nOutput:\n----------\n%s\n<end of output>\n----------\n%s\n' \
    "$4" "$5" >"$scratch/Testing/Temporary/LastTest.log"
  status=0
  said=$("$check" "$scratch" 2>&1) || status=$?
  case $said in
    *"$3"*) matched=true ;;
    *) matched=false ;;
  esac
  if [ "$status" != "$2" ] || ! $matched; then
    printf 'FAILS: %s: status %s, not %s, or no "%s" in: %s\n' "$1" "$status" "$2" "$3" "$said"
    failed=$((failed + 1))
  fi
}

case_ "all passed" 0 "$scratch: 1 tests, none failed" "[  PASSED  ]" "Test Passed."
case_ "rows needing a terminal left out" 0 "leaving out 1 rows" "$terminal
[  SKIPPED ]" "$skip_regex"
case_ "a run needing a user namespace left out" 0 "leaving out 1 rows" \
  "$(echo "$namespace" | sed 's/: static: /: T.A: /')
skipped: no run in a root of its own" "$skip_regex"
case_ "a row left out that needs no terminal" 1 "needs no terminal" \
  'left out: T.A: disk full: no /dev/full here
[  SKIPPED ]' "$skip_regex"
case_ "a row with terminal in its name left out for a tool" 1 "needs no terminal" \
  'left out: T.A: "AB\n" from a terminal: strace not found' "$skip_regex"
case_ "a row of another test" 1 "a row of another test" "$namespace" "$skip_regex"
case_ "skipped, naming no row" 1 "naming no row" "[  SKIPPED ]" "$skip_regex"
case_ "skipped by its exit status" 1 "naming no row" "skipped: valgrind not found" "Test Passed."
case_ "rows left out, yet passed" 1 "not reported skipped" "$terminal" "Test Passed."
case_ "failed, with rows left out" 1 "failed: T.A" "$terminal
[  FAILED  ]" "Test Failed."
case_ "no verdict" 1 "no verdict" "[  PASSED  ]" ""

[ "$failed" = 0 ] || { echo "$failed cases fail"; exit 1; }
echo "each case gives its status and words"
