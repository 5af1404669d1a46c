# shellcheck shell=bash
# The checks that the package tests share (test-deb, test-tarballs, test-zip,
# test-install), sourced by each, under bash with set -uo pipefail:
#   source package-checks.sh
# Each check prints one line, "ok" or "FAILED" (with what differs, expected
# against found) or "skipped" with the reason; finish then exits 1 when a
# check failed, 77 when every one was skipped, else 0.

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source=$(cd "$here/../.." && pwd)
passes=0
failures=0
skips=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM PIPE

pass() { echo "ok      $*"; passes=$((passes + 1)); }
fail() { echo "FAILED  $*" >&2; failures=$((failures + 1)); }
skip() { echo "skipped $*"; skips=$((skips + 1)); }
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
same() { [ "$1" = "$2" ] || { printf 'expected: %q\n   found: %q\n' "$2" "$1" >&2; false; }; }
# required WHAT TOOL: true when TOOL is here; else skips WHAT, naming the
# tool (packaging/debian-packages names its package).
required() {
  command -v "$2" >/dev/null && return 0
  skip "$1: $2 is not installed"
  return 1
}
# not_here REASON: the test needs what this machine lacks (a tool, or root):
# it skips (exit 77).
not_here() {
  echo "Skipped: $*"
  exit 77
}
# missing PACKAGE: make package did not make a package that it should have.
missing() {
  echo "FAILED  $dist has no ${1##*/}, which make package makes" >&2
  exit 1
}
finish() {
  if [ "$failures" -gt 0 ]; then
    echo "$failures of $((passes + failures)) checks failed" >&2
    exit 1
  fi
  if [ "$passes" -eq 0 ]; then
    echo "Skipped: every check was skipped"
    exit 77
  fi
  echo "$passes checks passed$([ "$skips" -eq 0 ] || echo ", $skips skipped")"
  exit 0
}

line="E' stato rilevato uno zero in: -0.599866 "
version=$(sed -n 's/^project(zero_finder VERSION \([0-9.]*\) .*/\1/p' "$source/CMakeLists.txt")
licence=$source/LICENSES/MIT.txt
copyright=$(grep -m 1 '^Copyright (c) ' "$licence")
# What the tarballs and make install hold, under their prefix; the .deb holds
# the same under /usr, but for its docs, in Debian's folder with Debian's
# copyright file and changelog in place of LICENSE.
# shellcheck disable=SC2034 # for the scripts that source this
files="bin/zero_finder share/doc/zero_finder/LICENSE share/doc/zero_finder/README.md share/man/man1/zero_finder.1.gz "
# shellcheck disable=SC2034
deb_files="bin/zero_finder share/doc/zero-finder/README.md share/doc/zero-finder/changelog.gz share/doc/zero-finder/copyright share/man/man1/zero_finder.1.gz "
# The date of the newest entry in NEWS, which the packages' members carry
# (unless SOURCE_DATE_EPOCH said otherwise), at 00:00 UTC.
news_date=$(sed -n '1s/^zero_finder [0-9.]* (\([0-9-]*\))$/\1/p' "$source/NEWS")
# shellcheck disable=SC2034
package_time=$(TZ=UTC0 date -d "${SOURCE_DATE_EPOCH:+@$SOURCE_DATE_EPOCH}${SOURCE_DATE_EPOCH:-$news_date 00:00:00}" '+%Y-%m-%d %H:%M:%S')

# documents ROOT DOC: the manual page under ROOT (a package's prefix) and the
# README in its doc folder DOC (relative to ROOT).
documents() {
  local root=$1 doc=$1/$2
  check "zero_finder.1.gz is compressed with gzip -9n" gzip_9n "$root/share/man/man1/zero_finder.1.gz"
  gzip -dc "$root/share/man/man1/zero_finder.1.gz" >"$work/zero_finder.1"
  check "the manual page is for version $version" \
    grep -q "^\.TH ZERO_FINDER 1 \"[0-9-]*\" \"zero_finder $version\"" "$work/zero_finder.1"
  check "the manual page's COPYRIGHT section names the holders and the licence" page_copyright "$work/zero_finder.1"
  check "README.md in the doc folder is the README of the sources" cmp -s "$doc/README.md" "$source/README.md"
}
# debian_documents ROOT: the .deb's licence and changelog, as Debian wants them.
debian_documents() {
  local doc=$1/share/doc/zero-finder
  check "the copyright file is machine-readable, with LICENSE's holders and text" copyright_file "$doc/copyright"
  check "changelog.gz is compressed with gzip -9n" gzip_9n "$doc/changelog.gz"
  if command -v dpkg-parsechangelog >/dev/null; then
    gzip -dc "$doc/changelog.gz" >"$work/changelog"
    check "the changelog's newest entry is zero-finder $version" same \
      "$(dpkg-parsechangelog -l "$work/changelog" -S Source) $(dpkg-parsechangelog -l "$work/changelog" -S Version)" \
      "zero-finder $version"
    check "the changelog's newest entry has the packages' date" same \
      "$(TZ=UTC0 date -d "@$(dpkg-parsechangelog -l "$work/changelog" -S Timestamp)" '+%Y-%m-%d')" "$news_date"
  else
    required "the changelog's format" dpkg-parsechangelog
  fi
}
# The licence: Debian's machine-readable copyright file with the MIT (Expat)
# text of LICENSE.
copyright_file() {
  local file=$1
  head -n 1 "$file" | grep -x 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' >/dev/null &&
    grep -qxF "Copyright: ${copyright#Copyright (c) }" "$file" && grep -qx 'License: Expat' "$file" &&
    same "$(sed -n '/^License: /,$ { /^License: /d; s/^ //; s/^\.$//; p; }' "$file")" \
         "$(sed '1,/^Copyright (c) /d' "$licence" | sed 1d)"
}
# gzip -9n: compressing the text again gives the same bytes (no name, no time).
gzip_9n() { gzip -dc "$1" | gzip -9n | cmp -s - "$1"; }
page_copyright() {
  local section
  section=$(sed -n '/^\.SH COPYRIGHT/,/^\.SH [^C]/p' "$1")
  grep -qF "${copyright#Copyright (c) }" <<<"$section" && grep -q 'MIT' <<<"$section"
}

# shipped NAME PROGRAM: a shipped Linux program is hardened, stripped, and has
# no compiler's .comment; a static one is checked as what it is.
no_sections() { ! readelf -SW "$1" | grep -E " $2 " >/dev/null; }
shipped() {
  local linkage=dynamic
  readelf -lW "$2" | grep '^ *INTERP ' >/dev/null || linkage=static
  check "$1 ($linkage) is hardened" "$source/tests/checks/program_hardening" "$2" "$linkage"
  check "$1 is stripped, with no .comment" no_sections "$2" '\.(symtab|comment|debug_[a-z]+)'
}
static_program() {
  ! LC_ALL=C readelf -lW "$1" | grep INTERP >/dev/null && ! LC_ALL=C readelf -dW "$1" 2>/dev/null | grep NEEDED >/dev/null
}

# runs DESCRIPTION COMMAND...: the program that COMMAND runs, with no
# terminal, exits with 0, writes its line and nothing else.
runs() {
  local what=$1 status
  shift
  setsid -w "$@" </dev/null >"$work/out" 2>"$work/err"
  status=$?
  check "$what with no terminal exits with 0" same "$status" "0"
  check "and writes its line" same "$(cat "$work/out"; echo .)" "$line
."
  check "and nothing on standard error" same "$(cat "$work/err")" ""
}
finds_page() {  # finds_page DESCRIPTION EXPECTED MAN-OPTIONS...
  local what=$1 page=$2
  shift 2
  if required "$what" man; then
    check "$what" same "$(man "$@" -w zero_finder 2>&1)" "$page"
  fi
}

# state FOLDER: every path under it, with its type and mode, and a file's size
# and time: what must be the same before and after.
state() {
  (cd "$1" && find . -printf '%y %m %p' \( -type f -printf ' %s %T@' -o -true \) -printf '\n' | LC_ALL=C sort)
}
# existing_prefix FOLDER: a prefix as a system has one: folders that are
# already there, one of them with the set-group-ID bit and an old time, and
# another program's files.
existing_prefix() {
  mkdir -p "$1/bin" "$1/share/man/man1" "$1/share/doc"
  chmod 2775 "$1/share"
  echo "another program" >"$1/bin/other"
  echo "its page" >"$1/share/man/man1/other.1"
  touch -d '2020-01-01 00:00:00 UTC' "$1/share" "$1/bin"
}
# listing FOLDER: the files under FOLDER, as in $files.
listing() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' '); }
