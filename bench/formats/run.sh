#!/bin/sh
# Times sheetwright-cli -s entire -o FILE on the generated benchmark workbook of one format
# (a header row + N rows x 12 columns, the values of bench/xlsx) against that format's floor
# (sw_bench_floor: inflating the sheet parts of .xlsb, content.xml of .ods; reading the
# Workbook stream of .xls; reading the .csv file; for xlsx, bench/xlsx's floor), and reports
# the ratio and the converter's peak memory. For the zip formats (.xlsx, .xlsb, .ods) the floor
# is also taken with the inflater the readers use (ISA-L, with its CRC check: isal_floor_s),
# beside zlib's. Builds Release first. Floor and conversion run
# in turn, RUNS times each (default 5); each figure is the median of its runs. The load
# average is printed before and after each size: this machine is shared.
#
# .xls sheets end at 65,536 rows: that workbook holds 65,535 data rows per sheet under a
# header row each (1,000,000 rows: 16 sheets), all converted (--scope entire).
#
# When `soffice` is on the PATH, the same workbook is also converted to CSV by it (every
# sheet), SOFFICE_RUNS times (default 1), for a side-by-side figure; otherwise that step is
# skipped. With SW_BENCH_INSTALL_SOFFICE=1 the script first installs the Debian package
# libreoffice-calc-nogui when soffice is missing and apt knows the package (needs root).
#
#   bench/formats/run.sh xls                 # 200,000 and 1,000,000 rows
#   RUNS=3 bench/formats/run.sh ods 200000   # chosen sizes
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${SW_PERF_BUILD:-$root/build/perf}
runs=${RUNS:-5}
soffice_runs=${SOFFICE_RUNS:-1}

if [ $# -lt 1 ]; then
  echo "usage: $0 xls|xlsb|ods|csv|xlsx [rows...]" >&2
  exit 2
fi
format=$1
shift
sizes=${*:-200000 1000000}
case $format in
  xls | xlsb | ods | csv | xlsx) ;;
  *) echo "$0: unknown format $format" >&2; exit 2 ;;
esac

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSW_BUILD_GUI=OFF \
  -DSW_BUILD_BENCH=ON >/dev/null
ninja -C "$build" -j1 sheetwright-cli >/dev/null
if [ "$format" = xlsx ]; then
  ninja -C "$build" -j1 sw_xlsx_make_workbook sw_xlsx_floor >/dev/null
  make_book() { "$build/bench/xlsx/sw_xlsx_make_workbook" "$1" "$2"; }
  timed_floor() { timed "$1" "$2" "$build/bench/xlsx/sw_xlsx_floor" "$3"; }
else
  ninja -C "$build" -j1 sw_bench_make_workbook sw_bench_floor >/dev/null
  make_book() { "$build/bench/formats/sw_bench_make_workbook" "$format" "$1" "$2"; }
  timed_floor() { timed "$1" "$2" "$build/bench/formats/sw_bench_floor" "$format" "$3"; }
fi
cli=$build/cli/sheetwright-cli

if [ "${SW_BENCH_INSTALL_SOFFICE:-0}" = 1 ] && ! command -v soffice >/dev/null 2>&1 &&
  apt-cache policy libreoffice-calc-nogui 2>/dev/null | grep -q 'Candidate: [0-9]'; then
  apt-get install -y --no-install-recommends libreoffice-calc-nogui >/dev/null
fi
has_soffice=0
command -v soffice >/dev/null 2>&1 && has_soffice=1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The median of the numbers in a file, one a line (the mean of the middle two for an even count).
median() {
  sort -n "$1" | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Runs a command, appending its wall seconds to $1 (from the clock's nanoseconds: the floors
# of .csv and .xls take hundredths of a second, finer than /usr/bin/time's %e) and its peak
# resident set in KiB, from /usr/bin/time, to $2.
timed() {
  walls=$1
  peaks=$2
  shift 2
  start=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$work/time" "$@" >/dev/null
  end=$(date +%s%N)
  echo "scale=3; ($end - $start) / 1000000000" | bc | sed 's/^\./0./' >>"$walls"
  cat "$work/time" >>"$peaks"
}

# $1 / $2 to two places, or - when $2 is zero.
ratio() {
  if [ "$(echo "$2 > 0" | bc)" = 1 ]; then echo "scale=2; $1 / $2" | bc; else echo -; fi
}

load() { cut -d' ' -f1 /proc/loadavg; }

# $1 units of $2 bytes as MiB to one place.
mib() { echo "scale=1; $1 * $2 / 1048576" | bc | sed 's/^\./0./'; }

if [ "$has_soffice" = 1 ]; then
  # A private profile, made once by a warm-up conversion, so no run pays for creating it.
  profile="-env:UserInstallation=file://$work/lo-profile"
  printf 'a,b\n1,2\n' >"$work/warm.csv"
  soffice "$profile" --headless --convert-to csv --outdir "$work/lo" "$work/warm.csv" >/dev/null 2>&1 || true
  # CSV of every sheet (the last filter token, -1), UTF-8, comma-separated.
  lo_filter='csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1'
fi

echo "format $format, $runs runs each (median); $(nproc) cores; sheetwright-cli -s entire -o FILE"
zip=0
case $format in xlsx | xlsb | ods) zip=1 ;; esac
printf '%-9s %8s %8s %12s %10s %7s %9s %8s  %-11s %s\n' rows file_MiB floor_s isal_floor_s convert_s ratio peak_MiB \
  sql_MiB load_1min soffice_s
for rows in $sizes; do
  book="$work/bench-$rows.$format"
  make_book "$rows" "$book"
  rm -f "$work/floor" "$work/floor.peak" "$work/isal" "$work/isal.peak" "$work/convert" "$work/convert.peak"
  before=$(load)
  for _ in $(seq "$runs"); do
    timed_floor "$work/floor" "$work/floor.peak" "$book"
    if [ "$zip" = 1 ]; then
      (export SW_FLOOR_INFLATE=isal; timed_floor "$work/isal" "$work/isal.peak" "$book")
    fi
    timed "$work/convert" "$work/convert.peak" "$cli" -s entire -o "$work/out.sql" "$book"
  done
  after=$(load)
  floor_s=$(median "$work/floor")
  isal_s=-
  if [ "$zip" = 1 ]; then
    isal_s="$(median "$work/isal") ($(ratio "$(median "$work/convert")" "$(median "$work/isal")")x)"
  fi
  convert_s=$(median "$work/convert")
  peak=$(median "$work/convert.peak")
  soffice_s=-
  if [ "$has_soffice" = 1 ]; then
    rm -f "$work/soffice" "$work/soffice.peak"
    for _ in $(seq "$soffice_runs"); do
      rm -rf "$work/lo"
      timed "$work/soffice" "$work/soffice.peak" soffice "$profile" --headless --convert-to "$lo_filter" \
        --outdir "$work/lo" "$book"
    done
    soffice_s="$(median "$work/soffice") s, $(mib "$(median "$work/soffice.peak")" 1024) MiB"
  fi
  printf '%-9s %8s %8s %12s %10s %7s %9s %8s  %-11s %s\n' "$rows" \
    "$(mib "$(stat -c %s "$book")" 1)" "$floor_s" "$isal_s" "$convert_s" "$(ratio "$convert_s" "$floor_s")" \
    "$(mib "$peak" 1024)" "$(mib "$(stat -c %s "$work/out.sql")" 1)" "$before->$after" \
    "$soffice_s"
  rm -rf "$book" "$work/out.sql" "$work/lo"
done
