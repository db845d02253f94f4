#!/bin/sh
# SPDX-License-Identifier: MIT
# Usage: page-promises-test.sh SOURCE TEST_PROGRAM
#
# Checks the table tests/page-promises.txt against the manual pages of the
# tree in SOURCE, <name>/<name>.1, and against the suite. It fails where a
# sentence of a page, as mandoc renders it, is not in the table, where the
# table holds a sentence that no page has, where a sentence has no verdict,
# and where a verdict names a test or a row that the suite lacks. Where
# mandoc is not found, it reports itself skipped (status 77).
#
# A page is rendered as plain ASCII, 1000 columns wide, so that mandoc
# breaks few lines. Its headings, header and footer, the lines that start
# at the first column, are left out. A block is the lines between two empty
# ones, joined, each run of blanks made one; it is cut into sentences after
# each full stop, with any closing quote or parenthesis, that a blank
# follows. A display, such as a session, is thus one sentence, and so is
# a list item's tag with its body's first sentence.
#
# The tests are those that TEST_PROGRAM lists, each row a quoted text in
# the test's body in tests/*.cpp; those of tests/console_test.cpp, built
# for Windows alone, are found in its source, and the CTest tests in
# tests/CMakeLists.txt.
set -eu
source=$1 test_program=$2

if ! command -v mandoc >/dev/null 2>&1; then
  echo "skipped: mandoc not found"
  exit 77
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/page-promises-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
backspace=$(printf '\b')

# Each page's sentences, as lines "<name><TAB><sentence>". Paths go to awk
# in its environment, as -v would take a backslash in one as an escape.
: >"$scratch/pages"
for page in "$source"/*/*.1; do
  name=${page##*/}
  name=${name%.1}
  [ "$page" = "$source/$name/$name.1" ] || continue
  # mandoc marks bold and underlined letters by overstriking them.
  mandoc -Tascii -O width=1000 -- "$page" >"$scratch/rendered"
  sed "s/.$backspace//g" "$scratch/rendered" | name=$name awk '
    function flush(   at) {
      gsub(/[ \t]+/, " ", block); sub(/^ /, "", block); sub(/ $/, "", block)
      while (block != "") {
        if (match(block, /[.][)"\047]* /)) {
          print ENVIRON["name"] "\t" substr(block, 1, RSTART + RLENGTH - 2)
          block = substr(block, RSTART + RLENGTH)
        } else { print ENVIRON["name"] "\t" block; block = "" }
      }
    }
    /^[^ \t]/ { next }
    /^[ \t]*$/ { flush(); next }
    # A line broken at a hyphen goes on with the rest of its word.
    { block = block (block ~ /[A-Za-z]-$/ ? "" : " ") $0 }
    END { flush() }' >>"$scratch/pages"
done

"$test_program" --gtest_list_tests >"$scratch/listed"
for file in "$source"/tests/*.cpp; do printf '%s\n' "$file"; done >"$scratch/sources"

table=$source/tests/page-promises.txt
pages=$scratch/pages listed=$scratch/listed sources=$scratch/sources table=$table \
  cmakelists=$source/tests/CMakeLists.txt console=$source/tests/console_test.cpp \
  awk '
  function fail(text) { print text; failed = 1 }
  # The body of each TEST or TEST_P in the file, by its name "Suite.Name",
  # up to the line that closes it.
  function bodies(file, where,   line, name) {
    while ((getline line < file) > 0) {
      if (name != "") {
        if (line == "}") name = ""; else where[name] = where[name] line "\n"
      } else if (line ~ /^TEST(_P)?\([A-Za-z0-9_]+, [A-Za-z0-9_]+\)$/) {
        sub(/^TEST(_P)?\(/, "", line); sub(/\)$/, "", line); sub(/, /, ".", line)
        name = line; where[name] = ""
      }
    }
    close(file)
  }
  # Whether the test has the row: the row quoted in the body of its source.
  function hasRow(where, test, row) {
    sub(/\/.*/, "", test)
    return row == "" || index(where[test], "\"" row "\"") > 0
  }
  BEGIN {
    while ((getline line < ENVIRON["pages"]) > 0) {
      page[line] = 1; tab = index(line, "\t"); shown[substr(line, 1, tab - 1)] = 1
    }
    while ((getline line < ENVIRON["listed"]) > 0) {
      if (line ~ /^[^ ]/) suite = line
      else { sub(/^ +/, "", line); sub(/[ #].*/, "", line); listed[suite line] = 1 }
    }
    while ((getline line < ENVIRON["cmakelists"]) > 0) {
      if (match(line, /add_test\(NAME [^ )]+/)) ctest[substr(line, RSTART + 14, RLENGTH - 14)] = 1
    }
    while ((getline file < ENVIRON["sources"]) > 0) if (file != ENVIRON["console"]) bodies(file, gtest)
    bodies(ENVIRON["console"], consoleTest)

    # The table: "page <name>" starts the sentences of a page, "mutants"
    # the mutants held equivalent; a sentence is a line of its own, its
    # verdicts the indented lines under it.
    file = ENVIRON["table"]
    while ((getline line < file) > 0) {
      number++
      if (line ~ /^#/ || line == "") continue
      if (line ~ /^page /) { verdicts(); name = substr(line, 6); sentence = ""; continue }
      if (line == "mutants") { verdicts(); name = ""; sentence = ""; continue }
      if (name == "") continue
      if (line !~ /^ /) {
        verdicts(); sentence = line; at = number
        if ((name "\t" line) in page) seen[name "\t" line] = 1
        else fail(file ":" number ": " name ": not a sentence of the page: " line)
        judged = 0
        continue
      }
      sub(/^ +/, "", line)
      if (line ~ /^(none|means): ./ || line ~ /^explains(: .*)?$/) {
        if (line !~ /^means/) judged = 1
      } else if (line ~ /^(test|console|ctest): /) {
        judged = 1; kind = substr(line, 1, index(line, ":") - 1)
        test = substr(line, length(kind) + 3); row = ""
        if (match(test, /, row "[^"]*"$/)) {
          row = substr(test, RSTART + 7, RLENGTH - 8); test = substr(test, 1, RSTART - 1)
        }
        if (kind == "ctest" && !(test in ctest)) fail(file ":" number ": no CTest test " test)
        if (kind == "test" && !((test) in listed))
          fail(file ":" number ": the test program lists no test " test)
        if (kind == "test" && !hasRow(gtest, test, row))
          fail(file ":" number ": " test " has no row \"" row "\"")
        if (kind == "console" && !(test in consoleTest))
          fail(file ":" number ": tests/console_test.cpp has no test " test)
        if (kind == "console" && !hasRow(consoleTest, test, row))
          fail(file ":" number ": " test " has no row \"" row "\"")
      } else fail(file ":" number ": not a verdict: " line)
    }
    verdicts()
    for (line in page) if (!(line in seen)) {
      tab = index(line, "\t")
      fail(file ": " substr(line, 1, tab - 1) ": a sentence of the page not in the table: " \
           substr(line, tab + 1))
    }
    if (failed) exit 1
    print "every sentence of the pages is in the table, and each test it names is there"
  }
  # The sentence before has a verdict: a test, a reason none can judge it,
  # or that it only explains.
  function verdicts() {
    if (sentence != "" && !judged) fail(file ":" at ": no verdict for: " sentence)
    sentence = ""; judged = 1
  }'
