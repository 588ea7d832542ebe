#!/bin/sh
# Writes the manual page (sheetwright-cli.1 and .1.gz) and the bash completion
# (sheetwright-cli.bash) of sheetwright-cli into OUT, from the --help of the program just built.
#
#   cli-docs.sh PROGRAM TEMPLATE VERSION DATE SAMPLES OUT
set -eu
program=$1 template=$2 version=$3 date=$4 samples=$5 out=$6
here=$(cd "$(dirname "$0")" && pwd)

"$program" --help >"$out/sheetwright-cli.help"
awk -v mode=man -v template="$template" -v version="$version" -v date="$date" -v samples="$samples" \
  -f "$here/cli-help.awk" "$out/sheetwright-cli.help" >"$out/sheetwright-cli.1.new"
awk -v mode=bash -f "$here/cli-help.awk" "$out/sheetwright-cli.help" >"$out/sheetwright-cli.bash.new"
mv "$out/sheetwright-cli.1.new" "$out/sheetwright-cli.1"
mv "$out/sheetwright-cli.bash.new" "$out/sheetwright-cli.bash"
gzip -9 -n -f -k "$out/sheetwright-cli.1"
