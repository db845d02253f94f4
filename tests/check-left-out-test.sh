#!/bin/sh
# SPDX-License-Identifier: MIT
# Usage: check-left-out-test.sh CHECK
#
# Runs CHECK, the checker of the rows left out, on ctest's JUnit results
# written here for each case: one test, its output and ctest's verdict, and
# the checker's status and the words it must say. Without xmlstarlet, which
# the checker reads them with, it exits with status 77, as skipped.
set -eu
check=$1
command -v xmlstarlet >/dev/null || { echo "skipped: xmlstarlet not found"; exit 77; }
# A folder named as a user's may be, which the checker names as it is.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/check left-out \\t;#[*\$-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
results=$scratch/results.xml
terminal='left out: T.A: "AB\n" from a terminal: no pseudo-terminal here (/dev/ptmx: No such device)'
namespace='left out: static: a run in a root of its own: no user namespace here (unshare -r is refused)'
failed=0

# case WHAT STATUS WORDS OUTPUT VERDICT, where VERDICT is passed, failed,
# skipped by code or by regex, not run, or none, for a run of no test.
case_() {
  case $5 in
    passed) verdict='status="run">' ;;
    failed) verdict='status="fail"><failure message=""/>' ;;
    "skipped by code") verdict='status="notrun"><skipped message="SKIP_RETURN_CODE=77"/>' ;;
    "skipped by regex") verdict='status="notrun"><skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>' ;;
    "not run") verdict='status="notrun"><skipped message="Fixture dependency failed"/>' ;;
    none) verdict="" ;;
  esac
  {
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<testsuite name="t" tests="1">\n'
    if [ -n "$verdict" ]; then
      printf '<testcase name="T.A" classname="T.A" time="0.1" %s<system-out>' "$verdict"
      printf '%s\n' "$4" | sed 's/&/\&amp;/g; s/</\&lt;/g; s/>/\&gt;/g'
      printf '</system-out></testcase>\n'
    fi
    printf '</testsuite>\n'
  } >"$results"
  status=0
  said=$("$check" "$results" 2>&1) || status=$?
  case $said in
    *"$3"*) matched=true ;;
    *) matched=false ;;
  esac
  if [ "$status" != "$2" ] || ! $matched; then
    printf 'FAILS: %s: status %s, not %s, or no "%s" in: %s\n' "$1" "$status" "$2" "$3" "$said"
    failed=$((failed + 1))
  fi
}

case_ "all passed" 0 "$results: 1 tests, none failed" "[  PASSED  ]" passed
case_ "rows needing a terminal left out" 0 "leaving out 1 rows" "$terminal
[  SKIPPED ]" "skipped by regex"
case_ "a run needing a user namespace left out" 0 "leaving out 1 rows" \
  "$(echo "$namespace" | sed 's/: static: /: T.A: /')
skipped: no run in a root of its own" "skipped by regex"
case_ "a row left out that needs no terminal" 1 "needs no terminal" \
  'left out: T.A: disk full: no /dev/full here
[  SKIPPED ]' "skipped by regex"
case_ "a row with terminal in its name left out for a tool" 1 "needs no terminal" \
  'left out: T.A: "AB\n" from a terminal: strace not found' "skipped by regex"
case_ "a row of another test" 1 "a row of another test" "$namespace" "skipped by regex"
case_ "skipped, naming no row" 1 "naming no row" "[  SKIPPED ]" "skipped by regex"
case_ "skipped by its exit status, naming no row" 1 "naming no row" "skipped: valgrind not found" "skipped by code"
case_ "rows left out, yet passed" 1 "not reported skipped" "$terminal" passed
case_ "failed, with rows left out" 1 "failed: T.A" "$terminal
[  FAILED  ]" failed
case_ "not run, as its fixture failed" 1 "not run (Fixture dependency failed): T.A" "" "not run"
case_ "no test run" 1 "no test ran" "" none

[ "$failed" = 0 ] || { echo "$failed cases fail"; exit 1; }
echo "each case gives its status and words"
