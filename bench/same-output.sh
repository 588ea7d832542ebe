#!/bin/sh
# Writes what a sheetwright-cli makes of every sample workbook, the test fixtures and the
# 200,000-row benchmark workbook (in .xlsx, .xlsb, .xls, .ods and .csv) into one file per case:
# every scope, each dialect and the option sets the tests use, to standard output and to -o
# FILE, with one job and with two. Run it with the converter before and after a change and
# compare the two folders: a refactoring must leave every byte as it was.
#
#   bench/same-output.sh build/old/cli/sheetwright-cli /tmp/before
#   bench/same-output.sh build/test/cli/sheetwright-cli /tmp/after
#   diff -r /tmp/before /tmp/after && echo same
set -eu
if [ $# -ne 2 ]; then
  echo "usage: $0 SHEETWRIGHT-CLI OUTPUT-FOLDER" >&2
  exit 2
fi
cli=$(realpath "$1")
out=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
mkdir -p "$out"

# The 200,000-row workbook in every format, made once and kept beside the build.
books=${SW_SAME_OUTPUT_BOOKS:-$root/build/same-output-books}
if [ ! -f "$books/bench.csv" ]; then
  cmake -S "$here/xlsx" -B "$books/xlsx-tools" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  ninja -C "$books/xlsx-tools" -j1 sw_xlsx_make_workbook >/dev/null
  "$books/xlsx-tools/sw_xlsx_make_workbook" 200000 "$books/bench.xlsx" >/dev/null
  cmake -S "$here/formats" -B "$books/tools" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  ninja -C "$books/tools" -j1 sw_bench_make_workbook >/dev/null
  for format in xlsb xls ods csv; do
    "$books/tools/sw_bench_make_workbook" "$format" 200000 "$books/bench.$format" >/dev/null
  done
fi

# One case: the name of its file, then the converter's arguments. Standard error and the exit
# status go to the same file after the lines.
run() {
  name=$1
  shift
  status=0
  "$cli" "$@" >"$out/$name.sql" 2>"$out/$name.err" || status=$?
  echo "exit $status" >>"$out/$name.err"
}

set -- "$root"/samples/*.xlsx "$root"/samples/*.xls "$root"/samples/*.ods \
  "$root"/tests/data/ods/*.ods "$root"/tests/data/xls/*.xls
small="$*"
i=0
for options in "" "--header --types infer --empty null" \
  "--dialect sqlite --header --types infer" "--dialect postgresql --header --types infer --values iso" \
  "--dialect mysql --rows-per-insert 3 --create drop-and-create" \
  "--dialect sqlserver --header --null N/A --errors null" "--dialect oracle --header --types infer" \
  "--dialect ansi --trim --skip-empty-rows --fill-merged --column-list" \
  "--read-order columns --values raw --eol lf" "--mode insert --no-semicolon -d \"" \
  "--table-name {file}_{sheet}_{n} --transaction --commit-every 2"; do
  i=$((i + 1))
  for scope in entire active; do
    # shellcheck disable=SC2086 # the options are words
    run "small-$i-$scope" -s "$scope" $options $small
    run "small-$i-$scope-j1" -j 1 -s "$scope" $options $small
  done
  # shellcheck disable=SC2086
  run "small-$i-block" -s block -b "B2:D5" $options $small
done
for format in xlsx xlsb xls ods csv; do
  book=$books/bench.$format
  run "bench-$format" "$book"
  run "bench-$format-typed" --header --types infer --dialect postgresql "$book"
  run "bench-$format-active-file" -s active --dialect mysql -o "$out/bench-$format-active-file.out" "$book"
  run "bench-$format-jobs" -j 2 --dialect sqlite "$book" "$book" "$root/samples/Customers.xlsx"
done
# A failing workbook between good ones, to a file and to standard output.
run "failing-file" --dialect postgresql -o "$out/failing-file.out" "$root/samples/Orders.xlsx" \
  /nonexistent.xlsx "$root/samples/Customers.ods"
run "failing-stdout" --dialect postgresql "$root/samples/Orders.xlsx" /nonexistent.xlsx \
  "$root/samples/Customers.ods"
run "bad-block" -s block -b "Nowhere!A1:B2" "$root/samples/Orders.xlsx" "$root/samples/Customers.xlsx"
