# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# Sourced by sh: session_run NAME FILE [EMULATOR...]
#
# Runs the session that FILE holds, as the manual pages, the packages' texts
# and the documents show one, and passes where it shows what its commands
# print. A line that starts with "$ " is a command, and the lines after it,
# up to the next, are what it prints; where output ends without a line
# break, a "$ " later on its line starts the next command, and a "$" at the
# end of the last line is the prompt after it. Each command runs with no
# input and its error output with its output, and all in one shell, as a
# user types them: a cd or a variable holds for the commands after it. That
# shell is a subshell, so the session changes nothing for what follows it.
# A session typed at cmd's prompt, "C:\...> ",
# runs under cmd /c, started through the EMULATOR where one is given (wine).
# With SESSION_CR=strip, the CR before each line feed of a shell session's
# output is dropped, as where the programs are Windows ones.
#
# It prints "holds: NAME", or "FAILS: NAME" and the lines that differ, and
# returns 1 then.
session_run() {
  # An absolute path, which a cd of the session leaves as it is.
  session_dir=$(mktemp -d "${TMPDIR:-/tmp}/session-XXXXXX") && session_dir=$(cd "$session_dir" && pwd) || return 1
  if grep -q '^[A-Z]:[\]' "$2"; then
    session_name=$1 session_file=$2
    shift 2
    session_cmd "$session_dir" "$session_file" "$@"
  else
    session_name=$1
    session_sh "$session_dir" "$2"
  fi
  if cmp -s "$session_dir/expected" "$session_dir/got"; then
    echo "holds: $session_name"
    rm -rf "$session_dir"
  else
    echo "FAILS: $session_name: the session shows (<), its commands print (>):"
    diff "$session_dir/expected" "$session_dir/got" || :
    rm -rf "$session_dir"
    return 1
  fi
}

# Writes DIR/expected, the session of FILE with the prompt after its last
# command's output, each on a line of its own, and DIR/got, what the
# commands print in that form.
session_sh() {
  # Each command in a brace group of its own, which a command's failure does
  # not end, read by a subshell.
  awk '{ line = $0; if (line !~ /^\$ /) { if (index(line, "$ ") == 0) next; line = substr(line, index(line, "$ ")) }
         cmd = substr(line, 3); q = cmd; gsub(/\047/, "\047\\\047\047", q)
         printf "printf \047$ %%s\\n\047 \047%s\047\n{ %s\n} </dev/null 2>&1 || :\n", q, cmd }' "$2" >"$1/commands"
  # shellcheck disable=SC1091 # the commands are the session's own
  (. "$1/commands") >"$1/got" 2>&1 </dev/null
  if [ "${SESSION_CR-}" = strip ]; then sed -i 's/\r$//' "$1/got"; fi
  # The prompt follows the last output, on its line where that ends without
  # a line break.
  printf '$\n' >>"$1/got"
  if tail -n 1 "$2" | grep -q '[$]$'; then cat "$2"; else { cat "$2"; printf '$\n'; }; fi >"$1/expected"
}

# Under cmd every line ends in CR LF, as the programs write them there. cmd
# starts each prompt on a line of its own: a command's output that ends
# without a line break is compared with a line, and the blanks that end a
# line, which the text cannot show, are not compared.
session_cmd() {
  session_at=$1 session_want=$2
  shift 2
  awk 'BEGIN { print "@echo off\r" }
       /^[A-Z]:\\[^>]*> / { sub(/^[A-Z]:\\[^>]*> /, ""); printf "echo ~~~ %d\r\n%s 2>&1\r\n", ++n, $0; next }
       END { printf "echo ~~~ end\r\n" }' "$session_want" >"$session_at/session.bat"
  "$@" cmd /c "$session_at/session.bat" </dev/null >"$session_at/out" 2>&1 || :
  awk '{ sub(/\r$/, "") } !/^[A-Z]:\\[^>]*> / { sub(/ +$/, "") } { printf "%s\r\n", $0 }' "$session_want" \
    >"$session_at/expected"
  want=$session_want awk '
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
      } }' "$session_at/out" >"$session_at/got"
}
