#!/usr/bin/env bash
# Installs what is missing, builds, and starts Sheetwright. Arguments go to the program.
# Without a display it says so and converts the sample workbooks with the command-line
# converter instead.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/release"

"$root/tools/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSW_BUILD_TESTS=OFF >/dev/null
cmake --build "$build"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/app/sheetwright" "$@"
fi

echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset): the window cannot be shown."
samples=()
if [ -d "$build/app/Samples" ]; then
  mapfile -t samples < <(find "$build/app/Samples" -maxdepth 1 -type f | sort)
fi
if ((${#samples[@]} == 0)) && (($# == 0)); then
  echo "No sample workbooks to convert. Give workbook files to convert them on the command line:"
  echo "  $build/cli/sheetwright-cli --help"
  exit 0
fi
echo "Converting with the command-line converter instead:"
exec "$build/cli/sheetwright-cli" "${samples[@]}" "$@"
