#!/usr/bin/env bash
# Fails, naming the files and the command that fixes them, when a C++ file of the tree differs
# from what clang-format makes of it with the root's .clang-format.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
format="$(command -v clang-format-14 || command -v clang-format)"
unformatted=()
while IFS= read -r -d '' file; do
  "$format" --dry-run -Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done < <(git ls-files -z '*.cpp' '*.h')
if [ "${#unformatted[@]}" -gt 0 ]; then
  echo "These files are not formatted as .clang-format says:" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  echo "Fix them with: $(basename "$format") -i ${unformatted[*]}" >&2
  exit 1
fi
