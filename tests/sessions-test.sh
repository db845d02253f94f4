#!/bin/sh
# SPDX-License-Identifier: MIT
# Usage: sessions-test.sh BIN SUFFIX MAN_DIR DOC_DIR PROGRAMS [EMULATOR...]
#
# Runs every session that the manual pages and the packages' texts show, and
# fails where one shows other text than its commands print. A session is a
# block of lines whose first starts with "$ ": each such line is a command,
# and the lines after it, up to the next, are what it prints; where output
# ends without a line break, the next "$ " on its line starts the next
# command. The Windows text's sessions are typed at cmd's prompt, "C:\...> ".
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

# Runs the session of the .want file in $scratch, in a shell or under cmd,
# and writes what was printed in the form of the block to N.got.
run_sh() {
  # Each command in a brace group of its own, so that a cd holds for the next.
  awk '{ line = $0; if (line !~ /^\$ /) { if (index(line, "$ ") == 0) next; line = substr(line, index(line, "$ ")) }
         cmd = substr(line, 3); q = cmd; gsub(/\047/, "\047\\\047\047", q)
         printf "printf \047$ %%s\\n\047 \047%s\047\n{ %s\n} </dev/null 2>&1 || :\n", q, cmd }
       END { print "printf \047$\047" }' "$1.want" >"$1.sh"
  (cd "$scratch" && sh "$1.sh") >"$1.got" 2>&1 || :
  # A host shell and its tools write a line feed alone, where the programs
  # on Windows write CR LF, which the suite's other tests judge.
  if $windows; then sed -i 's/\r$//' "$1.got"; fi
  # The block, and the prompt after it, on a line of its own unless the
  # block's last line ends in one (awk ended each line of the block).
  if tail -n 1 "$1.want" | grep -q '[$]$'; then
    head -c -1 "$1.want" >"$1.expected"
  else
    { cat "$1.want"; printf '$'; } >"$1.expected"
  fi
}
# Under cmd every line ends in CR LF, as the programs write them there. cmd
# starts each prompt on a line of its own: a command's output that ends
# without a line break is compared with a line, and the blanks that end a
# line, which the text cannot show, are not compared.
run_cmd() {
  f=$1
  shift
  awk 'BEGIN { print "@echo off\r" }
       /^[A-Z]:\\[^>]*> / { sub(/^[A-Z]:\\[^>]*> /, ""); printf "echo ~~~ %d\r\n%s 2>&1\r\n", ++n, $0; next }
       END { printf "echo ~~~ end\r\n" }' "$f.want" >"$f.bat"
  (cd "$scratch" && "$@" cmd /c "$f.bat") </dev/null >"$f.out" 2>&1 || :
  awk '{ sub(/\r$/, "") } !/^[A-Z]:\\[^>]*> / { sub(/ +$/, "") } { printf "%s\r\n", $0 }' "$f.want" >"$f.expected"
  want=$f.want awk '
    { text = text $0 "\n" }
    END { n = 0; want = ENVIRON["want"]
      while ((getline line < want) > 0) if (line ~ /^[A-Z]:\\[^>]*> /) cmd[++n] = line
      for (i = 1; i <= n; i++) {
        printf "%s\r\n", cmd[i]
        mark = "~~~ " i "\r\n"; from = index(text, mark)
        if (from == 0) { printf "(cmd stopped before this command)\r\n"; continue }
        rest = substr(text, from + length(mark))
        to = index(rest, "~~~ " (i < n ? i + 1 : "end") "\r\n"); out = to ? substr(rest, 1, to - 1) : rest
        if (out != "" && out !~ /\n$/) out = out "\r\n"
        gsub(/ +\r\n/, "\r\n", out); printf "%s", out
      } }' "$f.out" >"$f.got"
}

count=$(cat "$scratch/count")
failed=0 skipped=0
i=1
while [ "$i" -le "$count" ]; do
  f=$scratch/$i
  name=$(cat "$f.name")
  if [ -e "$f.skip" ]; then
    echo "not run on Windows: $name: $(cat "$f.skip")"
    skipped=$((skipped + 1))
  elif grep -q '^[A-Z]:[\]' "$f.want"; then
    run_cmd "$f" "$@"
  else
    run_sh "$f"
  fi
  if [ ! -e "$f.skip" ]; then
    if cmp -s "$f.expected" "$f.got"; then
      echo "holds: $name"
    else
      echo "FAILS: $name: the session shows (<), its commands print (>):"
      diff "$f.expected" "$f.got" || :
      failed=$((failed + 1))
    fi
  fi
  i=$((i + 1))
done
[ "$failed" = 0 ] || { echo "$failed of $count sessions fail"; exit 1; }
echo "$((count - skipped)) sessions hold; $skipped not run here"
