# The steps of an environment's path, sourced by each path script: a step
# runs a command with its output into the log, and a step that fails says so
# in one line,
#   == FAILED: STEP: FIRST ERROR
# the first of which tests/environments/run reports. The path goes on where
# the later steps can still tell something, and `finish` ends it, failed if
# a step failed.
failed_steps=0

# first_error FILE: the line of FILE that says best what failed: make test's
# closing line when it names a failed leg, else CTest's list of the failed
# tests, else the first of git's, apt's or CMake's errors, else the first
# line that reads as an error (not an indented one, as apt's lists of
# packages are), else the last line.
first_error() {
  grep -E '^make test(-[a-z0-9-]+)?: [0-9]+ of [0-9]+ legs passed.*FAILED' "$1" | tail -n1 |
    sed 's/ Skipped: .* FAILED: / FAILED: /' | grep . ||
    awk '/^The following tests FAILED:/ { listed = 1; next }
      listed && /^\t/ { sub(/^\t *[0-9]+ - /, ""); names = names (names == "" ? "" : ", ") $0; next }
      listed { exit } END { if (names == "") exit 1; print "tests failed: " names }' "$1" ||
    grep -m1 -E '^(fatal|error|E|CMake Error[^:]*): ' "$1" ||
    grep -m1 -E '^[^ ].*(\berror\b|\bFAILED\b|Failure|[Ff]ailed|not permitted|[Dd]enied)' "$1" ||
    tail -n1 "$1"
}

# step NAME COMMAND...: runs COMMAND, its standard input from /dev/null;
# returns 1 when it fails.
step() {
  local name=$1 out status begin=$SECONDS
  shift
  echo "== $name"
  out=$(mktemp -p /tmp)
  "$@" </dev/null >"$out" 2>&1
  status=$?
  cat "$out"
  echo "== status $status in $((SECONDS - begin))s: $name"
  if [ "$status" -ne 0 ]; then
    echo "== FAILED: $name: $(first_error "$out" | cut -c1-300)"
    rm -f "$out"
    failed_steps=$((failed_steps + 1))
    return 1
  fi
  rm -f "$out"
}

# finish: ends the path, with status 1 when a step failed.
finish() {
  [ "$failed_steps" -eq 0 ] || { echo "$failed_steps step(s) failed"; exit 1; }
  exit 0
}

# fail NAME WHAT: a failed check of the path's own, at NAME, saying WHAT.
fail() {
  echo "== FAILED: $1: $2"
  failed_steps=$((failed_steps + 1))
}

# stop NAME WHAT: fails, and ends the path there.
stop() {
  fail "$1" "$2"
  finish
}

# doc_lines FILE NAMES: the lines of the code block after FILE's marker
# <!-- debian-packages: NAMES --> (the install commands, exactly as written).
doc_lines() {
  awk -v names="$2" '
    /^<!-- debian-packages: / { marked = ($0 == "<!-- debian-packages: " names " -->"); next }
    marked && /^```/ { if (inside) exit; inside = 1; next }
    marked && inside { print }' "$1"
}

# doc_markers FILE: the names of each marker of FILE, a line each, in order.
doc_markers() {
  sed -n 's/^<!-- debian-packages: \(.*\) -->$/\1/p' "$1"
}

# answered LINE: runs LINE at a shell as a person would answer apt's
# question, with yes piped into it.
answered() {
  yes | sh -c "$1"
}

# every_leg COMMAND...: runs COMMAND, a make test, which must pass and whose
# closing line must say that every leg of the table passed, none skipped.
every_leg() {
  local out status
  out=$(mktemp -p /tmp)
  "$@" 2>&1 | tee "$out"
  status=${PIPESTATUS[0]}
  if [ "$status" -eq 0 ] && ! grep -Eq '^make test: ([0-9]+) of \1 legs passed' "$out"; then
    echo "expected every leg passed, found: $(grep 'legs passed' "$out")"
    status=1
  fi
  rm -f "$out"
  return "$status"
}
