#!/bin/sh
# SPDX-License-Identifier: MIT
# Usage: sessions-test.sh BIN SUFFIX MAN_DIR DOC_DIR PROGRAMS [EMULATOR...]
#
# Runs every session that the manual pages and the packages' texts show, and
# fails where one shows other text than its commands print, each run by
# session.sh from the folder that holds the packages' folder. A session is
# a block whose first line starts with "$ ", or in the Windows text with
# cmd's prompt, "C:\...> ".
#
# The programs are those in the folder that MALIBROJACI_BIN names, or else
# in BIN, the build's, with the executables' SUFFIX, started through the
# EMULATOR where one is given; PROGRAMS names them, separated by commas. A
# page is the one installed beside them, gzipped or not, or else the
# build's, in MAN_DIR; the packages' texts are in DOC_DIR. A page's session
# that cannot hold on Windows is marked in the page by a comment line
#   .\" session not run on Windows: <reason>
# right before its block; there it is not run, and is named with its reason.
set -eu
bin=${MALIBROJACI_BIN:-$1} suffix=$2 man=$3 docs=$4 programs=$5
shift 5
windows=false
[ "$suffix" != .exe ] || windows=true
bin=$(cd "$bin" && pwd)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/sessions-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# Quotes a word for the shell.
quote() { printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"; }

# The page of the program, as the suite's page test finds it.
page() {
  man1=$bin/../share/man/man1
  if [ -z "${MALIBROJACI_BIN-}" ] || [ ! -d "$man1" ]; then cat "$man/$1.1"
  elif [ -f "$man1/$1.1" ]; then cat "$man1/$1.1"
  elif [ -f "$man1/$1.1.gz" ]; then gzip -dc "$man1/$1.1.gz"
  else echo "no page $man1/$1.1" >&2; return 1
  fi
}

# The sessions of a document on standard input, each as files N.want (its
# lines), N.name (the document and its first command) and, where the
# session is left out here, N.skip (why). Sessions are numbered on from the
# count in the file "count". A document that shows none fails, as its
# sessions were not found.
# Paths go to awk in its environment, here and below, as -v would take a
# backslash in one as the start of an escape.
sessions() {
  dir=$scratch awk -v doc="$1" -v kind="$2" -v windows="$windows" '
    function start(line) { n = (count += 1); want = dir "/" n ".want"; inside = 1
      printf "%s: %s\n", doc, line > (dir "/" n ".name"); close(dir "/" n ".name")
      if (mark != "") { print mark > (dir "/" n ".skip"); close(dir "/" n ".skip") } }
    function stop() { if (inside) close(want); inside = 0; mark = "" }
    BEGIN { dir = ENVIRON["dir"]; count = 0; if ((getline count < (dir "/count")) <= 0) count = 0; before = count }
    kind == "page" && /^\.\\" session not run on Windows: / {
      if (windows == "true") { mark = $0; sub(/^[^:]*: /, "", mark) }; next }
    kind == "page" && /^\.Bd -literal/ { literal = 1; first = 1; next }
    kind == "page" && /^\.Ed/ { literal = 0; stop(); next }
    kind == "page" && literal {
      line = $0; gsub(/\\e/, "\\", line); gsub(/\\&/, "", line); gsub(/\\-/, "-", line)
      if (first && line ~ /^\$ /) start(line)
      first = 0
      if (inside) print line > want
      next }
    kind == "page" && !literal && !/^\.\\"/ { mark = "" }
    kind != "page" && /^    / { line = substr($0, 5); gsub(/@FOLDER@/, "malibrojaci", line)
      if (!inside && !block && (line ~ /^\$ / || line ~ /^[A-Z]:\\[^>]*> /)) start(line)
      block = 1
      if (inside) print line > want
      next }
    kind != "page" { block = 0; stop() }
    END { stop(); print count > (dir "/count")
      if (count == before) { print "no session found in " doc; exit 1 } }'
}

# Each program by its name on PATH, as a script that starts it; for the
# Windows text, the programs themselves in the folder bin of the one that
# its cd enters, malibrojaci here, as they are in the .zip. Then its page's
# sessions.
mkdir -p "$scratch/path" "$scratch/malibrojaci/bin"
emulator=""
for word in "$@"; do emulator="$emulator $(quote "$word")"; done
for name in $(echo "$programs" | tr , ' '); do
  printf '#!/bin/sh\nexec%s %s "$@"\n' "$emulator" "$(quote "$bin/$name$suffix")" >"$scratch/path/$name"
  chmod +x "$scratch/path/$name"
  if $windows; then cp "$bin/$name$suffix" "$scratch/malibrojaci/bin/"; else cp "$scratch/path/$name" "$scratch/malibrojaci/bin/"; fi
  page "$name" >"$scratch/page" || exit 1
  sessions "$name.1" page <"$scratch/page"
done
PATH=$scratch/path:$PATH
export PATH
if $windows; then sessions README-Windows.txt text <"$docs/README-Windows.txt"
else sessions README-Linux.txt text <"$docs/README-Linux.txt"; fi

# The runner that CI also runs the documents' sessions with, which lint
# checks on its own.
# shellcheck disable=SC1091
. "$(dirname "$0")/session.sh"
# shellcheck disable=SC2034 # session_run reads it
if $windows; then SESSION_CR='strip'; fi
count=$(cat "$scratch/count")
failed=0 skipped=0
i=1
while [ "$i" -le "$count" ]; do
  f=$scratch/$i
  name=$(cat "$f.name")
  if [ -e "$f.skip" ]; then
    echo "not run on Windows: $name: $(cat "$f.skip")"
    skipped=$((skipped + 1))
  elif ! (cd "$scratch" && session_run "$name" "$f.want" "$@"); then
    failed=$((failed + 1))
  fi
  i=$((i + 1))
done
[ "$failed" = 0 ] || { echo "$failed of $count sessions fail"; exit 1; }
echo "$((count - skipped)) sessions hold; $skipped not run here"
