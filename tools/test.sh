#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, headless: once as built for
# use, and once more built with AddressSanitizer and UndefinedBehaviorSanitizer; the tests of
# the helper threads once more under ThreadSanitizer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

"$root/tools/install-deps.sh"

echo "== Formatting"
"$root/tools/check-format.sh"

# Tests never see the user's display or settings.
export QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME="$(mktemp -d)"
# Private PostgreSQL and MariaDB servers for the round trip through real databases; stopped on exit.
export SW_TEST_POSTGRES="" SW_TEST_MARIADB=""
stop_servers() {
  [ -z "$SW_TEST_POSTGRES" ] || "$root/tools/postgres-test-cluster.sh" stop "$SW_TEST_POSTGRES"
  [ -z "$SW_TEST_MARIADB" ] || "$root/tools/mariadb-test-cluster.sh" stop "$SW_TEST_MARIADB"
  rm -rf "$XDG_CONFIG_HOME"
}
trap stop_servers EXIT
SW_TEST_POSTGRES="$("$root/tools/postgres-test-cluster.sh" start)"
SW_TEST_MARIADB="$("$root/tools/mariadb-test-cluster.sh" start)"

run_suite() {
  local build="$1"; shift
  cmake -S "$root" -B "$build" -G Ninja "$@" >/dev/null
  cmake --build "$build"
  ctest --test-dir "$build" --output-on-failure -j2
}

echo "== Tests"
run_suite "$root/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo

echo "== Tests under AddressSanitizer and UndefinedBehaviorSanitizer"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
run_suite "$root/build/sanitize" -DCMAKE_BUILD_TYPE=Debug -DSW_SANITIZE=ON -DCMAKE_CXX_FLAGS_DEBUG="-g -O1"

echo "== Tests of the helper threads under ThreadSanitizer"
# Only the tests that run helper threads (sw_threads_tests, label "threads"): the pipeline, the
# lines made ahead, bytes inflated ahead, sheets walked while read, workbooks read ahead (--jobs).
(
  unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tools/tsan.supp"
  cmake -S "$root" -B "$root/build/tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSW_SANITIZE_THREAD=ON \
    -DSW_BUILD_GUI=OFF -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" >/dev/null
  cmake --build "$root/build/tsan" --target sw_threads_tests
  ctest --test-dir "$root/build/tsan" --output-on-failure -j2 -L threads
)

echo "== Fuzzing, ${SW_FUZZ_SECONDS:-30} s a target"
SW_FUZZ_BUILD="$root/build/fuzz" SW_FUZZ_JOBS=2 "$root/fuzz/run.sh" "${SW_FUZZ_SECONDS:-30}"

echo "== The Debian package: built, installed and checked"
"$root/tools/package-test.sh"
