#!/bin/sh
# Times sheetwright-cli -o FILE on generated workbooks of 10k, 200k and 1M rows x 12 columns
# against the floor (inflating the sheet and shared-string parts only), and reports the ratio
# and the converter's peak memory. Builds Release first; each figure is the best of RUNS runs
# (default 3), printed with the load average at the time. The same workbook is also converted
# with --dialect postgresql, one row per INSERT and 500 rows per INSERT, whose times should stay
# within 10% of the default lines, and with --header --types infer (every column's type from all
# its cells), which should cost at most 30% more than the all-text lines, in at most 64 MiB more.
#
#   bench/xlsx/run.sh            # all sizes
#   bench/xlsx/run.sh 200000     # chosen sizes
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${SW_PERF_BUILD:-$root/build/perf}
runs=${RUNS:-3}
sizes=${*:-10000 200000 1000000}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSW_BUILD_GUI=OFF \
  -DSW_BUILD_BENCH=ON >/dev/null
ninja -C "$build" -j1 sheetwright-cli >/dev/null
# The generator and the floor: from the main build when bench/ lists this folder, else on their own.
if ninja -C "$build" -j1 sw_xlsx_make_workbook sw_xlsx_floor >/dev/null 2>&1; then
  tools=$build/bench/xlsx
else
  cmake -S "$here" -B "$build/bench-xlsx" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  ninja -C "$build/bench-xlsx" -j1 >/dev/null
  tools=$build/bench-xlsx
fi
cli=$build/cli/sheetwright-cli

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Best wall time (s) of $runs runs of a command; the peak memory (KiB) of that run goes to
# the file $work/peak.
best() {
  best_wall=
  for _ in $(seq "$runs"); do
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null
    read -r wall kib <"$work/time"
    if [ -z "$best_wall" ] || [ "$(echo "$wall < $best_wall" | bc)" = 1 ]; then
      best_wall=$wall
      echo "$kib" >"$work/peak"
    fi
  done
  echo "$best_wall"
}

printf '%-9s %10s %10s %7s %12s %8s %8s %8s %10s  %s\n' rows floor_s convert_s ratio peak_MiB pg_s pg500_s \
  infer_s infer_MiB load
for rows in $sizes; do
  book="$work/bench-$rows.xlsx"
  "$tools/sw_xlsx_make_workbook" "$rows" "$book"
  floor=$(best "$tools/sw_xlsx_floor" "$book")
  convert=$(best "$cli" -o "$work/out.sql" "$book")
  peak=$(cat "$work/peak")
  postgres=$(best "$cli" --dialect postgresql -o "$work/out.sql" "$book")
  postgres500=$(best "$cli" --dialect postgresql --rows-per-insert 500 -o "$work/out.sql" "$book")
  infer=$(best "$cli" --dialect postgresql --header --types infer -o "$work/out.sql" "$book")
  inferPeak=$(cat "$work/peak")
  load=$(cut -d' ' -f1-3 /proc/loadavg)
  printf '%-9s %10s %10s %7s %12s %8s %8s %8s %10s  %s\n' "$rows" "$floor" "$convert" \
    "$(echo "scale=2; $convert / $floor" | bc)" "$(echo "scale=1; $peak / 1024" | bc)" "$postgres" "$postgres500" \
    "$infer" "$(echo "scale=1; $inferPeak / 1024" | bc)" "$load"
  rm -f "$book" "$work/out.sql"
done
