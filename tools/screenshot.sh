#!/usr/bin/env bash
# Takes a screenshot of the window under a virtual X display: docs/window.png, or the file
# given. Extra arguments go to the program (for example workbook files for the input list).
# Uses settings of its own, never the user's.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/docs/window.png}"
shift || true
build="$root/build/release"

"$root/tools/install-deps.sh"
"$root/tools/install-deps.sh" xvfb x11-apps netpbm
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSW_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target sheetwright

scratch="$(mktemp -d)"
trap 'kill "${app:-0}" "${xvfb:-0}" 2>/dev/null || true; rm -rf "$scratch"' EXIT
display=":$((90 + RANDOM % 9))"
Xvfb "$display" -screen 0 1200x800x24 -nolisten tcp &
xvfb=$!
sleep 1
DISPLAY="$display" XDG_CONFIG_HOME="$scratch" QT_QPA_PLATFORM=xcb "$build/app/sheetwright" "$@" &
app=$!
sleep 3
mkdir -p "$(dirname "$out")"
DISPLAY="$display" xwd -root -silent | xwdtopnm 2>/dev/null | pnmcrop -black -right -bottom 2>/dev/null | pnmtopng > "$out"
echo "Saved $out"
