#!/usr/bin/env bash
# Builds the Debian package with tools/package.sh and checks it as a user gets it: installed
# with dpkg -i when run as root (removed again afterwards unless it was installed before), else
# unpacked into a scratch folder with dpkg -x (SW_PACKAGE_INSTALL=0 asks for that as root too).
# The installed programs must report the project's version, convert the installed samples to
# the expected SQL and find them from the window; the manual page and the bash completion must
# know every option the converter's --help lists; desktop-file-validate, appstreamcli and
# lintian must find no errors, and lintian no warning but those the README lists.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
started=$SECONDS

# Lintian warnings accepted, each explained in the README ("Install from the .deb").
allowed_warnings=()

"$root/tools/package.sh"
deb="$(ls "$root"/build/package/sheetwright_*.deb)"

version="$(sed -n 's/^project(Sheetwright VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
app_id="$(sed -n 's/^set(SW_APP_ID "\(.*\)")$/\1/p' "$root/CMakeLists.txt")"
sample_key="$(sed -n 's/.*kSampleKey = "\(.*\)";$/\1/p' "$root/app/SampleFiles.h")"
[ -n "$version" ] && [ -n "$app_id" ] && [ -n "$sample_key" ] || {
  echo "package-test: cannot read the version, the application id or the sample key" >&2
  exit 1
}

scratch="$(mktemp -d)"
installed_here=0
cleanup() {
  if [ "$installed_here" = 1 ]; then
    dpkg --purge sheetwright >/dev/null || echo "package-test: could not remove the package again" >&2
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

passed=0
failed=0
# check DESCRIPTION COMMAND...: runs the command and counts it as passed or failed.
check() {
  local what="$1"
  shift
  if "$@"; then
    echo "ok: $what"
    passed=$((passed + 1))
  else
    echo "FAILED: $what"
    failed=$((failed + 1))
  fi
}

# same WHAT EXPECTED ACTUAL: equal, or both shown.
same() {
  [ "$2" = "$3" ] && return 0
  printf '  %s\n  expected: %s\n  actual:   %s\n' "$1" "$2" "$3"
  return 1
}

# --- The package file ---------------------------------------------------------------------

package_is_versioned() {
  same "file name" "sheetwright_${version}_$(dpkg --print-architecture).deb" "$(basename "$deb")" || return 1
  same "version" "$version" "$(dpkg-deb -f "$deb" Version)" || return 1
  # dpkg-shlibdeps found the libraries the programs link.
  local depends
  depends="$(dpkg-deb -f "$deb" Depends)"
  grep -q 'libqt6widgets6' <<<"$depends" && grep -q 'libzip' <<<"$depends" ||
    { echo "  Depends: $depends"; return 1; }
}
check "the package is sheetwright_${version}, its library dependencies computed" package_is_versioned

package_has_the_tree() {
  local listing missing=0 path
  listing="$(dpkg-deb -c "$deb" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }')"
  for path in \
    ./usr/bin/sheetwright ./usr/bin/sheetwright-cli \
    "./usr/share/sheetwright/Samples/Customers.xlsx" \
    "./usr/share/applications/$app_id.desktop" \
    "./usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
    "./usr/share/icons/hicolor/48x48/apps/$app_id.png" \
    "./usr/share/icons/hicolor/128x128/apps/$app_id.png" \
    "./usr/share/icons/hicolor/256x256/apps/$app_id.png" \
    "./usr/share/metainfo/$app_id.metainfo.xml" \
    ./usr/share/man/man1/sheetwright.1.gz ./usr/share/man/man1/sheetwright-cli.1.gz \
    ./usr/share/bash-completion/completions/sheetwright-cli \
    ./usr/share/doc/sheetwright/copyright ./usr/share/doc/sheetwright/changelog.gz; do
    if ! grep -qxF -- "$path" <<<"$listing"; then
      echo "  missing: $path"
      missing=1
    fi
  done
  return $missing
}
check "the package holds the programs, samples, desktop entry, icons, metadata, manual pages and completion" \
  package_has_the_tree

# --- Installed ----------------------------------------------------------------------------

prefix=""
if [ "$(id -u)" -eq 0 ] && [ "${SW_PACKAGE_INSTALL:-1}" != 0 ]; then
  if ! dpkg-query -W -f='${Status}' sheetwright 2>/dev/null | grep -q "install ok installed"; then
    installed_here=1
  fi
  check "dpkg -i installs the package, its dependencies met" dpkg -i "$deb"
  how="installed with dpkg -i"
else
  dpkg -x "$deb" "$scratch/root"
  prefix="$scratch/root"
  how="unpacked with dpkg -x into $prefix"
fi
echo "The package is $how."
cli="$prefix/usr/bin/sheetwright-cli"
window="$prefix/usr/bin/sheetwright"
samples="$prefix/usr/share/sheetwright/Samples"

check "sheetwright-cli --version names the version" \
  same "sheetwright-cli --version" "sheetwright-cli $version" "$("$cli" --version)"
check "sheetwright --version names the version without a display" \
  same "sheetwright --version" "sheetwright $version" \
  "$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$window" --version)"

# The expected lines are those the sample tests compare with, in the same workbook order.
converts_the_samples() {
  "$cli" "$samples/Customers.xlsx" "$samples/Orders.xlsx" "$samples/Several sheets.xlsx" \
    "$samples/Block example.xlsx" "$samples/Customers.xls" "$samples/Customers.ods" >"$scratch/samples.sql" &&
    cmp "$root/tests/data/samples/expected-entire-workbook.sql" "$scratch/samples.sql"
}
check "the installed sheetwright-cli converts the installed samples to the expected SQL" converts_the_samples

# The window records the samples it finds at start-up, scrambled, in its settings; "Load
# Sample/Example Files" adds what the record names. Each stored character is one scrambled byte.
window_finds_the_samples() {
  local home="$scratch/window" pid waited=0 recorded expected
  mkdir -p "$home/config" "$home/runtime"
  chmod 700 "$home/runtime"
  XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=offscreen \
    "$window" >"$home/log" 2>&1 &
  pid=$!
  until grep -q '^Snapshot=' "$home/config/Kestrelon.conf" 2>/dev/null; do
    if ! kill -0 "$pid" 2>/dev/null || [ "$waited" -ge 150 ]; then break; fi
    sleep 0.1
    waited=$((waited + 1))
  done
  kill "$pid" 2>/dev/null || { echo "  the window ended by itself:"; sed 's/^/  /' "$home/log"; }
  wait "$pid" 2>/dev/null || true
  recorded="$(printf '%s' "$(sed -n 's/^Snapshot=//p' "$home/config/Kestrelon.conf" 2>/dev/null)" |
    iconv -f UTF-8 -t LATIN1 | od -An -v -tu1 |
    LC_ALL=C awk -v key="$sample_key" '
      BEGIN { for (i = 1; i < 256; i++) code[sprintf("%c", i)] = i }
      { for (f = 1; f <= NF; f++) {
          c = $f - code[substr(key, n % length(key) + 1, 1)]
          if (c < 1) c += 255
          printf "%c", c
          n++
        } }' | tr '|' '\n' | sort)"
  expected="$(find "$samples" -maxdepth 1 -type f | sort)"
  same "samples the window recorded" "$expected" "$recorded"
}
check "the installed window finds the installed samples for \"Load Sample/Example Files\"" window_finds_the_samples

# --- Manual pages and completion against --help ------------------------------------------

"$cli" --help >"$scratch/help"
# Long options of the help's entries, and those that offer a fixed set of values with them.
sed -n 's/^  \(-[^ ,]*,\)\{0,1\}\(--[a-z0-9-]*\).*/\2/p' "$scratch/help" | sort >"$scratch/options"
sed -n 's/^  \(-[^ ,]*,\)\{0,1\}\(--[a-z0-9-]*\) [A-Z]*:{\([^}]*\)}.*/\2 \3/p' "$scratch/help" >"$scratch/choices"

manual_pages_are_clean() {
  local page warnings status=0
  for page in "$prefix/usr/share/man/man1/sheetwright.1.gz" "$prefix/usr/share/man/man1/sheetwright-cli.1.gz"; do
    warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)"
    if [ -n "$warnings" ]; then
      echo "  $page: $warnings"
      status=1
    fi
  done
  return $status
}
check "the manual pages format without warnings" manual_pages_are_clean

# Each option needs an entry of its own: a tagged paragraph (.TP) whose tag names it.
manual_has_every_option() {
  local tags option status=0
  tags="$(zcat "$prefix/usr/share/man/man1/sheetwright-cli.1.gz" |
    awk 'previous == ".TP" { print } { previous = $0 }' | sed 's/\\f[BIR]//g; s/\\-/-/g')"
  [ -s "$scratch/options" ] || { echo "  no options found in --help"; return 1; }
  while read -r option; do
    if ! grep -qE -- "(^|, )$option( |\$)" <<<"$tags"; then
      echo "  no entry in the manual page: $option"
      status=1
    fi
  done <"$scratch/options"
  return $status
}
check "the manual page of sheetwright-cli describes every option of its --help" manual_has_every_option

# offered WORD...: what the installed completion offers for the command line WORD..., the last
# word being completed.
offered() {
  bash -c 'source "$1"; shift
           COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMPREPLY=()
           _sheetwright_cli
           printf "%s\n" "${COMPREPLY[@]}"' \
    offered "$prefix/usr/share/bash-completion/completions/sheetwright-cli" sheetwright-cli "$@" | sort
}

completion_knows_the_options() {
  local option values status=0
  same "long options offered after --" "$(cat "$scratch/options")" "$(offered -- | grep -- '^--')" || status=1
  same "option offered for --dia" "--dialect" "$(offered --dia)" || status=1
  [ -s "$scratch/choices" ] || { echo "  no option with a set of values found in --help"; return 1; }
  while read -r option values; do
    same "values offered after $option" "$(tr ',' '\n' <<<"$values" | sort)" "$(offered "$option" "")" || status=1
  done <"$scratch/choices"
  same "values offered for --eol=c" "crlf" "$(offered --eol = c)" || status=1
  return $status
}
check "the bash completion offers every option of --help and the values of each" completion_knows_the_options

# --- Desktop entry, AppStream data, lintian -----------------------------------------------

desktop_entry_is_valid() {
  local entry="$prefix/usr/share/applications/$app_id.desktop"
  desktop-file-validate "$entry" &&
    grep -qx 'Exec=sheetwright %F' "$entry" &&
    grep -qx "Icon=$app_id" "$entry" &&
    grep -q '^MimeType=.*application/vnd.openxmlformats-officedocument.spreadsheetml.sheet;' "$entry" &&
    grep -q '^MimeType=.*application/vnd.oasis.opendocument.spreadsheet;' "$entry" ||
    { sed 's/^/  /' "$entry"; return 1; }
}
check "desktop-file-validate passes the desktop entry, which opens files and names the spreadsheet types" \
  desktop_entry_is_valid

metainfo_is_valid() {
  local metainfo="$prefix/usr/share/metainfo/$app_id.metainfo.xml"
  appstreamcli validate --no-net "$metainfo" &&
    grep -q "<id>$app_id</id>" "$metainfo" &&
    grep -q "<release version=\"$version\"" "$metainfo" &&
    grep -q '<screenshot type="default">' "$metainfo"
}
check "appstreamcli validate --no-net passes the AppStream data, which names the release" metainfo_is_valid

lintian_is_clean() {
  local report tag status=0 ran=0
  # Exit status 1 means tags at the "error" level; anything higher, that lintian did not run.
  report="$(lintian --display-info "$deb" 2>"$scratch/lintian.err")" || ran=$?
  if [ "$ran" -gt 1 ]; then
    sed 's/^/  /' "$scratch/lintian.err"
    return 1
  fi
  [ -z "$report" ] || sed 's/^/  /' <<<"$report"
  if grep -q '^E: ' <<<"$report"; then
    echo "  lintian reports errors"
    status=1
  fi
  for tag in $(sed -n 's/^W: [^ ]* \([^ ]*\).*/\1/p' <<<"$report" | sort -u); do
    if [[ " ${allowed_warnings[*]} " != *" $tag "* ]]; then
      echo "  warning not listed in the README: $tag"
      status=1
    fi
  done
  return $status
}
check "lintian finds no errors and no warnings but the listed ones" lintian_is_clean

echo "The package test took $((SECONDS - started)) s."
echo "package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
