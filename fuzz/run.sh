#!/bin/sh
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for SECONDS (default 60) on the committed seeds, or only the TARGETs named.
# Fails on any crash, leak, timeout or out-of-memory; the input that caused it is left in the
# build folder. SW_FUZZ_BUILD names the build folder, SW_FUZZ_JOBS the build's parallel jobs.
#
#   fuzz/run.sh 300
#   fuzz/run.sh 60 xls_file numfmt
set -eu
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=${*:-xlsx_sheet ods_content xlsx_file xlsb_file xls_file ods_file csv_file numfmt}
here=$(cd "$(dirname "$0")" && pwd)
build=${SW_FUZZ_BUILD:-$here/../build/fuzz}
CC=clang-14 CXX=clang++-14 cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build" -j"${SW_FUZZ_JOBS:-1}"

status=0
for target in $targets; do
  corpus="$build/corpus/$target"   # grows while fuzzing; the committed seeds stay as they are
  mkdir -p "$corpus"
  echo "== $target for $seconds s"
  if ! (cd "$build" && "./sw_fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
          -max_len=65536 -print_final_stats=1 "$corpus" "$here/corpus/$target"); then
    echo "== $target FAILED: see the crash-*/leak-*/timeout-*/oom-* file in $build"
    status=1
  fi
done
exit $status
